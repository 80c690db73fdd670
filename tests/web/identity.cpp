// The picture-identity test's scripted game in a browser: every picture goes through the page's
// backend into its canvas and is read back from there, and the hashes of what the canvas showed
// are handed to the page, where the browser test compares them with the ones recorded on Linux.

#include "gfx/web/web_toolkit.h"
#include "picture_script.h"

#include <sstream>

#include <emscripten.h>

// clang-format off
EM_JS(void, read_canvas, (std::uint32_t* out, int w, int h), {
    var px = Module.canvas.getContext("2d").getImageData(0, 0, w, h).data;
    for (var i = 0; i < w * h; ++i)
        HEAPU32[(out >> 2) + i] = (px[i * 4] << 16) | (px[i * 4 + 1] << 8) | px[i * 4 + 2];
});

EM_JS(void, report, (const char* text), {
    Module.varoIdentity = UTF8ToString(text);
    document.title = "identity done";
});
// clang-format on

namespace varo {
namespace {

class CanvasPlayer : public test::Player {
  public:
    using Player::Player;

  protected:
    const Image& Picture(const WindowFrame& frame) override {
        page_->Present(frame);
        shown_.resize(kWindowWidth, kWindowHeight, 0);
        read_canvas(shown_.px.data(), shown_.w, shown_.h);
        return shown_;
    }

  private:
    std::unique_ptr<WebToolkit> page_ = CreateWebToolkit({1});
    Image shown_;
};

} // namespace
} // namespace varo

int main() {
    using namespace varo;
    test::Recording r = test::Play<CanvasPlayer>(test::BlockText);
    std::ostringstream out;
    out << std::hex << "presents " << std::dec << r.presents << std::hex << "\nhash " << r.last
        << "\nevery250";
    for (std::uint64_t c : r.checkpoints) out << ' ' << c;
    out << std::dec << "\ngameOvers " << r.gameOvers << "\nflashes " << r.flashes
        << "\nmenuPictures " << r.menuPictures << '\n';
    report(out.str().c_str());
}
