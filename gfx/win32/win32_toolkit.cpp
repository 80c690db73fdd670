#include "gfx/win32/win32_toolkit.h"

#include "gfx/menubar.h"
#include "gfx/scale.h"
#include "gfx/win32/gdi_text.h"
#include "gfx/win32/native_menu.h"
#include "gfx/win32/present.h"
#include "gfx/win32/utf16.h"
#include "gfx/win32/winmm_joysticks.h"

#include "gfx/win32/platform.h"

#include <dbt.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <vector>

namespace varo {

namespace {

constexpr DWORD kWindowStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU; // no size, min or max
constexpr DWORD kFullscreenStyle = WS_POPUP;
constexpr wchar_t kClassName[] = L"VaroWindow";

// The window size whose client area is w x h below a menu bar of one line.
SIZE outerSize(int w, int h, DWORD style) {
    RECT r{0, 0, w, h};
    AdjustWindowRectEx(&r, style, TRUE, 0);
    return {r.right - r.left, r.bottom - r.top};
}

int buttonsOf(WPARAM w) {
    return ((w & MK_LBUTTON) ? 1 : 0) | ((w & MK_RBUTTON) ? 2 : 0) | ((w & MK_MBUTTON) ? 4 : 0);
}

// The game's keys whose release must reach it even while Alt is held.
bool isGameKey(WPARAM key) {
    return key == vk::Left || key == vk::Up || key == vk::Right || key == vk::Down || key == vk::Z;
}

// A 32-bit icon with its alpha; the mask is unused for such icons but must exist.
HICON IconFromImage(const IconImage& image) {
    if (image.w <= 0 || image.h <= 0 ||
        image.argb.size() != static_cast<std::size_t>(image.w) * image.h)
        return nullptr;
    BITMAPV5HEADER h{};
    h.bV5Size = sizeof(h);
    h.bV5Width = image.w;
    h.bV5Height = -image.h; // top-down
    h.bV5Planes = 1;
    h.bV5BitCount = 32;
    h.bV5Compression = BI_BITFIELDS;
    h.bV5RedMask = 0x00FF0000;
    h.bV5GreenMask = 0x0000FF00;
    h.bV5BlueMask = 0x000000FF;
    h.bV5AlphaMask = 0xFF000000;
    void* bits = nullptr;
    HDC screen = GetDC(nullptr);
    HBITMAP colour = CreateDIBSection(screen, reinterpret_cast<BITMAPINFO*>(&h), DIB_RGB_COLORS,
                                      &bits, nullptr, 0);
    ReleaseDC(nullptr, screen);
    if (colour == nullptr || bits == nullptr) return nullptr;
    std::copy(image.argb.begin(), image.argb.end(), static_cast<std::uint32_t*>(bits));
    HBITMAP mask = CreateBitmap(image.w, image.h, 1, 1, nullptr);
    ICONINFO info{TRUE, 0, 0, mask, colour};
    HICON icon = CreateIconIndirect(&info);
    DeleteObject(mask);
    DeleteObject(colour);
    return icon;
}

class Win32Toolkit final : public ToolkitBackend {
  public:
    explicit Win32Toolkit(int scale) : scale_(scale) { timeBeginPeriod(1); }
    ~Win32Toolkit() override { shutDown(); }

    bool Create() {
        HINSTANCE instance = GetModuleHandleW(nullptr);
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof(wc);
        wc.lpfnWndProc = &Win32Toolkit::windowProc;
        wc.hInstance = instance;
        wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
        wc.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(1));
        wc.hbrBackground = nullptr; // every client pixel is painted by the presenter
        wc.lpszClassName = kClassName;
        if (RegisterClassExW(&wc) == 0) return false;
        SIZE size = outerSize(kClientWidth * scale_, kClientHeight * scale_, kWindowStyle);
        window_ =
            CreateWindowExW(0, kClassName, L"V ARO", kWindowStyle, CW_USEDEFAULT, CW_USEDEFAULT,
                            size.cx, size.cy, nullptr, nullptr, instance, this);
        if (window_ == nullptr) return false;
        presenter_.emplace(window_);
        return true;
    }

    std::uint32_t TimeGetTime() override { return timeGetTime(); }

    bool PollEvent(InputEvent& out) override {
        MSG msg;
        while (queue_.empty() && PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) {
                push(EventKind::Close);
                break;
            }
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        if (queue_.empty()) return false;
        out = queue_.front();
        queue_.pop_front();
        return true;
    }

