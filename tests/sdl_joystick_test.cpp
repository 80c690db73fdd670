// Joysticks and gamepads through SDL's virtual joystick, answered as joyGetPosEx does.

#include "gfx/sdl/sdl_toolkit.h"
#include "input/joystick.h"
#include "sdl_dummy.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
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

// How a device reads after a change to its virtual controls.
struct Reading {
    std::uint32_t x, y, buttons;
};

Reading read(Toolkit& tk) {
    JoyInfoEx info{};
    EXPECT_EQ(tk.JoyGetPosEx(0, info), kJoyErrNoError);
    return {info.dwXpos, info.dwYpos, info.dwButtons};
}

struct Control {
    enum Kind { Axis, Button, Hat } kind;
    int index;
    int value; // axis value, SDL_PRESSED, or a hat position
};

void set(SDL_Joystick* j, const Control& c) {
    switch (c.kind) {
    case Control::Axis: SDL_JoystickSetVirtualAxis(j, c.index, static_cast<Sint16>(c.value)); break;
    case Control::Button:
        SDL_JoystickSetVirtualButton(j, c.index, static_cast<Uint8>(c.value));
        break;
    case Control::Hat: SDL_JoystickSetVirtualHat(j, c.index, static_cast<Uint8>(c.value)); break;
    }
}

struct Step {
    Control control;
    Reading expected;
};

// Sets each control in turn (earlier ones stay) and checks the reading after each.
void expectReadings(Toolkit& tk, SDL_Joystick* j, std::span<const Step> steps) {
    for (std::size_t i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE("step " + std::to_string(i));
        set(j, steps[i].control);
        Reading r = read(tk);
        EXPECT_EQ(r.x, steps[i].expected.x);
        EXPECT_EQ(r.y, steps[i].expected.y);
        EXPECT_EQ(r.buttons, steps[i].expected.buttons);
    }
}

constexpr std::uint32_t kMid = 32767, kMin = 0, kMax = 65535;

class SdlDevices : public ::testing::Test {
  protected:
    void SetUp() override {
        tk = CreateSdlToolkit({1});
        ASSERT_NE(tk, nullptr);
        kinds(*tk);
    }
    // Attaches a virtual device and opens our own handle to drive it.
    SDL_Joystick* attach(SDL_JoystickType type, int axes, int buttons, int hats) {
        index = SDL_JoystickAttachVirtual(type, axes, buttons, hats);
        EXPECT_GE(index, 0) << SDL_GetError();
        EXPECT_EQ(kinds(*tk), std::vector<EventKind>{EventKind::JoyAdded});
        stick = SDL_JoystickOpen(index);
        EXPECT_NE(stick, nullptr);
        return stick;
    }
    void TearDown() override {
        if (stick) SDL_JoystickClose(stick);
        if (index >= 0) SDL_JoystickDetachVirtual(index);
    }
    std::unique_ptr<Toolkit> tk;
    int index = -1;
    SDL_Joystick* stick = nullptr;
};

TEST_F(SdlDevices, UnknownDeviceWithAHatSteersWithItsHat) {
    SDL_Joystick* j = attach(SDL_JOYSTICK_TYPE_UNKNOWN, 2, 3, 1);
    ASSERT_NE(j, nullptr);
    ASSERT_FALSE(SDL_IsGameController(index));
    const Step steps[] = {
        {{Control::Hat, 0, SDL_HAT_LEFT}, {kMin, kMid, 0}},
        {{Control::Hat, 0, SDL_HAT_RIGHTDOWN}, {kMax, kMax, 0}},
        {{Control::Hat, 0, SDL_HAT_UP}, {kMid, kMin, 0}},
        // The hat wins over the stick on its own axis only.
        {{Control::Axis, 0, -32768}, {kMin, kMin, 0}},
        {{Control::Axis, 1, 32767}, {kMin, kMin, 0}},
        {{Control::Hat, 0, SDL_HAT_CENTERED}, {kMin, kMax, 0}},
        {{Control::Axis, 0, 0}, {kMid, kMax, 0}},
        {{Control::Axis, 1, 0}, {kMid, kMid, 0}},
        {{Control::Button, 0, SDL_PRESSED}, {kMid, kMid, 1}},
        {{Control::Button, 2, SDL_PRESSED}, {kMid, kMid, 1 | 4}},
    };
    expectReadings(*tk, j, steps);
}

