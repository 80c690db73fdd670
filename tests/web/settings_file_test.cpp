// The settings file in the page's store (under node, the memory store that stands in for
// localStorage): the same bytes as on a disk, every other byte of a file kept, no temporary entry
// left, a broken file read as the defaults, a full store leaving the old file alone, and what
// gives way making room in a full one.

#include "harness.h"
#include "shell/commands.h"
#include "shell/file_ops.h"
#include "shell/profile.h"
#include "shell/settings.h"

#include <gtest/gtest.h>

#include <emscripten.h>

using namespace varo;

namespace {

// A save appends the keys a file lacks in this order, so the byte-for-byte expectations below
// depend on it.
const std::pair<std::string, std::string> kExitValues[] = {
    {"WEI", "30"}, {"HISCORE", "1000"}, {"SE", "True"}};

// The store outlives a single test, so each one has to hand it back empty and working. Calls
// through ops_ return an error that is false on success, hence the EXPECT_FALSE and ASSERT_FALSE
// around them.
class StoreFile : public ::testing::Test {
  protected:
    // Runs even after a failed assertion. The hook must go because it may hold references to
    // locals of the finished test body.
    void TearDown() override {
        // clang-format off
        EM_ASM({ if (Module.varoRealSet) Module.varoStore.set = Module.varoRealSet; });
        // clang-format on
        SetStoreGiveWay(nullptr);
        // The listing gives bare names, so the folder is put back in front.
        for (const std::string& name : ops_.list(kFolder)) ops_.remove(kFolder + "/" + name);
    }
    std::string bytes() const {
        std::string out;
        EXPECT_FALSE(ops_.read(kPath, out)) << "no " << kPath << " in the store";
        return out;
    }
    // Returns void because ASSERT needs it; a failure here ends only this helper, and the calling
    // test carries on.
    void put(std::string_view text) const {
        FileHandle h = 0;
        ops_.remove(kPath);
        ASSERT_FALSE(ops_.create(kPath, nullptr, h));
        ASSERT_FALSE(ops_.write(h, text));
        ASSERT_FALSE(ops_.close(h));
    }
    std::vector<std::string> names() const { return ops_.list(kFolder); }

    const std::string kFolder = "/page";
    const std::string kPath = "/page/VARO.INI";
    FileOps ops_ = SystemFileOps();
};

} // namespace

TEST_F(StoreFile, FirstSaveWritesTheFileAsOnEveryPlatform) {
    EXPECT_EQ(WriteProfileValues("V ARO", kExitValues, kPath), "");
    EXPECT_EQ(bytes(), "[V ARO]\r\nWEI=30\r\nHISCORE=1000\r\nSE=True\r\n");
    EXPECT_EQ(names(), std::vector<std::string>{"VARO.INI"}) << "no temporary entry is left";
    EXPECT_EQ(GetPrivateProfileIntA("V ARO", "HISCORE", 0, kPath), 1000u);
    // Section and key are asked for in the other case on purpose: lookups ignore it.
    EXPECT_EQ(GetPrivateProfileStringA("v aro", "se", "x", 256, kPath), "True");
}

TEST_F(StoreFile, EveryByteOfTheFileComesBackAsItWas) {
    // Bytes no text encoding keeps: NUL, a lone high byte, Shift-JIS, a UTF-8 BOM.
    std::string odd = "; \xEF\xBB\xBF\x82\xA0\xFF\x80";
    // Appended by itself, since a NUL inside the literal would end the string there.
    odd += '\0';
    odd += "\n[Other]\nWEI=7\n\n[V ARO]\nWEI=5\nEXTRA=1\n";
    put(odd);
    EXPECT_EQ(bytes(), odd);
    EXPECT_EQ(WriteProfileValues("V ARO", kExitValues, kPath), "");
    // The WEI=7 under [Other] must survive. In [V ARO] the replaced line keeps its bare \n, while
    // the two added lines end in \r\n.
    EXPECT_EQ(bytes(),
              odd.substr(0, odd.find("WEI=5")) + "WEI=30\nEXTRA=1\nHISCORE=1000\r\nSE=True\r\n");
    EXPECT_EQ(names().size(), 1u);
}

