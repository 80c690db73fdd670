// The settings file's Windows calls, on a real folder under Wine: the same bytes as on Linux,
// the atomic replace, refusals that leave the old file alone, the application-data folder.

#include "gfx/headless.h"
#include "replay/folder.h"
#include "shell/profile.h"
#include "shell/settings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>
#include <vector>

#include <windows.h>

using namespace varo;
namespace fs = std::filesystem;

namespace {

const std::pair<std::string, std::string> kExitValues[] = {
    {"WEI", "30"}, {"HISCORE", "1000"}, {"SE", "True"}};

std::string utf8(const fs::path& p) {
    std::u8string s = p.u8string();
    return std::string(s.begin(), s.end());
}

class SettingsFile : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               (u8"varo-ゲーム-" + std::u8string(reinterpret_cast<const char8_t*>(
                                       std::to_string(GetCurrentProcessId()).c_str())));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        path_ = utf8(dir_ / "VARO.INI");
    }
    void TearDown() override {
        SetFileAttributesW((dir_ / "VARO.INI").c_str(), FILE_ATTRIBUTE_NORMAL);
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    std::string bytes() const {
        std::ifstream in(dir_ / "VARO.INI", std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    void put(const std::string& text) const {
        std::ofstream(dir_ / "VARO.INI", std::ios::binary) << text;
    }
    // The folder's names, but for the lock file that every save leaves.
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (const auto& e : fs::directory_iterator(dir_))
            if (e.path().filename() != ".VARO.INI.lock") out.push_back(utf8(e.path().filename()));
        return out;
    }

    fs::path dir_; // a folder name outside the ANSI code page
    std::string path_;
};

} // namespace

TEST_F(SettingsFile, FirstSaveWritesTheFileAsOnEveryPlatform) {
    EXPECT_EQ(WriteProfileValues("V ARO", kExitValues, path_), "");
    EXPECT_EQ(bytes(), "[V ARO]\r\nWEI=30\r\nHISCORE=1000\r\nSE=True\r\n");
    EXPECT_EQ(names(), std::vector<std::string>{"VARO.INI"}) << "no temporary file is left";
    EXPECT_FALSE(GetFileAttributesW((dir_ / "VARO.INI").c_str()) & FILE_ATTRIBUTE_HIDDEN);
    EXPECT_EQ(GetPrivateProfileIntA("V ARO", "HISCORE", 0, path_), 1000u);

    // What a save killed before its rename would leave: hidden, as a leading dot is elsewhere.
    FileOps ops = SystemFileOps();
    FileHandle temp = 0;
    ASSERT_FALSE(ops.create(utf8(dir_ / ".VARO.INI.tmp-1-0"), nullptr, temp));
    ops.close(temp);
    EXPECT_TRUE(GetFileAttributesW((dir_ / ".VARO.INI.tmp-1-0").c_str()) & FILE_ATTRIBUTE_HIDDEN);
    EXPECT_EQ(GetPrivateProfileStringA("v aro", "se", "x", 256, path_), "True");
}

TEST_F(SettingsFile, SaveReplacesTheValuesAndKeepsEveryOtherByte) {
    put("; mine\n[Other]\nWEI=7\n\n[V ARO]\nWEI=5\nEXTRA=1\n");
    EXPECT_EQ(WriteProfileValues("V ARO", kExitValues, path_), "");
    EXPECT_EQ(bytes(),
              "; mine\n[Other]\nWEI=7\n\n[V ARO]\nWEI=30\nEXTRA=1\nHISCORE=1000\r\nSE=True\r\n");
    EXPECT_EQ(names().size(), 1u);
}

TEST_F(SettingsFile, RefusedSavesLeaveTheOldFileAlone) {
    const std::string old = "[V ARO]\r\nWEI=5\r\n";
    put(old);
    ASSERT_TRUE(SetFileAttributesW((dir_ / "VARO.INI").c_str(), FILE_ATTRIBUTE_READONLY));
    EXPECT_NE(WriteProfileValues("V ARO", kExitValues, path_), "");
    EXPECT_EQ(bytes(), old);
    EXPECT_EQ(names().size(), 1u);
    SetFileAttributesW((dir_ / "VARO.INI").c_str(), FILE_ATTRIBUTE_NORMAL);

    fs::remove(dir_ / "VARO.INI");
    fs::create_directory(dir_ / "VARO.INI");
    EXPECT_NE(WriteProfileValues("V ARO", kExitValues, path_), "");
    EXPECT_TRUE(fs::is_directory(dir_ / "VARO.INI"));
    EXPECT_EQ(GetPrivateProfileIntA("V ARO", "WEI", 30, path_), 30u) << "a folder reads as none";
}