    void WaitEvent(std::uint32_t ms) override {
        // A deadline already passed arrives here as a huge unsigned count: do not wait at all.
        if (!queue_.empty() || ms == 0 || ms > static_cast<std::uint32_t>(INT_MAX)) return;
        MsgWaitForMultipleObjectsEx(0, nullptr, ms, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    }

    // Without the focus no key is ours, whatever the last message this thread read said.
    bool KeyIsDown(int key) override { return focused_ && GetKeyState(key) < 0; }

    void Present(const WindowFrame& frame) override {
        if (presenter_) presenter_->Present(frame);
    }

    void ShowWindow() override {
        if (!IsWindowVisible(window_)) ::ShowWindow(window_, SW_SHOWNORMAL);
    }

    void SetCaption(std::string_view utf8) override {
        SetWindowTextW(window_, Utf16FromUtf8(utf8).c_str());
    }

    void SetWindowIcon(const IconImage& image) override {
        HICON icon = IconFromImage(image);
        if (icon == nullptr) return;
        SendMessageW(window_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon));
        SendMessageW(window_, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon));
        if (icon_ != nullptr) DestroyIcon(icon_);
        icon_ = icon;
    }

    void BeginWindowDrag() override {
        // The system's move loop waits for the button to come up; it must still be down, and a
        // fullscreen window has nowhere to go.
        if (fullscreen_ || GetAsyncKeyState(VK_LBUTTON) >= 0) return;
        ReleaseCapture();
        DWORD at = GetMessagePos();
        SendMessageW(window_, WM_NCLBUTTONDOWN, HTCAPTION, static_cast<LPARAM>(at));
    }

    bool ShowNativeMenu(const MenuBar& bar) override {
        if (menu_ == nullptr) {
            menu_ = BuildNativeMenu(bar);
            bar_ = &bar;
            SetMenu(window_, menu_);
            fitClientArea();
        } else {
            SyncNativeMenu(menu_, bar);
            ::DrawMenuBar(window_);
        }
        return true;
    }

    TextBitmap RenderText(const FontSpec& font, std::string_view utf8) override {
        return RenderTextGdi(font, utf8);
    }

    void PlaySound(std::span<const std::uint8_t> wavImage) override {
        if (!audio_) return;
        // The bytes are the built-in sound, alive for the whole run as SND_MEMORY needs.
        PlaySoundW(reinterpret_cast<LPCWSTR>(wavImage.data()), nullptr,
                   SND_MEMORY | SND_ASYNC | SND_NODEFAULT);
    }

    unsigned JoyGetNumDevs() override { return joysticks_.NumDevs(); }
    unsigned JoyGetPosEx(unsigned id, JoyInfoEx& info) override {
        return joysticks_.GetPosEx(id, info);
    }

    std::string ExecutableDir() override { return Win32ExecutableDir(); }

    void SetSessionEndHandler(std::function<void()> handler) override {
        sessionEnd_ = std::move(handler);
    }

    [[noreturn]] void EndProcess() override {
        shutDown();
        std::exit(0);
    }

    void CheckAudio() {
        audio_ = waveOutGetNumDevs() > 0;
        if (!audio_) std::fprintf(stderr, "varo: no audio device; running without sound\n");
    }

  private:
    void shutDown() {
        if (window_ == nullptr) return;
        PlaySoundW(nullptr, nullptr, 0);
        DestroyWindow(window_); // and the menu bar attached to it
        window_ = nullptr;
        menu_ = nullptr;
        if (icon_ != nullptr) DestroyIcon(icon_);
        icon_ = nullptr;
        timeEndPeriod(1);
    }

    void push(EventKind kind) {
        InputEvent ev;
        ev.kind = kind;
        queue_.push_back(ev);
    }

