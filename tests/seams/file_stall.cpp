// The real game with a stall in its settings save, for the tests that need a copy stuck in the
// middle of one: VARO_TEST_STALL=OP:MS, OP one of `sync` (the new file's fsync) or `replace`
// (the rename over VARO.INI), sleeps MS milliseconds before the first such call of the process.

#include "shell/file_ops.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>

namespace varo {

void WrapFileOpsForTests(FileOps& ops) {
    const char* spec = std::getenv("VARO_TEST_STALL");
    if (spec == nullptr) return;
    const char* colon = std::strchr(spec, ':');
    if (colon == nullptr) return;
    const std::string op(spec, colon);
    const std::chrono::milliseconds stall(std::atol(colon + 1));
    // Once a process, whichever SystemFileOps() the save went through.
    static bool stalled = false;
    auto once = [stall] {
        if (stalled) return;
        stalled = true;
        std::this_thread::sleep_for(stall);
    };
    auto isSettings = [](const std::string& path) {
        return path.find("VARO.INI.tmp-") != std::string::npos;
    };
    if (op == "replace") {
        ops.replace = [inner = ops.replace, once, isSettings](const std::string& from,
                                                              const std::string& to) {
            if (isSettings(from)) once();
            return inner(from, to);
        };
    } else if (op == "sync") {
        // The handles of the settings' temporary files, to know which fsync is the save's.
        auto settingsHandles = std::make_shared<std::vector<FileHandle>>();
        ops.create = [inner = ops.create, settingsHandles, isSettings](
                         const std::string& path, const FileStatus* like, FileHandle& handle) {
            std::error_code err = inner(path, like, handle);
            if (!err && isSettings(path)) settingsHandles->push_back(handle);
            return err;
        };
        ops.sync = [inner = ops.sync, settingsHandles, once](FileHandle handle) {
            for (FileHandle h : *settingsHandles)
                if (h == handle) once();
            return inner(handle);
        };
    }
}

} // namespace varo
