// Every window picture a scripted game presents, hashed and compared with the hashes recorded in
// tests/fixtures/picture_identity.txt: the title with its menus, play with fire and damage
// flashes up to a game over, and the title again. Any change to how pictures are composed or
// drawn that alters a single pixel of any of them shows here.
// VARO_UPDATE_GOLDEN=1 rewrites the recorded hashes from this run.

#include "picture_fixture.h"

#include <gtest/gtest.h>

namespace varo {
namespace {

using test::CheckOrRecord;
using test::Play;

TEST(PictureIdentity, BlockText) { CheckOrRecord("block", Play(test::BlockText)); }

} // namespace
} // namespace varo
