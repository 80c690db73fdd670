#include "gfx/sdl/sdl_toolkit.h"

#include "gfx/scale.h"
#include "gfx/sdl/audio.h"
#include "gfx/sdl/display_loss.h"
#include "gfx/sdl/event_wait.h"
#include "gfx/sdl/hang_up.h"
#include "gfx/sdl/keys.h"
#include "gfx/sdl/motif_hints.h"
#include "gfx/sdl/present.h"
#include "gfx/sdl/quiet_stderr.h"
#include "gfx/sdl/sdl_joysticks.h"
#include "gfx/sdl/ttf_text.h"
#include "gfx/sdl/window_drag.h"
#include "gfx/sdl/window_manager.h"

#include <SDL.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace varo {

namespace {

int buttonBit(Uint8 sdlButton) {
    switch (sdlButton) {
    case SDL_BUTTON_LEFT: return 1;
    case SDL_BUTTON_RIGHT: return 2;
    case SDL_BUTTON_MIDDLE: return 4;
    default: return 0;
    }
}

int heldButtons(Uint32 state) {
    return ((state & SDL_BUTTON_LMASK) ? 1 : 0) | ((state & SDL_BUTTON_RMASK) ? 2 : 0) |
           ((state & SDL_BUTTON_MMASK) ? 4 : 0);
}

class SdlToolkit final : public ToolkitBackend {
  public:
    SdlToolkit(SDL_Window* window, bool audioUp, bool joystickUp, bool controllersUp)
        : window_(window), presenter_(window), events_(window),
          joysticks_(joystickUp, controllersUp), displayLoss_(window) {
        SDL_GetWindowSize(window, &windowedW_, &windowedH_);
        if (audioUp) audio_.emplace();
        // Only now: a GPU renderer makes SDL recreate the window, and the new one has no hints.
        OfferOnlyMoveAndClose(window_);
    }
    ~SdlToolkit() override { shutDown(); }

    // Milliseconds since the machine started, as the original clock counted, so that the first
    // frame test of a run always finds a frame due.
    std::uint32_t TimeGetTime() override {
        timespec t{};
        clock_gettime(CLOCK_MONOTONIC, &t);
        return static_cast<std::uint32_t>(static_cast<std::uint64_t>(t.tv_sec) * 1000u +
                                          static_cast<std::uint64_t>(t.tv_nsec) / 1000000u);
    }

    bool PollEvent(InputEvent& out) override {
        SDL_Event ev;
        while (!displayLoss_.Happened() && nextEvent(ev))
            if (translate(ev, out)) return true;
        if (!displayLoss_.Happened()) return false;
        out = InputEvent{};
        out.kind = EventKind::Close;
        return true;
    }

    void WaitEvent(std::uint32_t ms) override {
        // A deadline already passed arrives here as a huge unsigned count: do not wait at all.
        if (displayLoss_.Happened() || ms == 0 || ms > static_cast<std::uint32_t>(INT_MAX)) return;
        events_.Wait(ms);
    }

    bool KeyIsDown(int key) override {
        int n = 0;
        const Uint8* state = SDL_GetKeyboardState(&n);
        for (SDL_Scancode sc : ScancodesForVirtualKey(key, ActiveKeymap()))
            if (sc != SDL_SCANCODE_UNKNOWN && sc < n && state[sc]) return true;
        return false;
    }

    void Present(const WindowFrame& frame) override {
        if (!displayLoss_.Happened()) presenter_.Present(frame);
    }

    void ShowWindow() override {
        if (SDL_GetWindowFlags(window_) & SDL_WINDOW_HIDDEN) SDL_ShowWindow(window_);
    }

    void SetCaption(std::string_view utf8) override {
        SDL_SetWindowTitle(window_, std::string(utf8).c_str());
    }