TEST_F(SdlDevices, UnknownDeviceWithoutAHatReadsItsFirstAxesAndButtons) {
    SDL_Joystick* j = attach(SDL_JOYSTICK_TYPE_UNKNOWN, 4, 6, 0);
    ASSERT_NE(j, nullptr);
    ASSERT_FALSE(SDL_IsGameController(index));
    const Step steps[] = {
        {{Control::Axis, 2, -32768}, {kMid, kMid, 0}}, // a third axis steers nothing
        {{Control::Axis, 0, 32767}, {kMax, kMid, 0}},
        {{Control::Axis, 1, -32768}, {kMax, kMin, 0}},
        {{Control::Button, 5, SDL_PRESSED}, {kMax, kMin, 32}},
        {{Control::Button, 0, SDL_PRESSED}, {kMax, kMin, 33}},
    };
    expectReadings(*tk, j, steps);
}

TEST_F(SdlDevices, KnownGamepadSteersWithStickAndDPadAndFiresWithTheSouthButton) {
    // SDL maps a virtual controller as a standard pad: buttons A, B, X, Y, Back, Guide, Start,
    // the sticks, the shoulders, then the D-pad up, down, left, right (11 to 14).
    SDL_Joystick* j = attach(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 6, 15, 0);
    ASSERT_NE(j, nullptr);
    ASSERT_TRUE(SDL_IsGameController(index));
    const Step steps[] = {
        {{Control::Button, 13, SDL_PRESSED}, {kMin, kMid, 0}}, // D-pad left, and no button
        {{Control::Button, 13, SDL_RELEASED}, {kMid, kMid, 0}},
        {{Control::Button, 14, SDL_PRESSED}, {kMax, kMid, 0}},
        {{Control::Button, 12, SDL_PRESSED}, {kMax, kMax, 0}},
        {{Control::Button, 11, SDL_PRESSED}, {kMax, kMid, 0}}, // up and down together cancel
        {{Control::Button, 12, SDL_RELEASED}, {kMax, kMin, 0}},
        {{Control::Button, 11, SDL_RELEASED}, {kMax, kMid, 0}},
        {{Control::Button, 14, SDL_RELEASED}, {kMid, kMid, 0}},
        {{Control::Axis, 0, -20000}, {12768, kMid, 0}}, // the left stick
        {{Control::Axis, 1, 20000}, {12768, 52768, 0}},
        {{Control::Axis, 2, 32767}, {12768, 52768, 0}},         // the right stick does not steer
        {{Control::Button, 0, SDL_PRESSED}, {12768, 52768, 1}}, // south: button 1
        {{Control::Button, 1, SDL_PRESSED}, {12768, 52768, 3}},
    };
    expectReadings(*tk, j, steps);
}

// A device SDL has no mapping for, named by USB ids as real devices are.
int attachUnknownStick() {
    SDL_VirtualJoystickDesc d{};
    d.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    d.type = SDL_JOYSTICK_TYPE_UNKNOWN;
    d.naxes = 2;
    d.nbuttons = 4;
    d.nhats = 1;
    d.vendor_id = 0x1234;
    d.product_id = 0x5678;
    d.name = "Test Stick";
    return SDL_JoystickAttachVirtualEx(&d);
}

