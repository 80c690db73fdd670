#include "app/command_line.h"
#include "app/playback.h"
#include "app/recorded_game.h"
#include "app/standard_descriptors.h"
#include "gfx/headless.h"
#include "gfx/sdl/display_loss.h"
#include "gfx/sdl/sdl_toolkit.h"
#include "gfx/sdl/session_bus.h"
#include "gfx/sdl/ttf_text.h"
#include "replay/folder.h"
#include "shell/settings.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>

int main(int argc, char** argv) {
    using namespace varo;
    IgnoreSignalsOfFailedWrites();
    // Before anything can open the display: SDL's video, and the font thread's libraries.
    InstallDisplayLossHandler();
    OpenClosedStandardDescriptors();
    CommandLine args = ParseCommandLine(argc, argv);
    if (!args.error.empty()) return ReportCommandLine(args);
    if (args.help)
        return PrintHelp(SettingsFilesFor(SdlExecutableDir()).save,
                         ReplayFolderFor(SdlExecutableDir()));
    if (args.version) return PrintVersion();
    if (args.check) {
        // Real text, as the window measures it: the menu bar's items lie where the recorded
        // game's mouse found them.
        HeadlessToolkit screen(RenderTextTtf);
        screen.keepPicture = false;
        return ReportPlayback(PlayReplay(screen, args.replay, true));
    }
    // The game takes no text input, so X need not parse the locale's compose table at start-up
    // (a third of the time to the first frame); a compose file the user chose is kept. Set
    // before the font thread starts, which reads the environment. Under X only: on Wayland
    // xkbcommon reads the same name, cannot map /dev/null, and says so at every key map.
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    if (std::getenv("DISPLAY") != nullptr &&
        (driver == nullptr || std::string_view(driver).substr(0, 7) != "wayland"))
        setenv("XCOMPOSEFILE", "/dev/null", 0);
    // Docks and task bars tie the window to its launcher by this name: the desktop entry's id
    // (the X11 window class, the Wayland app id).
    setenv("SDL_VIDEO_X11_WMCLASS", "io.github.varo.Varo", 0);
    setenv("SDL_VIDEO_WAYLAND_WMCLASS", "io.github.varo.Varo", 0);
    AvoidSessionBusAutolaunch();
    // Fonts load while the window opens: both take tens of milliseconds and need nothing of
    // each other. The game itself starts only once both are done. Where no thread can be had
    // (a process limit reached), they load here first.
    std::string fontNotes;
    std::thread fonts;
    try {
        fonts = std::thread([&fontNotes] { fontNotes = WarmUpText(); });
    } catch (const std::system_error&) {
        fontNotes = WarmUpText();
    }
    SettingsFiles settings = SettingsFilesFor(SdlExecutableDir());
    std::unique_ptr<Toolkit> tk = CreateSdlToolkit({LoadScaleSetting(settings.read)});
    if (fonts.joinable()) fonts.join();
    // Opening the window holds stderr back from the libraries while the fonts load, so what
    // the font thread found is printed now.
    std::fputs(fontNotes.c_str(), stderr);
    if (!tk) return 1;
    if (!args.replay.empty()) return ReportPlayback(PlayReplay(*tk, args.replay, false));
    PlayRecordedGames(*tk, settings, SdlExecutableDir());
}