TEST_F(StoreFile, ABrokenFileGivesTheDefaultsAndIsMendedByTheSave) {
    test::Harness h;
    h.g().SettingsPath = kPath;
    h.g().SettingsReadPath.clear();
    // The section header is never closed, so the save below adds a whole new section instead of
    // filling in this one.
    std::string junk = "\x01\x02[V ARO\nWEI=-99999999999\nHISCORE=abc\nSE=maybe\n";
    junk += std::string(3000, '\xFE');
    put(junk);
    LoadSettings(h.g());
    EXPECT_EQ(h.g().WaitMs, 30);
    EXPECT_EQ(h.g().HiScore, 1000);
    EXPECT_TRUE(MenuChecked(h.g().form, MenuId::mnuOpSe));

    h.g().HiScore = 4321;
    SaveSettings(h.g());
    std::string now = bytes();
    EXPECT_EQ(now.substr(0, junk.size()), junk) << "what the player had stays";
    EXPECT_NE(now.find("[V ARO]\r\nWEI=30\r\nHISCORE=4321\r\nSE=True\r\n"), std::string::npos);
    LoadSettings(h.g());
    EXPECT_EQ(h.g().HiScore, 4321);
}

TEST_F(StoreFile, AFullStoreLeavesTheOldFileAlone) {
    const std::string old = "[V ARO]\r\nWEI=5\r\nHISCORE=2000\r\n";
    put(old);
    // clang-format off
    EM_ASM({
        Module.varoRealSet = Module.varoStore.set;
        Module.varoStore.set = function() { throw new Error("QuotaExceededError"); };
    });
    // clang-format on
    EXPECT_NE(WriteProfileValues("V ARO", kExitValues, kPath), "");
    // clang-format off
    EM_ASM({ Module.varoStore.set = Module.varoRealSet; });
    // clang-format on
    EXPECT_EQ(bytes(), old);
    EXPECT_EQ(names(), std::vector<std::string>{"VARO.INI"}) << "no temporary entry is left";
}

TEST_F(StoreFile, ExitSavesIntoTheStore) {
    test::Harness h;
    h.g().SettingsPath = kPath;
    h.g().HiScore = 7777;
    // ProcessEnded stands for the end of the process; the save must be complete before it is
    // thrown.
    EXPECT_THROW(ExitPath(h.g()), ProcessEnded);
    EXPECT_EQ(GetPrivateProfileIntA("V ARO", "HISCORE", 0, kPath), 7777u);
}

TEST_F(StoreFile, WhatGivesWayMakesRoomInAFullStore) {
    const std::string old = "[V ARO]\r\nWEI=30\r\nHISCORE=4321\r\nSE=True\r\n";
    put(old);
    FileHandle h = 0;
    ASSERT_FALSE(ops_.create("/page/filler", nullptr, h));
    ASSERT_FALSE(ops_.write(h, std::string(5000, 'x')));
    ASSERT_FALSE(ops_.close(h));
    // A quota, counted as a browser counts it (names and values), that leaves 40 characters.
    // clang-format off
    EM_ASM({
        var store = Module.varoStore;
        var used = function(except) {
            var n = 0;
            // The entry about to be overwritten is left out of the sum, as its old value gives way
            // to the new one.
            store.keys().forEach(function(k) { if (k !== except) n += k.length + store.get(k).length; });
            return n;
        };
        var quota = used(null) + 40;
        Module.varoRealSet = store.set;
        store.set = function(k, v) {
            // The new file is 41 bytes (9 + 8 + 15 + 9), already over the 40 spare before the
            // temporary entry's name is counted. Dropping the filler frees at least 5000.
            if (used(k) + k.length + v.length > quota) throw new Error("QuotaExceededError");
            Module.varoRealSet(k, v);
        };
    });
    // clang-format on
    const std::pair<std::string, std::string> values[] = {{"HISCORE", "54321"}};
    EXPECT_NE(WriteProfileValues("V ARO", values, kPath), "") << "nothing gives way yet";
    EXPECT_EQ(bytes(), old);

    std::vector<std::string> asked;
    // Called when a write finds no room: true means something was freed and the write is worth
    // another try. It captures locals by reference, so it must not outlive this test.
    SetStoreGiveWay([&](const std::string& path) {
        asked.push_back(path);
        return !ops_.remove("/page/filler");
    });
    EXPECT_EQ(WriteProfileValues("V ARO", values, kPath), "");
    EXPECT_EQ(bytes(), "[V ARO]\r\nWEI=30\r\nHISCORE=54321\r\nSE=True\r\n");
    EXPECT_EQ(names(), std::vector<std::string>{"VARO.INI"});
    // An ASSERT, because the next line indexes the first element.
    ASSERT_EQ(asked.size(), 1u);
    // The path asked about is the temporary entry's, as that is the write that did not fit.
    EXPECT_NE(asked[0].find("/page/.VARO.INI.tmp-"), std::string::npos) << asked[0];
}
