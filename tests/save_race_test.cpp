// Copies of the game that end at the same moment, as at a logout, each saving through the exit
// path's own save: the file must keep the highest score of them all, every round.

#include "gfx/headless.h"
#include "shell/profile.h"
#include "shell/settings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

struct Outcome {
    int rounds = 0, lost = 0, failed = 0;
};

// Each round: the file holds 100; `scores.size()` copies wait at one gate, all open at once,
// and each saves its own score.
Outcome race(const std::vector<int>& scores, int rounds) {
    std::string pattern = (fs::temp_directory_path() / "varo-race-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) return {};
    const std::string path = pattern + "/VARO.INI";
    int highest = 0;
    for (int s : scores) highest = std::max(highest, s);
    Outcome out;
    for (int round = 0; round < rounds; ++round) {
        std::ofstream(path, std::ios::binary) << "[V ARO]\r\nWEI=30\r\nHISCORE=100\r\nSE=True\r\n";
        int gate[2];
        if (pipe(gate) != 0) break;
        std::vector<pid_t> copies;
        for (int score : scores) {
            pid_t pid = fork();
            if (pid == 0) {
                close(gate[1]);
                varo::HeadlessToolkit tk;
                varo::Game g(tk);
                g.SettingsPath = path;
                g.HiScore = score;
                char c;
                (void)!read(gate[0], &c, 1); // returns when the gate closes
                // Any line (a save without the lock, a failed one) counts as a failure.
                std::FILE* err = std::tmpfile();
                if (err == nullptr || dup2(fileno(err), STDERR_FILENO) < 0) _exit(3);
                varo::SaveSettings(g);
                _exit(std::ftell(err) == 0 && lseek(STDERR_FILENO, 0, SEEK_END) == 0 ? 0 : 4);
            }
            copies.push_back(pid);
        }
        close(gate[0]);
        close(gate[1]);
        for (pid_t pid : copies) {
            int status = 0;
            waitpid(pid, &status, 0);
            if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) ++out.failed;
        }
        const auto onFile = static_cast<std::int32_t>(
            varo::GetPrivateProfileIntA(varo::kSettingsSection, "HISCORE", 0, path));
        if (onFile != highest) ++out.lost;
        ++out.rounds;
    }
    std::error_code ec;
    fs::remove_all(pattern, ec);
    return out;
}

TEST(SaveRace, TwoAndThreeCopiesSavingAtOnceKeepTheHighestScore) {
    const struct {
        std::vector<int> scores;
        int rounds;
    } cases[] = {
        {{500, 300}, 150},
        {{300, 500}, 150},
        {{300, 500, 400}, 150},
    };
    for (const auto& c : cases) {
        std::string which;
        for (int s : c.scores) which += std::to_string(s) + " ";
        const Outcome out = race(c.scores, c.rounds);
        std::printf("copies with %s: %d rounds, the highest score lost in %d\n", which.c_str(),
                    out.rounds, out.lost);
        EXPECT_EQ(out.rounds, c.rounds) << which;
        EXPECT_EQ(out.lost, 0) << which;
        EXPECT_EQ(out.failed, 0) << which;
    }
}

// A copy stopped in the middle of its save holds the lock: the exit path waits a little, says so
// in one line and leaves its save beside VARO.INI, where the stopped copy's rename, whenever it
// comes, cannot replace it. The game reads it from there, and the next save folds it in.
TEST(SaveRace, ACopyStuckInItsSaveHoldsUpTheExitOnlyBriefly) {
    std::string pattern = (fs::temp_directory_path() / "varo-stuck-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    const std::string path = pattern + "/VARO.INI";
    std::ofstream(path, std::ios::binary) << "[V ARO]\r\nWEI=30\r\nHISCORE=100\r\nSE=True\r\n";
    varo::FileOps ops = varo::SystemFileOps();
    varo::FileHandle held = -1;
    ASSERT_FALSE(ops.openLock(pattern + "/.VARO.INI.lock", held));
    ASSERT_FALSE(ops.tryLock(held));
    varo::HeadlessToolkit tk;
    varo::Game g(tk);
    g.SettingsPath = path;
    varo::LoadSettings(g);
    g.HiScore = 777;
    g.WaitMs = 12;
    testing::internal::CaptureStderr();
    const auto start = std::chrono::steady_clock::now();
    varo::SaveSettings(g);
    const auto waited = std::chrono::steady_clock::now() - start;
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_LT(waited, std::chrono::milliseconds(3000));
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_NE(err.find("saved the settings to " + path + " without the lock"), std::string::npos)
        << err;
    EXPECT_EQ(varo::GetPrivateProfileIntA(varo::kSettingsSection, "HISCORE", 0, path), 100u);

    varo::Game next(tk); // started while the hold lasts
    next.SettingsPath = path;
    varo::LoadSettings(next);
    EXPECT_EQ(next.HiScore, 777);
    EXPECT_EQ(next.WaitMs, 12);

    ops.closeLock(held);
    testing::internal::CaptureStderr();
    varo::SaveSettings(next);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(varo::GetPrivateProfileIntA(varo::kSettingsSection, "HISCORE", 0, path), 777u);
    EXPECT_EQ(varo::GetPrivateProfileIntA(varo::kSettingsSection, "WEI", 0, path), 12u);
    int left = 0;
    for (const auto& entry : fs::directory_iterator(pattern))
        left += entry.path().filename().string().starts_with(".VARO.INI.unlocked-");
    EXPECT_EQ(left, 0);
    fs::remove_all(pattern);
}

} // namespace