// An editor, a virus scan or a sync client holding VARO.INI open without sharing it: the save
// waits a moment for it, and gives up with a reason that says so when the hold goes on.
TEST_F(SettingsFile, AFileHeldOpenByAnotherProgram) {
    const std::string old = "[V ARO]\r\nWEI=5\r\n";
    put(old);
    auto hold = [&] {
        return CreateFileW((dir_ / "VARO.INI").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    };

    HANDLE held = hold();
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    const DWORD start = GetTickCount();
    std::string reason = WriteProfileValues("V ARO", kExitValues, path_);
    const DWORD took = GetTickCount() - start;
    CloseHandle(held);
    EXPECT_NE(reason.find("Another program holds the file open"), std::string::npos) << reason;
    EXPECT_GE(took, 1000u) << "gave up at once";
    EXPECT_LT(took, 10000u) << "the exit waits a bounded time";
    EXPECT_EQ(bytes(), old);
    EXPECT_EQ(names().size(), 1u) << "no temporary file is left";

    // A hold let go of while the save waits: the save goes through.
    held = hold();
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    std::thread release([held] {
        Sleep(300);
        CloseHandle(held);
    });
    reason = WriteProfileValues("V ARO", kExitValues, path_);
    release.join();
    EXPECT_EQ(reason, "");
    EXPECT_EQ(bytes(), "[V ARO]\r\nWEI=30\r\nHISCORE=1000\r\nSE=True\r\n");
}

// The rename that puts a recording in place never replaces a file: a name that is taken stays as
// it was, and so does the file that was to go there.
TEST_F(SettingsFile, PlacingAFileNeverReplacesOne) {
    const fs::path dir = dir_;
    const FileOps ops = SystemFileOps();
    std::ofstream(dir / "new", std::ios::binary) << "new";
    std::ofstream(dir / "taken", std::ios::binary) << "old";
    auto text = [&](const char* name) {
        std::ifstream in(dir / name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    EXPECT_EQ(ops.place(utf8(dir / "new"), utf8(dir / "taken")), std::errc::file_exists);
    EXPECT_EQ(text("taken"), "old");
    EXPECT_EQ(text("new"), "new");
    EXPECT_FALSE(ops.place(utf8(dir / "new"), utf8(dir / "free")));
    EXPECT_EQ(text("free"), "new");
    EXPECT_FALSE(fs::exists(dir / "new"));
}

TEST_F(SettingsFile, UnderTheLockEveryTemporaryFileIsCleared) {
    // Whatever process id it names, this process's own among them: no live save has a temporary
    // file while another holds the lock.
    const std::string stale = ".VARO.INI.tmp-4294967290-0";
    const std::string own = ".VARO.INI.tmp-" + std::to_string(GetCurrentProcessId()) + "-99";
    std::ofstream(dir_ / stale) << "x";
    std::ofstream(dir_ / own) << "x";
    EXPECT_EQ(WriteProfileValues("V ARO", kExitValues, path_), "");
    EXPECT_FALSE(fs::exists(dir_ / stale));
    EXPECT_FALSE(fs::exists(dir_ / own));
    const fs::path lock = dir_ / ".VARO.INI.lock";
    EXPECT_TRUE(GetFileAttributesW(lock.c_str()) & FILE_ATTRIBUTE_HIDDEN);

    // Held through a handle of its own, as another copy in its save would hold it: the save
    // waits its while, then goes ahead without sweeping.
    FileOps ops = SystemFileOps();
    FileHandle held = -1;
    ASSERT_FALSE(ops.openLock(utf8(lock), held));
    ASSERT_FALSE(ops.tryLock(held));
    std::ofstream(dir_ / stale) << "x";
    FileOps waiting = SystemFileOps();
    waiting.lockWait = std::chrono::milliseconds(100);
    std::string why;
    EXPECT_EQ(SaveProfile(
                  path_, [](std::string& b) { return SetProfileValues(b, "V ARO", kExitValues); },
                  {}, waiting, &why),
              "");
    EXPECT_NE(why.find("for longer than 100 ms"), std::string::npos) << why;
    EXPECT_TRUE(fs::exists(dir_ / stale));
    ops.closeLock(held);
}

TEST_F(SettingsFile, FolderWritableAndTheApplicationDataFolder) {
    FileOps ops = SystemFileOps();
    EXPECT_TRUE(ops.folderWritable(utf8(dir_)));
    EXPECT_FALSE(ops.folderWritable(utf8(dir_ / "missing")));
    EXPECT_EQ(names().size(), 0u) << "the probe leaves nothing behind";

    ASSERT_EQ(_wputenv_s(L"APPDATA", dir_.c_str()), 0);
    EXPECT_EQ(SettingsConfigDir(), utf8(dir_ / "varo"));
}

// A player whose user name is outside the ANSI code page runs a copy from a folder with such a
// name that cannot be written (under Program Files, or unpacked read-only). tests/win32/
// read-only-folder makes that folder, VARO.INI in it, and the lock on it, and names the work
// folder in VARO_READ_ONLY_WORK; run alone, this has nothing to work on.
TEST(ReadOnlyGameFolder, SettingsGoToTheApplicationDataFolderOfAnyUserName) {
    const char* workEnv = std::getenv("VARO_READ_ONLY_WORK");
    if (workEnv == nullptr) GTEST_SKIP() << "run through tests/win32/read-only-folder";
    const fs::path work = fs::path(std::u8string(workEnv, workEnv + std::strlen(workEnv)));
    const fs::path game = work / u8"Spiele José ゲーム";
    const fs::path profile = work / u8"users" / u8"Jürgen 山田";
    const fs::path appData = profile / "AppData" / "Roaming";
    ASSERT_TRUE(fs::is_directory(game));
    fs::create_directories(appData);
    ASSERT_EQ(_wputenv_s(L"USERPROFILE", profile.c_str()), 0);
    ASSERT_EQ(_wputenv_s(L"APPDATA", appData.c_str()), 0);
    const std::string beside = utf8(game / "VARO.INI");
    const std::string inAppData = utf8(appData / "varo" / "VARO.INI");

    SettingsFiles first = SettingsFilesFor(utf8(game) + "\\");
    EXPECT_EQ(first.read, beside) << "until there is a file of its own, the one beside the game";
    EXPECT_EQ(first.save, inAppData);

    HeadlessToolkit tk;
    Game g(tk);
    g.SettingsPath = first.save;
    g.SettingsReadPath = first.read;
    LoadSettings(g);
    EXPECT_EQ(g.HiScore, 4321);
    g.HiScore = 5000;
    SaveSettings(g);
    std::ifstream in(appData / "varo" / "VARO.INI", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}),
              "[V ARO]\r\nWEI=5\r\nHISCORE=5000\r\nSE=True\r\n");
    std::ifstream old(game / "VARO.INI", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(old), {}),
              "[V ARO]\r\nWEI=5\r\nHISCORE=4321\r\n");

    SettingsFiles next = SettingsFilesFor(utf8(game) + "\\");
    EXPECT_EQ(next.read, inAppData) << "the next run reads what this one saved";
    EXPECT_EQ(next.save, inAppData);
}

