#include "gfx/web/web_toolkit.h"

#include "gfx/joy_axis.h"
#include "gfx/web/canvas_picture.h"

#include <bit>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <emscripten.h>
#include <sys/stat.h>

// The page's half lives in backend.js as Module.varo; these reach it.
// clang-format off
EM_JS(void, varo_page_start, (int scale), { Module.varo.start(scale); });

EM_JS(double, varo_page_now, (), { return performance.timeOrigin + performance.now(); });

// Takes the next event into out[0..6]; 0 when there is none.
EM_JS(int, varo_page_poll, (int* out), {
    var ev = Module.varo.page.queue.shift();
    if (!ev) return 0;
    for (var i = 0; i < 7; ++i) HEAP32[(out >> 2) + i] = ev[i];
    return 1;
});

EM_ASYNC_JS(void, varo_page_wait, (int ms), { await Module.varo.wait(ms); });

EM_JS(int, varo_page_key_down, (int vk), {
    for (var v of Module.varo.page.held.values()) if (v === vk) return 1;
    return 0;
});

EM_JS(void, varo_page_put, (const void* rgba, int x, int y, int w, int h), {
    Module.varo.put(rgba, x, y, w, h);
});

EM_JS(void, varo_page_title, (const char* utf8), { Module.varoReplays.caption(UTF8ToString(utf8)); });

// The coverage of one line of text in memory the caller frees, its width and height in size.
EM_JS(unsigned char*, varo_page_text,
      (const char* face, double points, int bold, int italic, const char* utf8, int* size), {
    var t = Module.varo.text(UTF8ToString(face), points, bold, italic, UTF8ToString(utf8));
    HEAP32[size >> 2] = t.w;
    HEAP32[(size >> 2) + 1] = t.h;
    var out = _malloc(Math.max(1, t.alpha.length));
    HEAPU8.set(t.alpha, out);
    return out;
});

EM_JS(void, varo_page_play, (const void* wav, int size), { Module.varo.play(wav, size); });

EM_JS(int, varo_page_pads, (), { return navigator.getGamepads ? 1 : 0; });

// Fills out[0..2] with x, y and the buttons of pad id; 0 when there is no such pad.
EM_JS(int, varo_page_pad, (int id, int* out), {
    var r = Module.varo.pad(id);
    if (!r) return 0;
    for (var i = 0; i < 3; ++i) HEAP32[(out >> 2) + i] = r[i];
    return 1;
});

EM_JS(void, varo_page_on_hidden, (void* self), {
    Module.varo.page.onHidden = function() { Module._varo_page_hidden(self); };
});

EM_JS(void, varo_page_end, (), { Module.varo.end(); });

EM_ASYNC_JS(void, varo_page_halt, (), { await new Promise(function() {}); });

// The replays the page opens (replays.js).
EM_JS(void, varo_replays_start, (double largest), { Module.varoReplays.start(largest); });

EM_JS(void, varo_replay_offer, (const char* name, const unsigned char* bytes, int n), {
    Module.varoReplays.offer(UTF8ToString(name), HEAPU8.slice(bytes, bytes + n));
});

EM_JS(int, varo_replay_pending, (), { return Module.varoReplays.pending() ? 1 : 0; });

// The chosen file's bytes in memory the caller frees, its size in size[0]; its name into name.
EM_JS(unsigned char*, varo_replay_take, (int* size, char* name, int nameSize), {
    var p = Module.varoReplays.take();
    stringToUTF8(p.name, name, nameSize);
    HEAP32[size >> 2] = p.bytes.length;
    var out = _malloc(Math.max(1, p.bytes.length));
    HEAPU8.set(p.bytes, out);
    return out;
});

// 1 when the player chose a replay, 0 to go back to the game.
EM_ASYNC_JS(int, varo_replay_wait, (), { return (await Module.varoReplays.wait()) ? 1 : 0; });

EM_JS(void, varo_replay_playing, (const char* name), {
    Module.varoReplays.playing(UTF8ToString(name));
});

EM_JS(void, varo_replay_over, (const char* brief, const char* whole), {
    Module.varoReplays.over(UTF8ToString(brief), UTF8ToString(whole));
});

EM_JS(void, varo_replay_back, (), { Module.varoReplays.back(); });
// clang-format on

namespace varo {
namespace {

class PageToolkit final : public WebToolkit {
  public:
    explicit PageToolkit(const WebOptions& options) {
        varo_page_start(options.scale);
        varo_page_on_hidden(this);
        varo_replays_start(static_cast<double>(options.largestReplay));
    }

    // Milliseconds of the page's clock since the epoch, wrapped to 32 bits, so that the first
    // frame test of a run finds a frame due.
    std::uint32_t TimeGetTime() override {
        return static_cast<std::uint32_t>(static_cast<std::uint64_t>(varo_page_now()));
    }

    bool PollEvent(InputEvent& out) override {
        int ev[7];
        if (!varo_page_poll(ev)) {
            // Without a wait (the no-wait option) the loops never sleep: hand the browser a
            // turn now and then all the same, to show the picture and take the input.
            if (varo_page_now() - lastYield_ < kLongestTurnMs) return false;
            varo_page_wait(0);
            lastYield_ = varo_page_now();
            if (!varo_page_poll(ev)) return false;
        }
        out = InputEvent{};
        out.kind = static_cast<EventKind>(ev[0]);
        out.key = ev[1];
        out.repeat = ev[2] != 0;
        out.alt = ev[3] != 0;
        out.x = ev[4];
        out.y = ev[5];
        out.buttons = ev[6];
        return true;
    }