// A mapping from SDL_GAMECONTROLLERCONFIG turns an unknown device into a gamepad, whose south
// button then fires wherever the device has it.
TEST(SdlGamepadConfig, MappingFromTheEnvironmentDecidesTheSouthButtonAndDPad) {
    char guid[64] = {};
    {
        auto tk = CreateSdlToolkit({1});
        ASSERT_NE(tk, nullptr);
        int index = attachUnknownStick();
        ASSERT_GE(index, 0) << SDL_GetError();
        EXPECT_FALSE(SDL_IsGameController(index));
        SDL_JoystickGetGUIDString(SDL_JoystickGetDeviceGUID(index), guid, sizeof guid);
        SDL_JoystickDetachVirtual(index);
    }
    std::string mapping = std::string(guid) +
                          ",Test Pad,a:b3,b:b0,dpup:h0.1,dpright:h0.2,dpdown:h0.4,dpleft:h0.8,"
                          "leftx:a0,lefty:a1,";
    setenv("SDL_GAMECONTROLLERCONFIG", mapping.c_str(), 1);
    auto tk = CreateSdlToolkit({1});
    unsetenv("SDL_GAMECONTROLLERCONFIG");
    ASSERT_NE(tk, nullptr);
    kinds(*tk);
    int index = attachUnknownStick();
    ASSERT_GE(index, 0);
    EXPECT_TRUE(SDL_IsGameController(index));
    EXPECT_EQ(kinds(*tk), std::vector<EventKind>{EventKind::JoyAdded});
    SDL_Joystick* j = SDL_JoystickOpen(index);
    const Step steps[] = {
        {{Control::Button, 3, SDL_PRESSED}, {kMid, kMid, 1}},
        {{Control::Button, 0, SDL_PRESSED}, {kMid, kMid, 3}},
        {{Control::Hat, 0, SDL_HAT_LEFTUP}, {kMin, kMin, 3}},
    };
    expectReadings(*tk, j, steps);
    SDL_JoystickClose(j);
    SDL_JoystickDetachVirtual(index);
}

// A mapping that arrives while the device is open raw takes over from the next read.
TEST_F(SdlDevices, MappingAddedLaterTakesOver) {
    index = attachUnknownStick();
    ASSERT_GE(index, 0);
    EXPECT_EQ(kinds(*tk), std::vector<EventKind>{EventKind::JoyAdded});
    stick = SDL_JoystickOpen(index);
    SDL_JoystickSetVirtualButton(stick, 3, SDL_PRESSED);
    EXPECT_EQ(read(*tk).buttons, 8u);
    char guid[64] = {};
    SDL_JoystickGetGUIDString(SDL_JoystickGetDeviceGUID(index), guid, sizeof guid);
    ASSERT_EQ(SDL_GameControllerAddMapping((std::string(guid) + ",Test Pad,a:b3,").c_str()), 1);
    EXPECT_EQ(read(*tk).buttons, 1u);
    kinds(*tk);
    SDL_JoystickSetVirtualButton(stick, 3, SDL_RELEASED);
    EXPECT_EQ(read(*tk).buttons, 0u);
}

