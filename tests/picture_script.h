#pragma once

// The scripted game of the picture-identity test: the title with its menus, play with fire and
// damage flashes up to a game over, and the title again, every presented picture hashed.

#include "chase.h"
#include "game/play.h"
#include "game/screens.h"
#include "harness.h"
#include "scripted_loop.h"

#include <algorithm>
#include <vector>

namespace varo::test {

constexpr int kCheckEvery = 250; // presents between the running hashes kept in the fixture

inline std::uint64_t HashWords(std::uint64_t h, const std::uint32_t* p, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 0x100000001b3u;
    return h;
}

struct Recording {
    int presents = 0;
    std::vector<std::uint64_t> checkpoints; // the running hash after every kCheckEvery presents
    std::uint64_t last = 0;                 // the running hash after the last present
    int gameOvers = 0, flashes = 0, menuPictures = 0;
};

// Plays the script from each present: it looks at the game as the picture goes out and queues
// what the player does next, so that it needs no knowledge of when the game ends.
class Player : public HeadlessToolkit {
  public:
    using HeadlessToolkit::HeadlessToolkit;
    Game* game = nullptr;
    Recording rec;
    int endAt = 0; // the script is over once this picture has gone out

    void Present(const WindowFrame& frame) override {
        const Image& window = Picture(frame);
        rec.last = HashWords(rec.last ^ static_cast<std::uint64_t>(window.w * 65536 + window.h),
                             window.px.data(), window.px.size());
        if ((rec.presents + 1) % kCheckEvery == 0) rec.checkpoints.push_back(rec.last);
        ++rec.presents;
        act(*game);
        HeadlessToolkit::Present(frame);
    }

  protected:
    // The picture that is hashed: the composed window picture, or what a real backend shows.
    virtual const Image& Picture(const WindowFrame& frame) {
        ComposeWindow(frame, window_);
        return window_;
    }

  private:
    void tap(int key) {
        Push(KeyDown(key));
        Push(KeyUp(key));
    }
    void click(int x, int y) {
        Push(MouseDown(x, y));
        Push(MouseUp(x, y));
    }

    // Title: the File menu by mouse, walked by keys; Option by Alt+O, the sound toggled off
    // from it; then Z. The second title: Option by mouse, hovered, closed by a click outside.
    void title(int t) {
        if (visits_ == 1) {
            switch (t) {
            case 3: click(20, 9); break;
            case 4: tap(vk::Down); break;
            case 5: tap(vk::Down); break;
            case 6: tap(vk::Right); break;
            case 7: tap(vk::Escape); break;
            case 8: tap(vk::Escape); break;
            case 20:
                Push(KeyDown(vk::Menu));
                Push(AltKey('O'));
                Push(KeyUp('O'));
                Push(KeyUp(vk::Menu));
                break;
            case 21: tap(vk::Return); break;
            case 60: Push(KeyDown(vk::Z)); break;
            case 61: Push(KeyUp(vk::Z)); break;
            }
        } else {
            switch (t) {
            case 10: click(90, 9); break;
            case 11: Push(MouseMoveTo(100, 30)); break;
            case 12: Push(MouseMoveTo(100, 50)); break;
            case 13: click(120, 250); break;
            case 40: endAt = rec.presents + 1; break;
            }
        }
    }

    // Play: steers on a fixed pattern and fires in bursts for a while, so that craft burst and
    // the panel's numbers change; then sits where the enemy's shots find the ship.
    void play(const Game& g, int f) {
        static const int moves[][2] = {{vk::Left, 0}, {vk::Up, 0},          {vk::Right, 0},
                                       {0, 0},        {vk::Down, 0},        {vk::Right, vk::Up},
                                       {vk::Left, 0}, {vk::Down, vk::Right}};
        if (f < 400 && f % 40 == 0) {
            std::vector<int> keys;
            for (int k : moves[(f / 40) % 8])
                if (k != 0) keys.push_back(k);
            hold(keys);
        }
        if (f < 400 && f % 60 == 5) Push(KeyDown(vk::Z, f % 120 != 5));
        if (f < 400 && f % 60 == 35) Push(KeyUp(vk::Z));
        if (f == 400) Push(KeyUp(vk::Z));
        if (f >= 400) chase(g);
    }

    void chase(const Game& g) {
        const auto [tx, ty] = ChaseTarget(g);
        std::vector<int> want;
        if (ty < g.PlayerY - 4) want.push_back(vk::Up);
        if (ty > g.PlayerY + 4) want.push_back(vk::Down);
        if (tx < g.PlayerX - 4) want.push_back(vk::Left);
        if (tx > g.PlayerX + 4) want.push_back(vk::Right);
        hold(want);
    }

    void hold(const std::vector<int>& keys) {
        for (int k : held_)
            if (std::find(keys.begin(), keys.end(), k) == keys.end()) Push(KeyUp(k));
        for (int k : keys)
            if (std::find(held_.begin(), held_.end(), k) == held_.end()) Push(KeyDown(k));
        held_ = keys;
    }

    void act(Game& g) {
        if (g.GameMode != mode_) {
            mode_ = g.GameMode;
            since_ = 0;
            if (mode_ == 0) ++visits_;
        }
        if (g.FlashOn) ++rec.flashes;
        if (g.form.menu.open >= 0) ++rec.menuPictures;
        int t = since_++;
        if (mode_ == 0) title(t);
        if (mode_ == 1) play(g, t);
        if (mode_ != 1 && !held_.empty()) hold({});
        if (mode_ == 2 && t == 0) {
            ++rec.gameOvers;
            tap(vk::F2);
        }
    }

    Image window_;
    int mode_ = -1, since_ = 0, visits_ = 0;
    std::vector<int> held_;
};

// Plays the script to its end on Tk, a Player or one of its kind.
template <class Tk = Player> Recording Play(HeadlessToolkit::TextFn text) {
    HarnessOf<Tk> h(std::move(text));
    h.tk.game = &h.g();
    h.tk.keepPicture = false;
    ScriptedLoop loop(h.g(), h.loop.get());
    loop.step = [&] {
        // A script that lost its way ends here, and fails.
        if ((h.tk.endAt > 0 && h.tk.presents >= h.tk.endAt) || h.tk.presents >= 20000) loop.Stop();
    };
    RunModeCycle(h.g(), loop);
    return h.tk.rec;
}

} // namespace varo::test
