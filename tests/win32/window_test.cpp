// The Win32 backend's real window under Wine, on a display of the test's own: the focus taken
// by another window lets go of the keys held in the game's.

#include "gfx/win32/win32_toolkit.h"

#include "gfx/win32/platform.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

using namespace varo;

namespace {

// Pumps the toolkit's events into `seen` until `done` holds or five seconds pass.
bool pumpUntil(Toolkit& tk, std::vector<InputEvent>& seen, const std::function<bool()>& done) {
    // The unsigned difference stays right even when the tick count wraps to 0 during the wait.
    const DWORD start = GetTickCount();
    while (!done()) {
        if (GetTickCount() - start > 5000) return false;
        InputEvent ev;
        while (tk.PollEvent(ev)) seen.push_back(ev);
        // Asked again after the queue is drained, so a condition just met returns without another
        // wait. Events are added to those already in seen; a caller that wants only new ones
        // clears it first.
        if (!done()) tk.WaitEvent(20);
    }
    return true;
}

// A negative key matches an event of that kind for any key.
bool has(const std::vector<InputEvent>& seen, EventKind kind, int key = -1) {
    for (const InputEvent& ev : seen)
        if (ev.kind == kind && (key < 0 || ev.key == key)) return true;
    return false;
}

// Sent as system input, so it goes to whichever window has the focus, and the key stays down until
// a second call lifts it.
void press(WORD key, bool down) {
    INPUT in{};
    in.type = INPUT_KEYBOARD;
    in.ki.wVk = key;
    in.ki.dwFlags = down ? 0 : KEYEVENTF_KEYUP;
    SendInput(1, &in, sizeof(in));
}

// Belongs to this same thread, so the toolkit's pumping serves its messages too.
HWND otherWindow() {
    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"VaroTestOther";
    RegisterClassW(&wc);
    return CreateWindowExW(0, wc.lpszClassName, L"other", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 400,
                           400, 200, 200, nullptr, nullptr, wc.hInstance, nullptr);
}

} // namespace

TEST(Focus, AnotherWindowTakingTheFocusReleasesTheHeldKeys) {
    std::unique_ptr<Toolkit> tk = CreateWin32Toolkit({1});
    ASSERT_NE(tk, nullptr);
    tk->ShowWindow();
    // Found by its class name, as the test holds only the toolkit and needs the handle to move the
    // focus.
    HWND game = FindWindowW(L"VaroWindow", nullptr);
    ASSERT_NE(game, nullptr);
    SetForegroundWindow(game);
    std::vector<InputEvent> seen;
    ASSERT_TRUE(pumpUntil(*tk, seen, [&] { return GetFocus() == game; }))
        << "the game's window never had the focus";
    // Waits for the gain to be reported before any key is pressed; the result is not checked, so a
    // missing event only costs the five seconds.
    pumpUntil(*tk, seen, [&] { return has(seen, EventKind::FocusGained); });

    press(VK_LEFT, true);
    press('Z', true);
    ASSERT_TRUE(pumpUntil(*tk, seen, [&] {
        return has(seen, EventKind::KeyDown, vk::Left) && has(seen, EventKind::KeyDown, vk::Z);
    })) << "the keys never reached the window";
    EXPECT_TRUE(tk->KeyIsDown(vk::Left));
    EXPECT_TRUE(tk->KeyIsDown(vk::Z));

    // From here on seen holds only what the change of focus brings. No key is lifted until after
    // the checks, so a KeyUp found in it was made by the toolkit.
    seen.clear();
    HWND other = otherWindow();
    ASSERT_NE(other, nullptr);
    SetForegroundWindow(other);
    ASSERT_TRUE(pumpUntil(*tk, seen, [&] { return has(seen, EventKind::FocusLost); }))
        << "no FocusLost when another window took the focus";
    // Both keys are still down, but they went up for the game before the focus went.
    EXPECT_TRUE(has(seen, EventKind::KeyUp, vk::Left));
    EXPECT_TRUE(has(seen, EventKind::KeyUp, vk::Z));
    // The queue is drained before the condition is tested, so this shows that the loss came after
    // both releases, with nothing behind it.
    EXPECT_EQ(seen.back().kind, EventKind::FocusLost);
    EXPECT_FALSE(tk->KeyIsDown(vk::Left)) << "the timer's poll would hold the ship to the edge";
    EXPECT_FALSE(tk->KeyIsDown(vk::Z));
    int losses = 0;
    for (const InputEvent& ev : seen) losses += ev.kind == EventKind::FocusLost;
    EXPECT_EQ(losses, 1) << "WM_ACTIVATE and WM_KILLFOCUS make one FocusLost";

    // Lifted while the other window has the focus, so the keys are really up before the game's
    // window gets it back.
    press(VK_LEFT, false);
    press('Z', false);
    seen.clear();
    SetForegroundWindow(game);
    EXPECT_TRUE(pumpUntil(*tk, seen, [&] { return has(seen, EventKind::FocusGained); }))
        << "no FocusGained when the game's window had the focus again";
    EXPECT_FALSE(tk->KeyIsDown(vk::Left));
    DestroyWindow(other);
}