    // A menu bar too wide for the window wraps onto a second line: grow the window until the
    // client area is the picture's size again.
    void fitClientArea() {
        if (fullscreen_) return;
        for (int attempt = 0; attempt < 3; ++attempt) {
            RECT client{}, outer{};
            GetClientRect(window_, &client);
            GetWindowRect(window_, &outer);
            int dw = kClientWidth * scale_ - (client.right - client.left);
            int dh = kClientHeight * scale_ - (client.bottom - client.top);
            if (dw == 0 && dh == 0) return;
            SetWindowPos(window_, nullptr, 0, 0, outer.right - outer.left + dw,
                         outer.bottom - outer.top + dh, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        }
    }

    void toggleFullscreen() {
        if (!fullscreen_) {
            GetWindowRect(window_, &windowed_);
            MONITORINFO mi{};
            mi.cbSize = sizeof(mi);
            GetMonitorInfoW(MonitorFromWindow(window_, MONITOR_DEFAULTTONEAREST), &mi);
            fullscreen_ = true;
            SetWindowLongPtrW(window_, GWL_STYLE, kFullscreenStyle | WS_VISIBLE);
            const RECT& m = mi.rcMonitor;
            SetWindowPos(window_, HWND_TOP, m.left, m.top, m.right - m.left, m.bottom - m.top,
                         SWP_FRAMECHANGED | SWP_SHOWWINDOW);
        } else {
            fullscreen_ = false;
            SetWindowLongPtrW(window_, GWL_STYLE, kWindowStyle | WS_VISIBLE);
            SetWindowPos(window_, nullptr, windowed_.left, windowed_.top,
                         windowed_.right - windowed_.left, windowed_.bottom - windowed_.top,
                         SWP_FRAMECHANGED | SWP_NOZORDER | SWP_SHOWWINDOW);
        }
        InvalidateRect(window_, nullptr, FALSE);
    }

    void pushMouse(EventKind kind, LPARAM lp, int buttons) {
        PictureLayout l = presenter_ ? presenter_->Layout() : PictureLayout{};
        int x = static_cast<short>(LOWORD(lp));
        int y = static_cast<short>(HIWORD(lp));
        // The process is DPI aware: client coordinates are the output's pixels.
        PicturePoint p = MapToPicture(l, 1, 1, 1, 1, x, y);
        InputEvent ev;
        ev.kind = kind;
        ev.x = p.x;
        ev.y = p.y + kMenuBarHeight; // the game's picture has its own menu-bar lines on top
        ev.buttons = buttons;
        queue_.push_back(ev);
    }

    void pushKey(EventKind kind, WPARAM key, LPARAM lp) {
        if (isGameKey(key)) held_[key] = kind == EventKind::KeyDown;
        InputEvent ev;
        ev.kind = kind;
        ev.key = static_cast<int>(key); // Win32's virtual keys are the game's key codes
        ev.repeat = kind == EventKind::KeyDown && (lp & (1 << 30)) != 0;
        ev.alt = (lp & (1 << 29)) != 0;
        queue_.push_back(ev);
    }

    // The keys still down go up with the focus, as the game would see them on other systems:
    // their releases reach another window, and a held arrow or Z would otherwise go on.
    void loseFocus() {
        if (!focused_) return;
        focused_ = false;
        for (std::size_t key = 0; key < held_.size(); ++key)
            if (held_[key]) pushKey(EventKind::KeyUp, key, 0);
        push(EventKind::FocusLost);
    }

    void gainFocus() {
        if (focused_) return;
        focused_ = true;
        push(EventKind::FocusGained);
    }

    LRESULT handle(UINT msg, WPARAM wp, LPARAM lp) {
        switch (msg) {
        case WM_ACTIVATE:
            if (LOWORD(wp) == WA_INACTIVE) loseFocus();
            break; // the default gives the keyboard focus to the window
        case WM_SETFOCUS: gainFocus(); return 0;
        case WM_KILLFOCUS: loseFocus(); return 0;
        case WM_QUERYENDSESSION: return TRUE;
        case WM_ENDSESSION:
            // The process may be ended as soon as this returns: save now, and end it ourselves.
            // The session manager waits for our answer before it tells the next program, and
            // the exit path never returns: answer first, or no other program hears of the end.
            if (wp && sessionEnd_) {
                ReplyMessage(0);
                sessionEnd_();
            }
            return 0;
        case WM_KEYDOWN: pushKey(EventKind::KeyDown, wp, lp); return 0;
        case WM_KEYUP: pushKey(EventKind::KeyUp, wp, lp); return 0;
        case WM_SYSKEYDOWN:
            if (wp == VK_RETURN) {
                // Alt+Enter belongs to the window, not the game.
                if ((lp & (1 << 30)) == 0) toggleFullscreen();
                return 0;
            }
            break; // Alt, F10, Alt+letter and Alt+F4 run the system's menu and close
        case WM_SYSKEYUP:
            if (isGameKey(wp)) pushKey(EventKind::KeyUp, wp, lp);
            break;
        case WM_SYSCHAR:
            if (wp == VK_RETURN) return 0; // no beep for Alt+Enter
            break;
        case WM_LBUTTONDOWN: pushMouse(EventKind::MouseDown, lp, 1); return 0;
        case WM_RBUTTONDOWN: pushMouse(EventKind::MouseDown, lp, 2); return 0;
        case WM_MBUTTONDOWN: pushMouse(EventKind::MouseDown, lp, 4); return 0;
        case WM_LBUTTONUP: pushMouse(EventKind::MouseUp, lp, 1); return 0;
        case WM_RBUTTONUP: pushMouse(EventKind::MouseUp, lp, 2); return 0;
        case WM_MBUTTONUP: pushMouse(EventKind::MouseUp, lp, 4); return 0;
        case WM_MOUSEMOVE: pushMouse(EventKind::MouseMove, lp, buttonsOf(wp)); return 0;
        case WM_COMMAND:
            if (HIWORD(wp) == 0 && bar_ != nullptr) {
                if (auto place = MenuPlaceOfCommand(*bar_, LOWORD(wp))) {
                    InputEvent ev;
                    ev.kind = EventKind::MenuCommand;
                    ev.menu = place->menu;
                    ev.item = place->item;
                    queue_.push_back(ev);
                }
            }
            return 0;
        case WM_CLOSE: push(EventKind::Close); return 0; // the game's exit path ends the process
        case WM_DEVICECHANGE:
            if (wp == DBT_DEVNODES_CHANGED)
                if (auto change = joysticks_.Recheck()) push(*change);
            return TRUE;
        case WM_ERASEBKGND: return 1;
        case WM_PAINT: {
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(window_, &ps);
            if (presenter_) presenter_->Paint(dc);
            EndPaint(window_, &ps);
            return 0;
        }
        default: break;
        }
        return DefWindowProcW(window_, msg, wp, lp);
    }

    static LRESULT CALLBACK windowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
        if (msg == WM_NCCREATE) {
            auto* cs = reinterpret_cast<CREATESTRUCTW*>(lp);
            auto* self = static_cast<Win32Toolkit*>(cs->lpCreateParams);
            self->window_ = hwnd;
            SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
        }
        auto* self = reinterpret_cast<Win32Toolkit*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
        if (self == nullptr || self->window_ != hwnd) return DefWindowProcW(hwnd, msg, wp, lp);
        return self->handle(msg, wp, lp);
    }

