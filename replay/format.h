#pragma once

// A replay: what a game read through the toolkit, in the order it read it. The file is our own
// small binary format (dist/replay-format.md); nothing here knows the game's rules.

#include "gfx/toolkit.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace varo {

constexpr std::uint8_t kReplayFormatVersion = 1;
// Larger files are refused unread; an hour of play is a few megabytes.
constexpr std::size_t kReplayMaxBytes = 256u << 20;
// A file whose records (its end among them) would make more readings is refused: more than
// hours of play make, so a file cannot keep the playback busy forever.
constexpr std::uint64_t kReplayMaxRecords = std::uint64_t{1} << 28;
// No record takes more bytes than this, with the run that its coming writes out and the end
// record after it: what a recorder keeps free below kReplayMaxBytes.
constexpr std::size_t kReplayRecordMostBytes = 128;
// A checkpoint every this many presents.
constexpr std::uint64_t kReplayCheckEvery = 30;

struct ReplayHeader {
    std::uint8_t formatVersion = kReplayFormatVersion;
    std::string gameVersion; // "1.0.0"
    std::string platform;    // "linux", "windows", "web"
    // The game's state when the recording began, in the order the game lists it: the seed and
    // the settings first.
    std::vector<std::int64_t> state;
};

// How the recorded game ended; Bound: the recording stopped before a reader's bounds while the
// game went on.
enum class ReplayEnd : std::uint8_t { GameOver, Title, Exit, Bound };

// One value that crossed the seam, or a checkpoint, or the end.
struct ReplayRecord {
    enum class Kind : std::uint8_t { Time, Poll, Key, JoyDevs, JoyPos, Check, End };
    Kind kind = Kind::Time;
    std::uint32_t value = 0;      // Time: the clock; Key: 0 or 1; JoyDevs; JoyPos: the result
    std::optional<InputEvent> ev; // Poll: the event handed over, none when nothing was waiting
    JoyInfoEx joy{};              // JoyPos
    std::uint64_t present = 0;    // Check: the present it was taken at; End: presents in all
    std::uint64_t stateHash = 0, pictureHash = 0; // Check
    ReplayEnd end = ReplayEnd::Exit;              // End
    std::int64_t score = 0;                       // End: the final score
};

// Builds the file record by record, folding runs of repeated values.
class ReplayWriter {
  public:
    explicit ReplayWriter(const ReplayHeader& header);
    void Add(const ReplayRecord& r);
    // The whole file; the writer then holds nothing. The last record should be an End.
    std::string Finish();
    std::size_t size() const { return out_.size(); }

  private:
    std::uint8_t opOf(const ReplayRecord& r) const;
    void putEvent(const InputEvent& e);
    void flushRun();
    std::string out_;
    std::uint8_t runOp_ = 0xFF;
    std::uint64_t run_ = 0;
    std::uint32_t time_ = 0;
    JoyInfoEx joy_{};
};

// Reads a file record by record; every read is bounds-checked, and the first fault stops it
// with a reason that says what and where.
class ReplayReader {
  public:
    // False, with error() set, when the header cannot be read or names another format.
    bool Open(std::string bytes);
    // The same on bytes that the caller keeps, unchanged, for as long as the reader reads them:
    // a large replay is then in memory once.
    bool OpenView(std::string_view bytes);
    ReplayReader() = default;
    ReplayReader(const ReplayReader&) = delete; // it may look into its own copy of the bytes
    ReplayReader& operator=(const ReplayReader&) = delete;
    const ReplayHeader& header() const { return header_; }
    // The next record; nothing at the end (after the End record) or at a fault.
    std::optional<ReplayRecord> Next();
    const std::string& error() const { return error_; }
    bool ended() const { return ended_; }

  private:
    // Each read returns false after a fault, which fail() keeps with where it was met.
    bool fail(std::string why);
    bool byte(std::uint8_t& out);
    bool varint(std::uint64_t& out);
    bool zigzag(std::int64_t& out);
    bool text(std::string& out);
    bool value32(std::uint32_t& out); // a varint that fits 32 bits
    bool count(int& out);             // a varint that fits an int
    bool coordinate(int& out);        // a zigzag that fits an int
    bool readRun();
    bool readOperands(std::uint8_t high);
    bool readEvent(std::uint8_t kind);
    bool readJoyPos();
    bool readCheck();
    bool readEnd(std::uint8_t how);
    ReplayRecord record() const;
    std::string owned_; // what Open was given
    std::string_view bytes_;
    std::size_t at_ = 0;
    ReplayHeader header_;
    std::string error_;
    bool ended_ = false;
    std::uint8_t runOp_ = 0xFF;
    std::uint64_t run_ = 0;
    std::uint32_t time_ = 0;
    JoyInfoEx joy_{};
    // The fields of the record being repeated or handed out.
    InputEvent pending_;
    std::uint32_t value_ = 0;
    std::uint64_t present_ = 0, stateHash_ = 0, pictureHash_ = 0;
    ReplayEnd end_ = ReplayEnd::Exit;
    std::int64_t score_ = 0;
};

// Reads every record once: empty when the whole file is sound, otherwise why it is not.
std::string CheckReplayFile(std::string_view bytes);

// FNV-1a, for the checkpoints.
std::uint64_t HashBytes(std::uint64_t h, const void* data, std::size_t n);
constexpr std::uint64_t kHashStart = 1469598103934665603u;

} // namespace varo
