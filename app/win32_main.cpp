/*
 * Runs the program on Windows: errors, help, version and --check are dealt with before a window is
 * created, and what remains is a replay to watch or the recorded games.
 */
#include "app/command_line.h"
#include "app/playback.h"
#include "app/recorded_game.h"
#include "gfx/headless.h"
#include "gfx/win32/parent_console.h"
#include "gfx/win32/win32_toolkit.h"
#include "replay/folder.h"
#include "shell/settings.h"

#include <memory>

int main(int argc, char** argv) {
    using namespace varo;
    // Comes before parsing, since the error, help and version texts are printed right after it.
    UseParentConsole();
    CommandLine args = ParseCommandLine(argc, argv);
    if (!args.error.empty()) return ReportCommandLine(args);
    if (args.help)
        return PrintHelp(SettingsFilesFor(Win32ExecutableDir()).save,
                         ReplayFolderFor(Win32ExecutableDir()));
    if (args.version) return PrintVersion();
    if (args.check) {
        HeadlessToolkit screen;
        screen.keepPicture = false;
        return ReportPlayback(PlayReplay(screen, args.replay, true));
    }
    SettingsFiles settings = SettingsFilesFor(Win32ExecutableDir());
    std::unique_ptr<Toolkit> tk = CreateWin32Toolkit({LoadScaleSetting(settings.read)});
    if (!tk) return 1;
    if (!args.replay.empty()) return ReportPlayback(PlayReplay(*tk, args.replay, false));
    // This call never returns, so main needs no return after it.
    PlayRecordedGames(*tk, settings, Win32ExecutableDir());
}
