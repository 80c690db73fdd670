// Joysticks through SDL's virtual joystick, answered as joyGetPosEx does.

#include "gfx/sdl/sdl_toolkit.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <vector>

namespace varo {
namespace {

std::vector<EventKind> kinds(Toolkit& tk) {
    std::vector<EventKind> out;
    InputEvent ev;
    while (tk.PollEvent(ev)) out.push_back(ev.kind);
    return out;
}

TEST(SdlJoystick, VirtualStickAnswersAsTheDriverWould) {
    auto tk = CreateSdlToolkit({1});
    ASSERT_NE(tk, nullptr);
    kinds(*tk);
    EXPECT_EQ(tk->JoyGetNumDevs(), 16u);

    JoyInfoEx info{};
    EXPECT_EQ(tk->JoyGetPosEx(0, info), kJoyErrUnplugged);
    EXPECT_EQ(info.dwXpos, 0u);
    EXPECT_EQ(info.dwButtons, 0u);

    int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 2, 4, 0);
    ASSERT_GE(index, 0) << SDL_GetError();
    EXPECT_EQ(kinds(*tk), std::vector<EventKind>{EventKind::JoyAdded});
    SDL_Joystick* stick = SDL_JoystickOpen(index);
    ASSERT_NE(stick, nullptr);

    struct Case {
        Sint16 axis;
        std::uint32_t pos;
        std::uint32_t halfPos; // the Y axis gets half the deflection
    } cases[] = {
        {0, 32767, 32767},     {1, 32767, 32767},     {-1, 32767, 32767},
        {2000, 32767, 32767},  {-2000, 32767, 32767}, {5000, 37768, 32767},
        {32767, 65535, 49151}, {-32768, 0, 16384},    {16384, 49152, 40960},
    };
    for (const Case& c : cases) {
        SDL_JoystickSetVirtualAxis(stick, 0, c.axis);
        SDL_JoystickSetVirtualAxis(stick, 1, static_cast<Sint16>(c.axis / 2));
        info = JoyInfoEx{};
        ASSERT_EQ(tk->JoyGetPosEx(0, info), kJoyErrNoError);
        EXPECT_EQ(info.dwXpos, c.pos) << c.axis;
        EXPECT_EQ(info.dwYpos, c.halfPos) << c.axis;
    }

    SDL_JoystickSetVirtualButton(stick, 0, SDL_PRESSED);
    info = JoyInfoEx{};
    tk->JoyGetPosEx(0, info);
    EXPECT_EQ(info.dwButtons, 1u);
    SDL_JoystickSetVirtualButton(stick, 2, SDL_PRESSED);
    tk->JoyGetPosEx(0, info);
    EXPECT_EQ(info.dwButtons, 1u | 4u);

    info = JoyInfoEx{};
    EXPECT_EQ(tk->JoyGetPosEx(1, info), kJoyErrUnplugged);
    EXPECT_EQ(info.dwButtons, 0u);

    SDL_JoystickClose(stick);
    ASSERT_EQ(SDL_JoystickDetachVirtual(index), 0);
    EXPECT_EQ(kinds(*tk), std::vector<EventKind>{EventKind::JoyRemoved});
    info = JoyInfoEx{};
    EXPECT_EQ(tk->JoyGetPosEx(0, info), kJoyErrUnplugged);
    EXPECT_EQ(info.dwXpos, 0u);
}

} // namespace
} // namespace varo