// The game sees a gamepad plugged in while it runs, and reads it as it reads any stick.
TEST_F(SdlDevices, PluggedInGamepadSteersTheShipAndFires) {
    Game g(*tk);
    InitJoystick(g);
    ReadJoyCenter(g);
    ASSERT_FALSE(FindMenuItem(g.form.menu, MenuId::mnuUseJoy)->enabled);

    SDL_Joystick* j = attach(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 6, 15, 0);
    ASSERT_NE(j, nullptr);
    OnJoystickAdded(g);
    EXPECT_TRUE(FindMenuItem(g.form.menu, MenuId::mnuUseJoy)->enabled);
    EXPECT_EQ(g.JoyCenterX, 32767);
    EXPECT_EQ(g.JoyCenterY, 32767);

    struct Case {
        int button;
        bool up, down, left, right, fire;
    } cases[] = {
        {-1, false, false, false, false, false}, {11, true, false, false, false, false},
        {12, false, true, false, false, false},  {13, false, false, true, false, false},
        {14, false, false, false, true, false},  {0, false, false, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        if (c.button >= 0) SDL_JoystickSetVirtualButton(j, c.button, SDL_PRESSED);
        PollJoystick(g);
        EXPECT_EQ(g.UpHeld, c.up);
        EXPECT_EQ(g.DownHeld, c.down);
        EXPECT_EQ(g.LeftHeld, c.left);
        EXPECT_EQ(g.RightHeld, c.right);
        EXPECT_EQ(g.FireHeld, c.fire);
        if (c.button >= 0) SDL_JoystickSetVirtualButton(j, c.button, SDL_RELEASED);
    }
}

// The game's joystick ids stay with their devices: with two sticks plugged in, unplugging the one
// in use leaves its id unplugged (the game's unplugged path) instead of handing the id to the
// other stick, whose device index moves down into the gap.
TEST(SdlJoystick, UnpluggingTheStickInUseLeavesItsIdUnplugged) {
    auto tk = CreateSdlToolkit({1});
    ASSERT_NE(tk, nullptr);
    kinds(*tk);
    auto attach = [&] {
        int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_UNKNOWN, 2, 2, 0);
        EXPECT_GE(index, 0) << SDL_GetError();
        SDL_Joystick* j = SDL_JoystickOpen(index);
        EXPECT_NE(j, nullptr);
        return j;
    };
    auto detach = [](SDL_Joystick* j) {
        SDL_JoystickID instance = SDL_JoystickInstanceID(j);
        SDL_JoystickClose(j);
        for (int i = 0; i < SDL_NumJoysticks(); ++i)
            if (SDL_JoystickGetDeviceInstanceID(i) == instance) {
                EXPECT_EQ(SDL_JoystickDetachVirtual(i), 0);
                return;
            }
        ADD_FAILURE() << "no such stick";
    };
    SDL_Joystick* first = attach();
    SDL_Joystick* second = attach();
    ASSERT_TRUE(first && second);
    kinds(*tk);

    Game g(*tk);
    InitJoystick(g);
    ReadJoyCenter(g);
    ASSERT_EQ(g.JoyId, 0u);
    // The other player holds fire and pushes right on the second stick.
    SDL_JoystickSetVirtualButton(second, 0, SDL_PRESSED);
    SDL_JoystickSetVirtualAxis(second, 0, 32767);
    PollJoystick(g);
    EXPECT_FALSE(g.FireHeld);
    EXPECT_FALSE(g.RightHeld);

    detach(first);
    EXPECT_EQ(kinds(*tk), std::vector<EventKind>{EventKind::JoyRemoved});
    OnJoystickRemoved(g);
    EXPECT_TRUE(g.JoyLost) << "the stick in use was unplugged";
    PollJoystick(g);
    EXPECT_FALSE(g.FireHeld) << "the game reads the other player's stick";
    EXPECT_FALSE(g.RightHeld);
    JoyInfoEx info{};
    EXPECT_EQ(tk->JoyGetPosEx(0, info), kJoyErrUnplugged);
    ASSERT_EQ(tk->JoyGetPosEx(1, info), kJoyErrNoError) << "the second stick keeps its id";
    EXPECT_EQ(info.dwButtons, 1u);

    // A stick plugged in now takes the free id, and the second one still keeps its own.
    SDL_Joystick* third = attach();
    ASSERT_NE(third, nullptr);
    info = JoyInfoEx{};
    ASSERT_EQ(tk->JoyGetPosEx(0, info), kJoyErrNoError);
    EXPECT_EQ(info.dwButtons, 0u);
    ASSERT_EQ(tk->JoyGetPosEx(1, info), kJoyErrNoError);
    EXPECT_EQ(info.dwButtons, 1u);
    detach(third);
    detach(second);
}

} // namespace
} // namespace varo