// The replays of a portable copy in a folder whose name is outside the ANSI code page, and of an
// installed copy for a user whose name is: each in its place, and no folder of mangled names
// made beside them.
TEST(ReplayFolderOfAnyName, BesideAPortableCopyAndInTheLocalApplicationData) {
    const fs::path work =
        fs::temp_directory_path() / ("varo-replays-" + std::to_string(GetCurrentProcessId()));
    fs::remove_all(work);
    const fs::path game = work / u8"Spiele José ゲーム";
    const fs::path installed = work / u8"Programs" / u8"VARO ゲーム";
    const fs::path local = work / u8"users" / u8"Jürgen山田" / "AppData" / "Local";
    fs::create_directories(game);
    fs::create_directories(installed);
    fs::create_directories(local);
    std::ofstream(installed / "installed.txt") << "";
    const wchar_t* before = _wgetenv(L"LOCALAPPDATA");
    const std::wstring saved = before ? before : L"";
    ASSERT_EQ(_wputenv_s(L"LOCALAPPDATA", local.c_str()), 0);

    struct Case {
        const char* what;
        fs::path exeDir, replays;
    };
    const Case cases[] = {
        {"a portable copy", game, game / "replays"},
        {"an installed copy", installed, local / "varo" / "replays"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string folder = ReplayFolderFor(utf8(c.exeDir) + "\\");
        const std::u8string u8(folder.begin(), folder.end());
        EXPECT_EQ(fs::path(u8), c.replays);
        EXPECT_EQ(PrepareReplayFolder(folder), "");
        const std::string path = SaveReplay(folder, "a game", 10, 1'800'000'000);
        ASSERT_FALSE(path.empty());
        EXPECT_EQ(fs::path(std::u8string(path.begin(), path.end())).parent_path(), c.replays);
        int games = 0;
        for (const auto& e : fs::directory_iterator(c.replays))
            games += e.path().extension() == ".varo-replay";
        EXPECT_EQ(games, 1);
    }
    std::vector<fs::path> folders;
    for (const auto& e : fs::recursive_directory_iterator(work))
        if (e.is_directory()) folders.push_back(e.path().lexically_relative(work));
    std::sort(folders.begin(), folders.end());
    const std::vector<fs::path> want = {
        u8"Programs",
        fs::path(u8"Programs") / u8"VARO ゲーム",
        u8"Spiele José ゲーム",
        fs::path(u8"Spiele José ゲーム") / "replays",
        u8"users",
        fs::path(u8"users") / u8"Jürgen山田",
        fs::path(u8"users") / u8"Jürgen山田" / "AppData",
        fs::path(u8"users") / u8"Jürgen山田" / "AppData" / "Local",
        fs::path(u8"users") / u8"Jürgen山田" / "AppData" / "Local" / "varo",
        fs::path(u8"users") / u8"Jürgen山田" / "AppData" / "Local" / "varo" / "replays",
    };
    EXPECT_EQ(folders, want);
    _wputenv_s(L"LOCALAPPDATA", saved.c_str());
    std::error_code ec;
    fs::remove_all(work, ec);
}