    int scale_;
    HWND window_ = nullptr;
    HMENU menu_ = nullptr;
    HICON icon_ = nullptr;
    const MenuBar* bar_ = nullptr; // the form's menu, which lives as long as the window
    std::optional<GdiPresenter> presenter_;
    WinmmJoysticks joysticks_;
    std::deque<InputEvent> queue_;
    std::function<void()> sessionEnd_;
    std::array<bool, 256> held_{}; // the game keys that went down while the window had the focus
    bool focused_ = false;
    bool audio_ = false;
    bool fullscreen_ = false;
    RECT windowed_{};
};

// Whole pixels on a high-DPI screen instead of the system's blurred stretch.
void becomeDpiAware() {
    HMODULE user32 = GetModuleHandleW(L"user32.dll");
    using SetContext = BOOL(WINAPI*)(HANDLE);
    auto setContext = reinterpret_cast<SetContext>(
        reinterpret_cast<void*>(GetProcAddress(user32, "SetProcessDpiAwarenessContext")));
    // DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2, from Windows 10 1703 on.
    if (setContext && setContext(reinterpret_cast<HANDLE>(static_cast<LONG_PTR>(-4)))) return;
    SetProcessDPIAware();
}

} // namespace

std::unique_ptr<Toolkit> CreateWin32Toolkit(const Win32Options& options) {
    becomeDpiAware();
    int scale = options.scale;
    if (scale <= 0) {
        RECT work{};
        scale = SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0)
                    ? ChooseWindowScale(work.right - work.left, work.bottom - work.top)
                    : 1;
    }
    auto tk = std::make_unique<Win32Toolkit>(scale);
    if (!tk->Create()) {
        std::fprintf(stderr, "varo: cannot open a window (error %lu)\n", GetLastError());
        return nullptr;
    }
    tk->CheckAudio();
    return tk;
}

std::string Win32ExecutableDir() {
    static const std::string dir = [] {
        std::wstring path(MAX_PATH, L'\0');
        for (;;) {
            DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
            if (n == 0) return std::string(".\\");
            if (n < path.size()) {
                path.resize(n);
                break;
            }
            path.resize(path.size() * 2);
        }
        return Utf8FromUtf16(path.substr(0, path.find_last_of(L"\\/") + 1));
    }();
    return dir;
}

} // namespace varo
