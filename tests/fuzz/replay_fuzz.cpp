// Feeds arbitrary bytes to the replay reader as the content of a replay file, in memory.
#include "replay/format.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Aborts instead of returning a failure, because the fuzzer counts a crash as a finding and keeps
// the input that led to it.
void check(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "replay fuzz: %s\n", what);
        std::abort();
    }
}

// Compares field by field, so any padding in the structs cannot make equal records differ.
bool same(const varo::ReplayRecord& a, const varo::ReplayRecord& b) {
    if (a.kind != b.kind || a.value != b.value || a.present != b.present ||
        a.stateHash != b.stateHash || a.pictureHash != b.pictureHash || a.end != b.end ||
        a.score != b.score || a.ev.has_value() != b.ev.has_value())
        return false;
    // The has_value() comparison above has already returned if only one side holds an event, so
    // b.ev can be dereferenced here too.
    if (a.ev) {
        const varo::InputEvent &x = *a.ev, &y = *b.ev;
        if (x.kind != y.kind || x.key != y.key || x.repeat != y.repeat || x.alt != y.alt ||
            x.x != y.x || x.y != y.y || x.buttons != y.buttons || x.menu != y.menu ||
            x.item != y.item)
            return false;
    }
    // Stick data counts for JoyPos records alone; in other kinds a difference is ignored. The loop
    // walks the struct as consecutive 32-bit fields from dwSize on.
    if (a.kind == varo::ReplayRecord::Kind::JoyPos)
        for (std::size_t i = 0; i < sizeof a.joy / 4; ++i)
            if ((&a.joy.dwSize)[i] != (&b.joy.dwSize)[i]) return false;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const std::string why = varo::CheckReplayFile(bytes);

    // Whatever reads to its end is a replay the writer can write again, record for record.
    varo::ReplayReader reader;
    if (!reader.Open(bytes)) {
        check(!why.empty() && !reader.error().empty(), "a refused header without a reason");
        return 0;
    }
    std::vector<varo::ReplayRecord> records;
    while (auto r = reader.Next()) records.push_back(*r);
    // Next() gives nothing both at the proper end and at a fault; ended() tells the two apart and
    // must match an empty reason from CheckReplayFile.
    check(reader.ended() == why.empty(), "the check and the reader disagree");
    if (!why.empty()) {
        check(!reader.error().empty(), "a fault without a reason");
        return 0;
    }
    varo::ReplayWriter writer(reader.header());
    for (const auto& r : records) writer.Add(r);
    varo::ReplayReader again;
    check(again.Open(writer.Finish()), "a written header does not read");
    check(again.header().state == reader.header().state, "the start state changed");
    for (const auto& r : records) {
        auto back = again.Next();
        check(back && same(*back, r), "a record changed on the way through the writer");
    }
    // One more Next() catches a surplus record, and the empty error rules out a stop caused by a
    // fault.
    check(!again.Next() && again.ended() && again.error().empty(), "the rewritten file goes on");
    return 0;
}
