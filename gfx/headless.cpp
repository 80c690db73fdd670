/*
 * Stands in for a real window by feeding the game scripted input on a simulated clock. Presented
 * pictures decide when an event falls due, while empty polls and waits advance now without
 * sleeping. Two exceptions leave the game's own loops: HeadlessStop at the frame limit, and
 * HeadlessIdle when it keeps waiting without progress. The functions at the end build events for
 * scripts.
 */
#include "gfx/headless.h"

#include <string>

namespace varo {

void HeadlessToolkit::SetSystemKey(int key, bool down) {
    if (down)
        keys_.insert(key);
    else
        keys_.erase(key);
}

bool HeadlessToolkit::due() const {
    // Only the front event is looked at, so one meant for a later picture holds back all those
    // behind it.
    return !script_.empty() && script_.front().present <= presents;
}

// An event delivered is progress, and so is a picture presented while a later event or the frame
// limit still lies ahead; anything else is the game waiting.
void HeadlessToolkit::idle() {
    // With a budget of 3, the third wait in a row throws.
    if (++idle_ < idleBudget) return;
    idle_ = 0;
    throw HeadlessIdle(
        "headless toolkit: the game waited " + std::to_string(idleBudget) +
        " times for input the script will never give (" + std::to_string(script_.size()) +
        " events left, " + std::to_string(presents) + " pictures presented, frame limit " +
        (stopAt_ > presents ? std::to_string(stopAt_) : std::string("none ahead")) + ")");
}

bool HeadlessToolkit::PollEvent(InputEvent& ev) {
    if (!due()) {
        // Time must pass even on an empty poll, or a loop that polls until a moment arrives would
        // never end.
        now += spinMs;
        idle();
        return false;
    }
    idle_ = 0;
    ev = script_.front().ev;
    script_.pop_front();
    if (ev.kind == EventKind::KeyDown) keys_.insert(ev.key);
    if (ev.kind == EventKind::KeyUp) keys_.erase(ev.key);
    return true;
}

void HeadlessToolkit::WaitEvent(std::uint32_t ms) {
    // A due event ends the wait at once, with no time spent.
    if (due()) return;
    now += ms;
    idle();
}

void HeadlessToolkit::Present(const WindowFrame& frame) {
    ++presents;
    if (!script_.empty() || stopAt_ > presents) idle_ = 0;
    // The picture is composed before the stop is thrown, so the last frame is there to inspect
    // afterwards.
    if (keepPicture) ComposeWindow(frame, picture);
    if (presents == stopAt_) throw HeadlessStop{};
}

TextBitmap HeadlessToolkit::RenderText(const FontSpec& font, std::string_view utf8) {
    return text_ ? text_(font, utf8) : TextBitmap{};
}

unsigned HeadlessToolkit::JoyGetPosEx(unsigned id, JoyInfoEx& info) {
    if (id > 1 || !sticks[id]) return kJoyErrUnplugged;
    JoyInfoEx answer = *sticks[id];
    // The caller's size and flags are kept; the other fields come from the scripted stick.
    answer.dwSize = info.dwSize;
    answer.dwFlags = info.dwFlags;
    info = answer;
    return kJoyErrNoError;
}

InputEvent KeyDown(int key, bool repeat) {
    InputEvent ev{EventKind::KeyDown};
    ev.key = key;
    ev.repeat = repeat;
    return ev;
}

InputEvent KeyUp(int key) {
    InputEvent ev{EventKind::KeyUp};
    ev.key = key;
    return ev;
}

namespace {

InputEvent mouse(EventKind kind, int x, int y, int buttons) {
    InputEvent ev{kind};
    ev.x = x;
    ev.y = y;
    ev.buttons = buttons;
    return ev;
}

} // namespace

InputEvent MouseDown(int x, int y, int buttons) {
    return mouse(EventKind::MouseDown, x, y, buttons);
}

InputEvent MouseUp(int x, int y, int buttons) { return mouse(EventKind::MouseUp, x, y, buttons); }

InputEvent MouseMoveTo(int x, int y, int buttons) {
    return mouse(EventKind::MouseMove, x, y, buttons);
}

InputEvent AltKey(int key) {
    InputEvent ev = KeyDown(key);
    ev.alt = true;
    return ev;
}

InputEvent MenuCommand(int menu, int item) {
    InputEvent ev{EventKind::MenuCommand};
    ev.menu = menu;
    ev.item = item;
    return ev;
}

} // namespace varo