    // The wait goes back to the browser, which runs the page's events meanwhile and ends it
    // early when input comes.
    void WaitEvent(std::uint32_t ms) override {
        // A deadline already passed arrives here as a huge unsigned count: do not wait at all.
        if (ms == 0 || ms > static_cast<std::uint32_t>(INT_MAX)) return;
        varo_page_wait(static_cast<int>(ms));
        lastYield_ = varo_page_now();
    }

    bool KeyIsDown(int key) override { return varo_page_key_down(key) != 0; }

    // Only the parts the frame says changed are converted, and only their rectangle goes to
    // the canvas.
    void Present(const WindowFrame& frame) override {
        const CanvasRect r = picture_.Update(frame);
        if (r.w > 0 && r.h > 0) varo_page_put(picture_.Pixels(), r.x, r.y, r.w, r.h);
    }

    void ShowWindow() override {}
    void SetCaption(std::string_view utf8) override { varo_page_title(std::string(utf8).c_str()); }
    // A page has no window to move.
    void BeginWindowDrag() override {}

    TextBitmap RenderText(const FontSpec& font, std::string_view utf8) override {
        int size[2] = {0, 0};
        unsigned char* alpha = varo_page_text(font.face.c_str(), font.points, font.bold,
                                              font.italic, std::string(utf8).c_str(), size);
        TextBitmap bm;
        bm.w = size[0];
        bm.h = size[1];
        bm.alpha.assign(alpha, alpha + static_cast<std::size_t>(bm.w) * bm.h);
        std::free(alpha);
        return bm;
    }

    void PlaySound(std::span<const std::uint8_t> wav) override {
        varo_page_play(wav.data(), static_cast<int>(wav.size()));
    }

    unsigned JoyGetNumDevs() override { return varo_page_pads() ? 16 : 0; }

    unsigned JoyGetPosEx(unsigned id, JoyInfoEx& info) override {
        int r[3];
        if (id > 1 || !varo_page_pad(static_cast<int>(id), r)) return kJoyErrUnplugged;
        info.dwXpos = JoyAxisPosition(static_cast<std::int16_t>(r[0]));
        info.dwYpos = JoyAxisPosition(static_cast<std::int16_t>(r[1]));
        info.dwButtons = static_cast<std::uint32_t>(r[2]);
        info.dwButtonNumber = static_cast<std::uint32_t>(std::popcount(info.dwButtons));
        return kJoyErrNoError;
    }

    // The page's files (the settings) live in its own store, under this folder.
    std::string ExecutableDir() override { return "/"; }

    // The page stays, saying that the game has ended and offering to start it again, or plays
    // the replays the player opens, one after another, and then starts the game again.
    [[noreturn]] void EndProcess() override {
        for (bool first = true;; first = false) {
            if (!varo_replay_pending()) {
                if (first) varo_page_end();
                if (!varo_replay_wait()) break;
            }
            const bool outcomeShown = playChosenReplay();
            if (!varo_replay_pending() && (!outcomeShown || !varo_replay_wait())) break;
        }
        varo_replay_back();
        // The program waits for ever where it stands; the page starts a new one.
        varo_page_halt();
        std::abort();
    }

    void OnPageHidden(std::function<void()> save) override { onHidden_ = std::move(save); }
    void OnReplayChosen(
        std::function<bool(const std::string& path, const std::string& name)> play) override {
        play_ = std::move(play);
    }
    void ShowReplayOutcome(const std::string& brief, const std::string& whole) override {
        varo_replay_over(brief.c_str(), whole.c_str());
    }
    void OfferDownload(const std::string& name, std::string_view bytes) override {
        varo_replay_offer(name.c_str(), reinterpret_cast<const unsigned char*>(bytes.data()),
                          static_cast<int>(bytes.size()));
    }
    void PageHidden() {
        if (onHidden_) onHidden_();
    }

  private:
    // Plays the replay the page holds; true when its outcome waits for the player.
    bool playChosenReplay() {
        int size = 0;
        char name[128] = {};
        unsigned char* bytes = varo_replay_take(&size, name, sizeof name);
        // The program's own memory file system: the playback reads a file, as on a desktop.
        const std::string folder = "/watched";
        const std::string path = folder + "/" + name;
        mkdir(folder.c_str(), 0700);
        bool wrote = false;
        if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
            wrote = std::fwrite(bytes, 1, static_cast<std::size_t>(size), f) ==
                    static_cast<std::size_t>(size);
            wrote = std::fclose(f) == 0 && wrote;
        }
        std::free(bytes);
        if (!wrote || !play_) {
            std::remove(path.c_str());
            ShowReplayOutcome("Replay not played", std::string("The page could not open ") + name);
            return true;
        }
        varo_replay_playing(name);
        const bool wait = play_(path, name);
        std::remove(path.c_str());
        return wait;
    }

    static constexpr double kLongestTurnMs = 12;
    double lastYield_ = 0;
    CanvasPicture picture_;
    std::function<void()> onHidden_;
    std::function<bool(const std::string&, const std::string&)> play_;
};

} // namespace

std::unique_ptr<WebToolkit> CreateWebToolkit(const WebOptions& options) {
    return std::make_unique<PageToolkit>(options);
}

} // namespace varo

extern "C" EMSCRIPTEN_KEEPALIVE void varo_page_hidden(void* self) {
    static_cast<varo::PageToolkit*>(self)->PageHidden();
}
