#pragma once

// A toolkit that hands the game, call by call, what a recording says its toolkit handed it, and
// shows what the game draws on a real screen (or on none). At every checkpoint it compares; the
// first difference ends the playback.

#include "gfx/draw_text.h"
#include "gfx/menubar.h"
#include "gfx/toolkit.h"
#include "replay/format.h"
#include "replay/recorder.h"

#include <functional>
#include <string>

namespace varo {

// Thrown out of the game's loops when the playback ends: at the recording's end, at the first
// difference, at a fault in the file, or when the viewer stops it. It is the only exception the
// shipped program throws to leave its loops, and on purpose: the game's loops (the title, play, and
// the game-over screen nested inside play's hit routine) end only when the game's own state says
// so, and the playback has to stop inside whichever one runs, at a toolkit call it cannot answer.
// Any answer it made up would be input the recorded game never had; a throw leaves every loop
// at once without an exit in each. Only PlayReplay (app/playback.cpp) catches it.
struct PlaybackEnded {
    enum class Why { End, Differs, Broken, Stopped } why = Why::End;
    std::string message; // for Differs and Broken
    ReplayRecord end;    // for End
};

class PlaybackToolkit final : public Toolkit {
  public:
    struct Options {
        bool window = false; // shown to a viewer: paced by the recorded clock, with the menu
    };
    // `viewerMenu` is the menu the viewer uses: its no-wait item fast-forwards, its sound item
    // mutes, its end item stops.
    PlaybackToolkit(Toolkit& screen, ReplayReader& reader, Options options, MenuBar viewerMenu);

    // From now on the game reads the recording; before, start-up gets the answers of a machine
    // with nothing plugged in.
    void Start(std::function<ReplayCheck()> check, std::string otherVersion);
    std::uint64_t presents() const { return presents_; }
    // The game returned from play: the recording must end here too.
    [[noreturn]] void Finish();
    // Shows the last picture, with the lines over it that say how the playback ended and how to
    // close the window, until the viewer closes it or presses Esc.
    struct Ending {
        std::string caption;  // the window's: "V ARO  replay ended"
        std::string headline; // "REPLAY ENDED"
        std::string detail;   // how the game ended, or what differs
        std::string close;    // how the viewer closes it
    };
    void HoldLastPicture(const Ending& ending);

    std::uint32_t TimeGetTime() override;
    bool PollEvent(InputEvent& ev) override;
    void WaitEvent(std::uint32_t ms) override;
    bool KeyIsDown(int key) override;
    void Present(const WindowFrame& frame) override;
    void ShowWindow() override { screen_.ShowWindow(); }
    // The window says that it shows a replay: "V ARO  replay  fps:34".
    void SetCaption(std::string_view utf8) override;
    void SetWindowIcon(const IconImage& icon) override { screen_.SetWindowIcon(icon); }
    void BeginWindowDrag() override {}
    void SetDragAreas(std::span<const PictureRect> areas) override { screen_.SetDragAreas(areas); }
    // The window's presses go to the viewer's menu, not the recorded game's.
    void SetMenuActive(bool) override {}
    // The game draws its own menu bar into the picture, which the viewer's then covers.
    bool ShowNativeMenu(const MenuBar&) override { return false; }
    TextBitmap RenderText(const FontSpec& font, std::string_view utf8) override {
        return screen_.RenderText(font, utf8);
    }
    void PlaySound(std::span<const std::uint8_t> wav) override {
        if (options_.window && MenuChecked(MenuId::mnuOpSe)) screen_.PlaySound(wav);
    }
    unsigned JoyGetNumDevs() override;
    unsigned JoyGetPosEx(unsigned id, JoyInfoEx& info) override;
    std::string ExecutableDir() override { return screen_.ExecutableDir(); }
    [[noreturn]] void EndProcess() override;
    // The viewer's session ending is no event of the recorded game's.
    void SetSessionEndHandler(std::function<void()>) override {}

  private:
    ReplayRecord next(ReplayRecord::Kind want, const char* what);
    [[noreturn]] void differs(const std::string& what);
    void pace(std::uint32_t recorded);
    void viewerEvents();
    void viewerEvent(const InputEvent& ev);
    void viewerCommand(MenuId id);
    void showPicture();
    void drawEnding(const Ending& ending);
    bool MenuChecked(MenuId id) const {
        const MenuItem* item = FindMenuItem(menu_, id);
        return item && item->checked;
    }

    Toolkit& screen_;
    ReplayReader& reader_;
    Options options_;
    MenuBar menu_;
    TextCache text_;
    bool nativeMenu_ = false;
    bool started_ = false;
    std::function<ReplayCheck()> check_;
    std::string otherVersion_;
    std::uint64_t presents_ = 0;
    // Pacing: the real time that goes with a recorded time.
    bool based_ = false;
    std::uint32_t realBase_ = 0, recordedBase_ = 0;
    std::uint32_t lastLook_ = 0; // when the viewer's events were last looked at
    Image picture_;              // the last picture shown, with the viewer's menu bar
    bool havePicture_ = false;
};

} // namespace varo