    void SetWindowIcon(const IconImage& icon) override {
        if (icon.w <= 0 || icon.h <= 0) return;
        // SDL copies the pixels into the window's icon property.
        SDL_Surface* s =
            SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint32_t*>(icon.argb.data()), icon.w,
                                               icon.h, 32, icon.w * 4, SDL_PIXELFORMAT_ARGB8888);
        if (s == nullptr) return;
        SDL_SetWindowIcon(window_, s);
        SDL_FreeSurface(s);
    }

    void BeginWindowDrag() override {
        // A fullscreen window has nowhere to go.
        bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
        if (leftDown_ && !full) drag_.Begin(window_, lastDownX_, lastDownY_);
    }

    void SetDragAreas(std::span<const PictureRect> areas) override {
        dragAreas_.assign(areas.begin(), areas.end());
        // Where the window manager can move the window, it does so as the original platform's
        // did; elsewhere BeginWindowDrag follows the mouse.
        if (WindowManagerMovesWindows(window_)) SDL_SetWindowHitTest(window_, &hitTest, this);
    }

    void SetMenuActive(bool active) override { menuActive_ = active; }

    TextBitmap RenderText(const FontSpec& font, std::string_view utf8) override {
        return RenderTextTtf(font, utf8);
    }

    void PlaySound(std::span<const std::uint8_t> wavImage) override {
        if (audio_) audio_->Play(wavImage);
    }

    unsigned JoyGetNumDevs() override { return joysticks_.Available() ? 16 : 0; }

    unsigned JoyGetPosEx(unsigned id, JoyInfoEx& info) override {
        return joysticks_.GetPosEx(id, info);
    }

    std::string ExecutableDir() override { return SdlExecutableDir(); }

    // The display's loss ends the process from inside Xlib, with no later chance for an event.
    void SetSessionEndHandler(std::function<void()> handler) override {
        displayLoss_.OnLoss(std::move(handler));
    }

    [[noreturn]] void EndProcess() override {
        // SDL's teardown talks to the display, which may be gone, or go while it does.
        if (displayLoss_.Happened()) EndAfterDisplayLoss();
        displayLoss_.Ending();
        shutDown();
        std::exit(0);
    }

  private:
    void shutDown() {
        if (window_ == nullptr) return;
        audio_.reset();
        joysticks_.CloseAll();
        SDL_DestroyWindow(window_);
        window_ = nullptr;
        SDL_Quit();
    }

    bool nextEvent(SDL_Event& ev) { return events_.Next(ev); }

    void toggleFullscreen() {
        bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
        SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
        // Without a window manager SDL keeps believing in the display-sized window after
        // leaving fullscreen, and would draw for it.
        if (full) SDL_SetWindowSize(window_, windowedW_, windowedH_);
        presenter_.Refresh();
    }

    static SDL_HitTestResult hitTest(SDL_Window* window, const SDL_Point* at, void* data) {
        auto* self = static_cast<SdlToolkit*>(data);
        // SDL's Wayland backend asks again on the left release. A release whose press the game
        // took (SDL still has the button held) ends that click: were it a move, the compositor
        // would move the window with the pointer until the next click. A menu item or a click
        // that closes a menu takes its press while the menu is open and closes it before this.
        if (SDL_GetMouseState(nullptr, nullptr) & SDL_BUTTON_LMASK) return SDL_HITTEST_NORMAL;
        // A press on an open drop-down is the menu's, whatever lies under it.
        if (self->menuActive_) return SDL_HITTEST_NORMAL;
        if (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP) return SDL_HITTEST_NORMAL;
        // A window manager asked to move the window after the button is already up would take
        // the pointer and keep moving the window until the next click.
        if (LeftReleaseQueued(window)) return SDL_HITTEST_NORMAL;
        InputEvent p;
        self->mapMouse(at->x, at->y, p);
        for (const PictureRect& a : self->dragAreas_)
            if (p.x >= a.x && p.x < a.x + a.w && p.y >= a.y && p.y < a.y + a.h) {
                self->managerMove_.Started(window);
                return SDL_HITTEST_DRAGGABLE;
            }
        return SDL_HITTEST_NORMAL;
    }

