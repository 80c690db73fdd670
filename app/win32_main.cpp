#include "app/command_line.h"
#include "app/playback.h"
#include "app/replay.h"
#include "app/startup.h"
#include "app/window_loop.h"
#include "gfx/headless.h"
#include "gfx/replay_recorder.h"
#include "gfx/win32/win32_toolkit.h"
#include "shell/replay_files.h"
#include "shell/settings.h"

#include <memory>

int main(int argc, char** argv) {
    using namespace varo;
    UseParentConsole();
    CommandLine args = ParseCommandLine(argc, argv);
    if (!args.error.empty()) return ReportCommandLine(args);
    if (args.check) {
        HeadlessToolkit screen;
        screen.keepPicture = false;
        return ReportPlayback(PlayReplay(screen, args.replay, true));
    }
    SettingsFiles settings = SettingsFilesFor(Win32ExecutableDir());
    std::unique_ptr<Toolkit> tk = CreateWin32Toolkit({LoadScaleSetting(settings.read)});
    if (!tk) return 1;
    if (!args.replay.empty()) return ReportPlayback(PlayReplay(*tk, args.replay, false));
    ReplayRecorder recorder(*tk);
    auto game = std::make_unique<Game>(recorder);
    WindowLoop loop(*game);
    game->SettingsPath = settings.save;
    game->SettingsReadPath = settings.read;
    game->SettingsOtherPath = settings.other;
    StartRecorder(*game, recorder, ReplayFolderFor(Win32ExecutableDir()));
    Main(*game);
}
