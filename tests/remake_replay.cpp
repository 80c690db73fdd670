// Re-makes a recorded game after a deliberate change to the rules: what the recorded game read
// (the clock, the events, the keys, the sticks) is handed, read by read, to this build's game,
// which is recorded anew with this build's checkpoints, ending and score. Where the rules are
// unchanged the new file is the old one byte for byte. tools/remake-fixtures runs it on the
// fixtures, the Windows build's under Wine.
// Usage: remake_replay IN OUT   (prints what `varo --replay OUT --check` prints)

#include "app/startup.h"
#include "app/window_loop.h"
#include "game/play.h"
#include "gfx/headless.h"
#include "replay/format.h"
#include "replay/game_state.h"
#include "replay/recorder.h"
#include "replay/recording.h"

#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>

namespace varo {
namespace {

using Kind = ReplayRecord::Kind;

// Where the recorded reads run out, or the game reads what the recording does not hold.
struct SourceEnded {
    std::string why;
};

// Hands the game the recorded reads, skipping the old checkpoints; draws on nothing. Before
// Start, the answers of a machine with nothing plugged in, as the playback gives start-up.
class RecordedReads final : public HeadlessToolkit {
  public:
    explicit RecordedReads(ReplayReader& reader) : reader_(reader) { keepPicture = false; }
    void Start() { started_ = true; }

    std::uint32_t TimeGetTime() override {
        return started_ ? next(Kind::Time, "the clock").value : 0;
    }
    bool PollEvent(InputEvent& ev) override {
        if (!started_) return false;
        ReplayRecord r = next(Kind::Poll, "an event");
        if (r.ev) ev = *r.ev;
        return r.ev.has_value();
    }
    void WaitEvent(std::uint32_t) override {}
    bool KeyIsDown(int) override { return started_ && next(Kind::Key, "a key state").value != 0; }
    unsigned JoyGetNumDevs() override {
        return started_ ? next(Kind::JoyDevs, "the number of joysticks").value : 0;
    }
    unsigned JoyGetPosEx(unsigned, JoyInfoEx& info) override {
        if (!started_) return kJoyErrUnplugged;
        ReplayRecord r = next(Kind::JoyPos, "a joystick");
        info = r.joy;
        return r.value;
    }
    [[noreturn]] void EndProcess() override { throw SourceEnded{}; }

  private:
    ReplayRecord next(Kind want, const char* what) {
        for (;;) {
            std::optional<ReplayRecord> r = reader_.Next();
            if (!r) throw SourceEnded{reader_.error()};
            if (r->kind == Kind::Check) continue;
            if (r->kind == Kind::End)
                throw SourceEnded{"the recorded game ends before this one does; record a new one"};
            if (r->kind != want)
                throw SourceEnded{std::string("this game asks for ") + what +
                                  " where the recorded one read something else; record a new one"};
            return *r;
        }
    }
    ReplayReader& reader_;
    bool started_ = false;
};

const char* endingOf(ReplayEnd how) {
    switch (how) {
    case ReplayEnd::GameOver: return "game over";
    case ReplayEnd::Title: return "back to the title";
    case ReplayEnd::Exit: return "exit";
    case ReplayEnd::Bound: return "stopped at the bound";
    }
    return "ended";
}

// The window's services, but the end of a game ends the new recording, as the real program's
// does, and saves nothing.
class RemakeLoop final : public LoopServices {
  public:
    RemakeLoop(WindowLoop& inner, std::function<void()> ended)
        : inner_(inner), ended_(std::move(ended)) {}
    void DoEvents() override { inner_.DoEvents(); }
    void PollJoystick() override { inner_.PollJoystick(); }
    bool FrameGate() override { return inner_.FrameGate(); }
    void ShowRate() override { inner_.ShowRate(); }
    void GameEnded() override { ended_(); }
    void GameStarts() override {}

  private:
    WindowLoop& inner_;
    std::function<void()> ended_;
};

int Remake(const std::string& in, const std::string& out) {
    std::ifstream file(in, std::ios::binary);
    std::stringstream bytes;
    bytes << file.rdbuf();
    ReplayReader reader;
    if (!file || !reader.Open(bytes.str())) {
        std::fprintf(stderr, "remake_replay: cannot read %s: %s\n", in.c_str(),
                     reader.error().c_str());
        return 2;
    }
    RecordedReads source(reader);
    ReplayRecorder recorder(source);
    auto g = std::make_unique<Game>(recorder);
    WindowLoop loop(*g);
    PrepareGame(*g);
    if (std::string why = RestoreStartState(*g, loop.pump, reader.header().state); !why.empty()) {
        std::fprintf(stderr, "remake_replay: %s: %s\n", in.c_str(), why.c_str());
        return 2;
    }
    g->GameMode = 1;
    ReplayHeader header{kReplayFormatVersion, GameVersion(), PlatformName(),
                        StartState(*g, loop.pump)};
    source.Start();
    recorder.Begin(header, [&g] { return CheckOf(*g); });
    std::string made;
    auto finish = [&](ReplayEnd how) {
        if (made.empty()) made = recorder.End(how, g->Score);
    };
    RemakeLoop remakeLoop(
        loop, [&] { finish(g->GameMode == 2 ? ReplayEnd::GameOver : ReplayEnd::Title); });
    g->loop = &remakeLoop;
    recorder.OnEndProcess([&] { finish(ReplayEnd::Exit); });
    try {
        PlayGame(*g);
        remakeLoop.GameEnded();
    } catch (const SourceEnded& e) {
        // The recorded game went on reading after its end (the game-over screen waits for F2):
        // where this one has ended too, that is its end.
        if (made.empty()) {
            std::fprintf(stderr, "remake_replay: %s: %s\n", in.c_str(), e.why.c_str());
            return 1;
        }
    }
    std::ofstream(out, std::ios::binary) << made;
    // The new file's own end, read back.
    ReplayReader back;
    std::optional<ReplayRecord> end;
    if (back.Open(made))
        while (auto r = back.Next()) end = r;
    if (!end || end->kind != Kind::End || !back.ended()) {
        std::fprintf(stderr, "remake_replay: the new recording does not read back\n");
        return 1;
    }
    std::printf("frames %llu, score %lld, %s, ok\n", static_cast<unsigned long long>(end->present),
                static_cast<long long>(end->score), endingOf(end->end));
    return 0;
}

} // namespace
} // namespace varo

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: remake_replay IN OUT\n");
        return 2;
    }
    return varo::Remake(argv[1], argv[2]);
}