    void mapMouse(int x, int y, InputEvent& out) {
        int winW = 0;
        int winH = 0;
        SDL_GetWindowSize(window_, &winW, &winH);
        PicturePoint p = MapToPicture(presenter_.Layout(), winW, winH, presenter_.OutputWidth(),
                                      presenter_.OutputHeight(), x, y);
        out.x = p.x;
        out.y = p.y;
    }

    // Fills out and returns true when the SDL event is one the game receives.
    bool translate(const SDL_Event& ev, InputEvent& out) {
        out = InputEvent{};
        if (managerMove_.Handle(ev)) return false;
        if (drag_.Handle(ev)) {
            if (!drag_.Active()) leftDown_ = false;
            return false;
        }
        if (auto kind = joysticks_.Handle(ev)) {
            out.kind = *kind;
            return true;
        }
        switch (ev.type) {
        case SDL_QUIT: out.kind = EventKind::Close; return true;
        case SDL_WINDOWEVENT:
            if (ev.window.event == SDL_WINDOWEVENT_CLOSE) {
                out.kind = EventKind::Close;
                return true;
            }
            if (ev.window.event == SDL_WINDOWEVENT_FOCUS_LOST ||
                ev.window.event == SDL_WINDOWEVENT_FOCUS_GAINED)
                return translateFocus(ev.window.event == SDL_WINDOWEVENT_FOCUS_GAINED, out);
            if (ev.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) presenter_.Refresh();
            if (ev.window.event == SDL_WINDOWEVENT_EXPOSED) presenter_.Invalidate();
            return false;
        case SDL_KEYDOWN:
        case SDL_KEYUP: return translateKey(ev.key, out);
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            int bit = buttonBit(ev.button.button);
            if (bit == 0) return false;
            bool down = ev.type == SDL_MOUSEBUTTONDOWN;
            if (bit == 1) {
                leftDown_ = down;
                lastDownX_ = ev.button.x;
                lastDownY_ = ev.button.y;
            }
            out.kind = down ? EventKind::MouseDown : EventKind::MouseUp;
            out.buttons = bit;
            mapMouse(ev.button.x, ev.button.y, out);
            return true;
        }
        case SDL_MOUSEMOTION:
            out.kind = EventKind::MouseMove;
            out.buttons = heldButtons(ev.motion.state);
            mapMouse(ev.motion.x, ev.motion.y, out);
            return true;
        default: return false;
        }
    }

    bool translateKey(const SDL_KeyboardEvent& key, InputEvent& out) {
        SDL_Keycode sym = key.keysym.sym;
        bool alt = (key.keysym.mod & KMOD_ALT) != 0;
        bool isReturn = sym == SDLK_RETURN || sym == SDLK_KP_ENTER;
        if (key.type == SDL_KEYDOWN && isReturn && alt) {
            // Alt+Enter belongs to the window, not the game: its up stroke is swallowed too.
            if (!key.repeat) {
                // Without a window manager each change waits inside SDL for one that never
                // comes (a tenth of a second): presses that came in meanwhile are counted and
                // only the outcome of them all is made.
                ++pendingToggles_;
                if (!altEnterQueued()) {
                    if (pendingToggles_ % 2 != 0) toggleFullscreen();
                    pendingToggles_ = 0;
                }
            }
            swallowedUp_ = key.keysym.scancode;
            // The Alt of the chord was not pressed alone: its release must not open the menu.
            swallowAltUp_ = true;
            return false;
        }
        bool isAlt = sym == SDLK_LALT || sym == SDLK_RALT;
        if (key.type == SDL_KEYUP && swallowAltUp_ && isAlt) {
            swallowAltUp_ = false;
            return false;
        }
        if (key.type == SDL_KEYUP && isAlt && focusLossQueued()) {
            // SDL lets go of the keys still down when the focus leaves, just before it says
            // so: this release belongs to the focus change, which the game hears first.
            out.kind = EventKind::FocusLost;
            return true;
        }
        if (key.type == SDL_KEYUP && swallowedUp_ != SDL_SCANCODE_UNKNOWN &&
            key.keysym.scancode == swallowedUp_) {
            swallowedUp_ = SDL_SCANCODE_UNKNOWN;
            return false;
        }
        int vk = VirtualKeyFor(key.keysym.scancode, sym, ActiveKeymap());
        if (vk == 0) return false;
        out.kind = key.type == SDL_KEYDOWN ? EventKind::KeyDown : EventKind::KeyUp;
        out.key = vk;
        out.repeat = key.repeat != 0;
        out.alt = alt;
        return true;
    }

    // The Alt of an Alt+Tab goes down in one window and comes up in another: neither stroke is
    // Alt pressed alone.
    bool translateFocus(bool gained, InputEvent& out) {
        // Back with Alt still held, SDL reports the Alt as pressed here right after the focus:
        // its release is not ours.
        swallowAltUp_ = gained && altPressQueued();
        out.kind = gained ? EventKind::FocusGained : EventKind::FocusLost;
        return true;
    }

    bool focusLossQueued() const {
        SDL_Event queued[16];
        int n = SDL_PeepEvents(queued, 16, SDL_PEEKEVENT, SDL_WINDOWEVENT, SDL_WINDOWEVENT);
        for (int i = 0; i < n; ++i)
            if (queued[i].window.event == SDL_WINDOWEVENT_FOCUS_LOST) return true;
        return false;
    }

    static bool isAltEnter(const SDL_KeyboardEvent& key) {
        return (key.keysym.sym == SDLK_RETURN || key.keysym.sym == SDLK_KP_ENTER) &&
               (key.keysym.mod & KMOD_ALT) != 0 && !key.repeat;
    }

    bool altEnterQueued() const {
        SDL_Event queued[64];
        int n = SDL_PeepEvents(queued, 64, SDL_PEEKEVENT, SDL_KEYDOWN, SDL_KEYDOWN);
        for (int i = 0; i < n; ++i)
            if (isAltEnter(queued[i].key)) return true;
        return false;
    }

    bool altPressQueued() const {
        SDL_Event queued[16];
        int n = SDL_PeepEvents(queued, 16, SDL_PEEKEVENT, SDL_KEYDOWN, SDL_KEYDOWN);
        for (int i = 0; i < n; ++i)
            if (queued[i].key.keysym.sym == SDLK_LALT || queued[i].key.keysym.sym == SDLK_RALT)
                return true;
        return false;
    }

    SDL_Window* window_;
    Presenter presenter_;
    EventWait events_;
    SdlJoysticks joysticks_;
    std::optional<SdlAudio> audio_;
    WindowDrag drag_;
    ManagerMove managerMove_;
    SDL_Scancode swallowedUp_ = SDL_SCANCODE_UNKNOWN;
    bool swallowAltUp_ = false;
    int pendingToggles_ = 0;
    bool leftDown_ = false;
    bool menuActive_ = false;
    std::vector<PictureRect> dragAreas_;
    int windowedW_ = 0;
    int windowedH_ = 0;
    int lastDownX_ = 0;
    int lastDownY_ = 0;
    HangUpAsQuit hangUp_;
    DisplayLoss displayLoss_;
};

