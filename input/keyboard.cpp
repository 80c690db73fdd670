/*
 * Keeps the five held flags in step with the keys: key events set and clear them, and Timer1_Timer
 * overwrites all five from the system's state, so a missed key-up does not leave one stuck.
 */
#include "input/keyboard.h"

#include "shell/commands.h"

namespace varo {

void Form_KeyDown(Game& g, int KeyCode, int) {
    switch (KeyCode) {
    // ExitPath does not return: Escape saves the settings and ends the process.
    case vk::Escape: ExitPath(g); break;
    case vk::Left: g.LeftHeld = true; break;
    case vk::Up: g.UpHeld = true; break;
    case vk::Right: g.RightHeld = true; break;
    case vk::Down: g.DownHeld = true; break;
    case vk::Z:
        g.FireHeld = true;
        g.FireCooldown = 5;
        break;
    default: break;
    }
}

void Form_KeyUp(Game& g, int KeyCode, int) {
    switch (KeyCode) {
    case vk::Left: g.LeftHeld = false; break;
    case vk::Up: g.UpHeld = false; break;
    case vk::Right: g.RightHeld = false; break;
    case vk::Down: g.DownHeld = false; break;
    case vk::Z: g.FireHeld = false; break;
    default: break;
    }
}

std::int16_t GetKeyState(Game& g, int key) {
    return g.tk->KeyIsDown(key) ? static_cast<std::int16_t>(0xFF80) : 0;
}

void Timer1_Timer(Game& g) {
    auto down = [&](int key) {
        // A held key gives 0xFF80, which masked with 0xF0 leaves 0x80, so true.
        return (static_cast<std::uint16_t>(GetKeyState(g, key)) & 0xF0) != 0;
    };
    g.FireHeld = down(vk::Z);
    g.UpHeld = down(vk::Up);
    g.DownHeld = down(vk::Down);
    g.LeftHeld = down(vk::Left);
    g.RightHeld = down(vk::Right);
}

} // namespace varo
