#pragma once

// The seam between the game and the machine it runs on. The game calls these operations in the
// shape the original window toolkit offered them; the SDL2 backend implements them for a real
// window and the headless backend for tests and benchmarks. Nothing here includes SDL.

#include "gfx/image.h"
#include "gfx/window_frame.h"

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace varo {

struct MenuBar; // gfx/menubar.h

// Virtual key codes as the game's handlers receive them.
namespace vk {
constexpr int Return = 13;
constexpr int Menu = 18; // Alt
constexpr int Escape = 27;
constexpr int Left = 37;
constexpr int Up = 38;
constexpr int Right = 39;
constexpr int Down = 40;
constexpr int Z = 90; // letters A..Z are 65..90, by the label on the key
constexpr int F2 = 113;
constexpr int F10 = 121;
} // namespace vk

enum class EventKind {
    KeyDown,   // key, repeat, alt
    KeyUp,     // key
    MouseDown, // x, y, buttons (the button that went down)
    MouseUp,   // x, y, buttons (the button that went up)
    MouseMove, // x, y, buttons (held)
    Close,     // the user closed the window, or the system asked the program to quit
    JoyAdded,  // a joystick was plugged in
    JoyRemoved,
    MenuCommand, // an item of a menu bar the platform draws: menu, item (indexes into MenuBar)
    FocusLost,   // the window lost the keyboard focus (to another window, or by Alt+Tab)
    FocusGained,
};

struct InputEvent {
    EventKind kind = EventKind::KeyDown;
    int key = 0;         // virtual key code
    bool repeat = false; // key-down delivered by auto-repeat
    bool alt = false;    // Alt held with the key
    int x = 0;           // mouse position in window-picture pixels (scale 1, menu bar included)
    int y = 0;
    int buttons = 0; // bit value 1 left, 2 right, 4 middle
    int menu = 0;    // MenuCommand: index of the menu in the bar
    int item = 0;    // MenuCommand: index of the item in that menu
};

// A window icon: one 0xAARRGGBB word per pixel (alpha 0 transparent, 255 opaque), rows top to
// bottom.
struct IconImage {
    int w = 0;
    int h = 0;
    std::vector<std::uint32_t> argb;
};

// A block of the window picture, in its pixels (scale 1, menu bar included).
struct PictureRect {
    int x, y, w, h;
};

struct FontSpec {
    std::string face; // family name as the game asks for it ("Comic Sans MS", "Modern", ...)
    double points = 9;
    bool bold = false;
    bool italic = false;
};

// One line of text as coverage values (0 transparent .. 255 solid), top-left at the pen.
struct TextBitmap {
    int w = 0;
    int h = 0;
    std::vector<std::uint8_t> alpha;
};

// The record joyGetPosEx fills: 13 32-bit fields, 52 bytes.
struct JoyInfoEx {
    std::uint32_t dwSize, dwFlags, dwXpos, dwYpos, dwZpos, dwRpos, dwUpos, dwVpos, dwButtons,
        dwButtonNumber, dwPOV, dwReserved1, dwReserved2;
};
static_assert(sizeof(JoyInfoEx) == 52);
constexpr unsigned kJoyErrNoError = 0;
constexpr unsigned kJoyErrUnplugged = 167;

// Every operation is pure, so that a toolkit wrapped around another (the recorder, the
// playback) has to decide each one, and one added later cannot go missing from it unnoticed.
class Toolkit {
  public:
    virtual ~Toolkit() = default;

    // timeGetTime: a 32-bit millisecond count that wraps.
    virtual std::uint32_t TimeGetTime() = 0;
    // Takes the next waiting event, if any.
    virtual bool PollEvent(InputEvent& ev) = 0;
    // Sleeps until an event is waiting or ms milliseconds have passed.
    virtual void WaitEvent(std::uint32_t ms) = 0;
    // Whether the key is down now, as the system sees it (GetKeyState's high bit).
    virtual bool KeyIsDown(int key) = 0;

    // Shows the window picture on screen; the frame says which of its parts changed.
    virtual void Present(const WindowFrame& frame) = 0;
    virtual void ShowWindow() = 0;
    virtual void SetCaption(std::string_view utf8) = 0;
    // The picture the desktop shows for the window (task bar, window switcher).
    virtual void SetWindowIcon(const IconImage& icon) = 0;
    // Lets the user move the window with the mouse while the left button stays down.
    virtual void BeginWindowDrag() = 0;
    // Where a left-button press moves the window. A backend whose window manager can move the
    // window itself hands these areas to it (the press then never reaches the game); the
    // others move the window when BeginWindowDrag is called.
    virtual void SetDragAreas(std::span<const PictureRect> areas) = 0;
    // While the menu bar is active or a drop-down is open, every press belongs to the menu: the
    // drag areas move nothing then, even where a drop-down lies over them.
    virtual void SetMenuActive(bool active) = 0;

    // Where the platform draws the menu bar itself: mirrors the menu's captions, check marks and
    // enabled items into it, reports a chosen item as a MenuCommand and returns true; the
    // window picture's menu-bar lines are then not shown, and the platform's own menu loop
    // keys (Alt, F10) never reach the game. Elsewhere false: the game draws and runs its menu.
    virtual bool ShowNativeMenu(const MenuBar& bar) = 0;

    // Renders one line of UTF-8 text; a missing face falls back, so text always draws.
    virtual TextBitmap RenderText(const FontSpec& font, std::string_view utf8) = 0;

    // sndPlaySoundA(SND_MEMORY | SND_ASYNC): starts the WAV image at once, cutting off any sound
    // still playing; silent when there is no audio device.
    virtual void PlaySound(std::span<const std::uint8_t> wavImage) = 0;

    virtual unsigned JoyGetNumDevs() = 0;
    // Fills the record for joystick id 0 or 1; kJoyErrNoError when the stick answered.
    virtual unsigned JoyGetPosEx(unsigned id, JoyInfoEx& info) = 0;

    // The folder of the executable, ending with the path separator.
    virtual std::string ExecutableDir() = 0;

    // Ends the process at once; nothing after the call runs.
    [[noreturn]] virtual void EndProcess() = 0;

    // Where the system ends the program from inside a call of its own, with no later chance to
    // hand the game an event (a Windows log-off or shut-down), the backend runs this there and
    // then; the game's exit path goes in it.
    virtual void SetSessionEndHandler(std::function<void()> handler) = 0;
};

// What a backend lacks where its platform has no such thing: no icon, no window manager that
// moves the window, the game's own menu bar, no session to end. Only backends and test fakes
// derive from this; a toolkit that wraps another derives from Toolkit or ForwardingToolkit.
class ToolkitBackend : public Toolkit {
  public:
    void SetWindowIcon(const IconImage&) override {}
    void SetDragAreas(std::span<const PictureRect>) override {}
    void SetMenuActive(bool) override {}
    bool ShowNativeMenu(const MenuBar&) override { return false; }
    void SetSessionEndHandler(std::function<void()>) override {}
};

} // namespace varo