// What the game holds open once it runs: the standard three, the X connection and its helpers,
// the faces, the sound device.
constexpr rlim_t kDescriptorsNeeded = 16;

// Says why no window could be had. A process short of file descriptors cannot connect to the X
// server either, and SDL then reports what it reports for a missing one; the descriptor the
// connection lacked may be free again by now (the font thread lets go of some), so a limit too
// low for the game counts as that reason too.
void sayNoWindow(const std::string& reason) {
    int probe = open("/dev/null", O_RDONLY | O_CLOEXEC);
    const bool exhausted = probe < 0 && errno == EMFILE;
    if (probe >= 0) close(probe);
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) == 0 &&
        (exhausted || limit.rlim_cur < kDescriptorsNeeded)) {
        std::fprintf(stderr,
                     "varo: cannot open a window: too many open files (EMFILE): this process may "
                     "open %llu and the game needs about %llu; raise the limit (ulimit -n)\n",
                     static_cast<unsigned long long>(limit.rlim_cur),
                     static_cast<unsigned long long>(kDescriptorsNeeded));
        return;
    }
    std::fprintf(stderr, "varo: cannot open a window: %s. Is DISPLAY set?\n", reason.c_str());
}

} // namespace

std::unique_ptr<Toolkit> CreateSdlToolkit(const SdlOptions& options) {
    // Without this SDL routes the software framebuffer through a hidden OpenGL context under X,
    // which makes every present several times slower. SDL reads it when video starts, and its
    // Wayland driver then has no window surface at all: it is for the other drivers only.
    const char* asked = SDL_getenv("SDL_VIDEODRIVER");
    if (asked == nullptr || SDL_strncasecmp(asked, "wayland", 7) != 0)
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");
    // A game in a window is no reason for an X compositor to stop compositing the desktop.
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    // joyGetPosEx reads the stick whether or not the window has the focus, and the rest
    // position is taken before the window is even shown.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    int videoFailed;
    {
        // Without a display the Wayland library complains on stderr; our own line says more.
        QuietStderr quiet;
        videoFailed = SDL_Init(SDL_INIT_VIDEO);
        const char* chosen = videoFailed == 0 ? SDL_GetCurrentVideoDriver() : nullptr;
        if (chosen != nullptr && SDL_strcmp(chosen, "wayland") == 0 &&
            SDL_GetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION) != nullptr) {
            // Wayland without being asked (no X display): start again without the hint.
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
            SDL_ResetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION);
            videoFailed = SDL_InitSubSystem(SDL_INIT_VIDEO);
        }
    }
    if (videoFailed != 0) {
        sayNoWindow(SDL_GetError());
        return nullptr;
    }
    // With no display SDL quietly falls back to an invisible window; only tests ask for one.
    const char* driver = SDL_GetCurrentVideoDriver();
    if ((asked == nullptr || *asked == '\0') && driver != nullptr &&
        (SDL_strcmp(driver, "offscreen") == 0 || SDL_strcmp(driver, "dummy") == 0)) {
        sayNoWindow("no display found");
        SDL_Quit();
        return nullptr;
    }

    int scale = options.scale;
    if (scale <= 0) {
        SDL_Rect usable{};
        scale =
            SDL_GetDisplayUsableBounds(0, &usable) == 0 ? ChooseWindowScale(usable.w, usable.h) : 1;
    }
    SDL_Window* window = SDL_CreateWindow("V ARO", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                                          kWindowWidth * scale, kWindowHeight * scale,
                                          SDL_WINDOW_HIDDEN | SDL_WINDOW_ALLOW_HIGHDPI);
    if (window == nullptr) {
        sayNoWindow(SDL_GetError());
        SDL_Quit();
        return nullptr;
    }

    bool audioUp = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
    if (!audioUp)
        std::fprintf(stderr, "varo: no audio (%s); running without sound\n", SDL_GetError());
    bool joystickUp = SDL_InitSubSystem(SDL_INIT_JOYSTICK) == 0;
    // Reads SDL's mappings, the ones it has built in and those in SDL_GAMECONTROLLERCONFIG.
    bool controllersUp = joystickUp && SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
    return std::make_unique<SdlToolkit>(window, audioUp, joystickUp, controllersUp);
}

std::string SdlExecutableDir() {
    static const std::string dir = [] {
        std::string d = "./";
        if (char* base = SDL_GetBasePath()) {
            d = base;
            SDL_free(base);
        }
        return d;
    }();
    return dir;
}

} // namespace varo
