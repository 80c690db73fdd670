/*
 * Turns a stream of readings into compact bytes and back. The writer puts the header down when it
 * is made; Add then only counts repeats of an operand-free op, and anything else first flushes
 * that run and is written with its fields. The reader mirrors this: OpenView takes the header, and
 * Next unpacks an op and repeats it until its run is used up. Both sides carry the last clock and
 * joystick reading, since the file holds only differences from them, so records must be read in
 * order from the start.
 */
#include "replay/format.h"

#include <climits>
#include <cstring>

namespace varo {
namespace {

constexpr std::string_view kMagic = "VARO-RPL";
// The length goes into one byte, so this must stay below 256: putText cuts at it, and text()
// refuses more.
constexpr std::size_t kMaxText = 64;
constexpr std::size_t kMaxState = 4096;
// Longer runs are written as several; a file cannot make one small record stand for millions.
constexpr std::uint64_t kMaxRun = 4096;

// The low four bits of an op byte say what follows; the high four a count or a small value.
enum Op : std::uint8_t {
    // The order is part of the file format, as these numbers go into the op byte: a new op belongs
    // just before OpCount, and no more than 16 fit in four bits.
    TimeSame,  // the clock read as before; run
    TimeDelta, // the clock moved on: varint of (new - old) modulo 2^32
    PollNone,  // no event waiting; run
    PollEvent, // high bits: the kind; then its fields
    KeyUp,     // run
    KeyDown,   // run
    JoyDevs,   // varint
    JoyPos,    // varint result, then each field as a zigzag difference from the last JoyPos
    Check,     // varint present, 8 bytes state hash, 8 bytes picture hash
    End,       // high bits: how; zigzag score, varint presents
    OpCount
};

bool isRun(std::uint8_t op) {
    return op == TimeSame || op == PollNone || op == KeyUp || op == KeyDown;
}

constexpr int kLastEventKind = static_cast<int>(EventKind::FocusGained);

// Seven bits a byte, the lowest first, with the top bit set on all but the last: 300 becomes AC 02
// in hex. Zero takes one byte, a full 64-bit value ten.
void putVarint(std::string& out, std::uint64_t v) {
    while (v >= 0x80) {
        out.push_back(static_cast<char>((v & 0x7F) | 0x80));
        v >>= 7;
    }
    out.push_back(static_cast<char>(v));
}

// Puts the sign in the lowest bit so that small negatives stay short: 0, -1, 1, -2 become 0, 1, 2,
// 3. The left shift is done unsigned, so the top bit drops out without overflow.
void putZigzag(std::string& out, std::int64_t v) {
    putVarint(out, (static_cast<std::uint64_t>(v) << 1) ^ static_cast<std::uint64_t>(v >> 63));
}

// Low byte first, whatever the machine's own order. A hash is as likely large as small, so a
// varint would mostly take nine or ten bytes.
void put64(std::string& out, std::uint64_t v) {
    for (int i = 0; i < 8; ++i) out.push_back(static_cast<char>(v >> (8 * i) & 0xFF));
}

void putText(std::string& out, std::string_view s) {
    s = s.substr(0, kMaxText);
    out.push_back(static_cast<char>(s.size()));
    out.append(s);
}

// Lets the joystick record be walked as an array, which holds only while dwSize is its first
// member and all members are 32 bits wide. The file does not store their number, so a change to
// JoyInfoEx changes the layout of JoyPos records.
std::uint32_t* joyFields(JoyInfoEx& j) { return &j.dwSize; }
constexpr int kJoyFields = sizeof(JoyInfoEx) / sizeof(std::uint32_t);

} // namespace

// The result can be passed in again as h: hashing two pieces in turn gives the same as hashing
// them joined. With n at 0, h comes back unchanged.
std::uint64_t HashBytes(std::uint64_t h, const void* data, std::size_t n) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 1099511628211u;
    return h;
}

ReplayWriter::ReplayWriter(const ReplayHeader& header) {
    out_.append(kMagic);
    out_.push_back(static_cast<char>(header.formatVersion));
    putText(out_, header.gameVersion);
    putText(out_, header.platform);
    putVarint(out_, header.state.size());
    for (std::int64_t v : header.state) putZigzag(out_, v);
}

void ReplayWriter::flushRun() {
    if (run_ == 0) return;
    // Three KeyDown records become the one byte 0x35; twenty PollNone become 0x02 0x14, the zero
    // high bits telling the reader that the count follows.
    if (run_ < 16) {
        out_.push_back(static_cast<char>(runOp_ | run_ << 4));
    } else {
        out_.push_back(static_cast<char>(runOp_));
        putVarint(out_, run_);
    }
    run_ = 0;
}

// The op a record is written as; runs fold repeats of the same one.
std::uint8_t ReplayWriter::opOf(const ReplayRecord& r) const {
    using K = ReplayRecord::Kind;
    switch (r.kind) {
    // time_ starts at 0 here and in the reader, so a first clock reading of 0 counts as unchanged.
    case K::Time: return r.value == time_ ? TimeSame : TimeDelta;
    case K::Poll: return r.ev ? PollEvent : PollNone;
    case K::Key: return r.value ? KeyDown : KeyUp;
    case K::JoyDevs: return JoyDevs;
    case K::JoyPos: return JoyPos;
    case K::Check: return Check;
    case K::End: return End;
    }
    return OpCount;
}

// Kinds without a case are the op byte alone. Keys, buttons, menus and items must not be negative:
// as unsigned numbers they would pass INT_MAX, which count() refuses.
void ReplayWriter::putEvent(const InputEvent& e) {
    out_.push_back(static_cast<char>(PollEvent | static_cast<int>(e.kind) << 4));
    switch (e.kind) {
    case EventKind::KeyDown:
        putVarint(out_, static_cast<std::uint32_t>(e.key));
        out_.push_back(static_cast<char>((e.repeat ? 1 : 0) | (e.alt ? 2 : 0)));
        break;
    case EventKind::KeyUp: putVarint(out_, static_cast<std::uint32_t>(e.key)); break;
    case EventKind::MouseDown:
    case EventKind::MouseUp:
    case EventKind::MouseMove:
        putZigzag(out_, e.x);
        putZigzag(out_, e.y);
        putVarint(out_, static_cast<std::uint32_t>(e.buttons));
        break;
    case EventKind::MenuCommand:
        putVarint(out_, static_cast<std::uint32_t>(e.menu));
        putVarint(out_, static_cast<std::uint32_t>(e.item));
        break;
    default: break;
    }
}

void ReplayWriter::Add(const ReplayRecord& r) {
    const std::uint8_t op = opOf(r);
    if (isRun(op)) {
        // A full run is flushed when the next record comes, not when it fills: 5000 equal polls
        // give runs of 4096 and 904. Until a flush, size() leaves the pending run out.
        if (op != runOp_ || run_ == kMaxRun) flushRun();
        runOp_ = op;
        ++run_;
        return;
    }
    flushRun();
    runOp_ = 0xFF;
    switch (op) {
    case TimeDelta:
        out_.push_back(static_cast<char>(op));
        // Unsigned subtraction survives the clock's wrap: from 4294967290 to 10 gives 16, and the
        // reader's addition wraps the same way.
        putVarint(out_, static_cast<std::uint32_t>(r.value - time_));
        time_ = r.value;
        break;
    case PollEvent: putEvent(*r.ev); break;
    case JoyDevs:
        out_.push_back(static_cast<char>(op));
        putVarint(out_, r.value);
        break;
    case JoyPos: {
        out_.push_back(static_cast<char>(op));
        putVarint(out_, r.value);
        JoyInfoEx now = r.joy;
        // Differences are taken in 64 bits, so a field falling from 5 to 3 is -2 and takes one
        // byte, not a huge unsigned number. A stick at rest costs one zero byte a field.
        for (int i = 0; i < kJoyFields; ++i)
            putZigzag(out_, static_cast<std::int64_t>(joyFields(now)[i]) - joyFields(joy_)[i]);
        joy_ = now;
        break;
    }
    case Check:
        out_.push_back(static_cast<char>(op));
        putVarint(out_, r.present);
        put64(out_, r.stateHash);
        put64(out_, r.pictureHash);
        break;
    case End:
        out_.push_back(static_cast<char>(op | static_cast<int>(r.end) << 4));
        putZigzag(out_, r.score);
        putVarint(out_, r.present);
        break;
    default: break;
    }
}

std::string ReplayWriter::Finish() {
    flushRun();
    return std::move(out_);
}

// Keeps the first reason only, so a caller that fails after a lower read cannot hide the cause.
// The position is where reading had got to, often just past the faulty byte.
bool ReplayReader::fail(std::string why) {
    if (error_.empty()) error_ = std::move(why) + " at byte " + std::to_string(at_);
    return false;
}

bool ReplayReader::byte(std::uint8_t& out) {
    if (at_ >= bytes_.size()) return fail("the file ends too soon: it is cut short");
    out = static_cast<std::uint8_t>(bytes_[at_++]);
    return true;
}

bool ReplayReader::varint(std::uint64_t& out) {
    std::uint64_t v = 0;
    for (int shift = 0; shift < 64; shift += 7) {
        std::uint8_t b = 0;
        if (!byte(b)) return false;
        // The tenth byte has room for one bit only; a larger one, or one that says more follow,
        // would overflow 64 bits.
        if (shift == 63 && b > 1) break;
        v |= static_cast<std::uint64_t>(b & 0x7F) << shift;
        if (!(b & 0x80)) {
            out = v;
            return true;
        }
    }
    return fail("a number runs on too long");
}

bool ReplayReader::zigzag(std::int64_t& out) {
    std::uint64_t v = 0;
    if (!varint(v)) return false;
    // An odd number flips every bit of its half: 3 gives 1 xor -1, which is -2.
    out = static_cast<std::int64_t>(v >> 1) ^ -static_cast<std::int64_t>(v & 1);
    return true;
}

bool ReplayReader::text(std::string& out) {
    std::uint8_t n = 0;
    if (!byte(n)) return false;
    if (n > kMaxText) return fail("a name is too long");
    // at_ never passes the size, so the subtraction cannot wrap.
    if (bytes_.size() - at_ < n) return fail("the file ends too soon: it is cut short");
    std::string s(bytes_.substr(at_, n));
    at_ += n;
    for (char c : s)
        if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7E)
            return fail("a name holds a byte that is not printable");
    out = std::move(s);
    return true;
}

bool ReplayReader::value32(std::uint32_t& out) {
    std::uint64_t v = 0;
    if (!varint(v)) return false;
    if (v > UINT32_MAX) return fail("a value is out of range");
    out = static_cast<std::uint32_t>(v);
    return true;
}

bool ReplayReader::count(int& out) {
    std::uint64_t v = 0;
    if (!varint(v)) return false;
    if (v > INT_MAX) return fail("a value is out of range");
    out = static_cast<int>(v);
    return true;
}

bool ReplayReader::coordinate(int& out) {
    std::int64_t v = 0;
    if (!zigzag(v)) return false;
    if (v > INT_MAX || v < INT_MIN) return fail("a value is out of range");
    out = static_cast<int>(v);
    return true;
}

bool ReplayReader::Open(std::string bytes) {
    owned_ = std::move(bytes);
    return OpenView(owned_);
}

bool ReplayReader::OpenView(std::string_view bytes) {
    bytes_ = bytes;
    // Everything is reset so that a reader can be opened again; time_ and joy_ must go back to the
    // zeros from which the writer began its differences.
    at_ = 0;
    error_.clear();
    ended_ = false;
    run_ = 0;
    time_ = 0;
    joy_ = {};
    header_ = {};
    if (bytes_.size() > kReplayMaxBytes) return fail("the file is too large to be a replay");
    if (bytes_.size() < kMagic.size() || bytes_.compare(0, kMagic.size(), kMagic) != 0) {
        error_ = "this is not a VARO replay";
        return false;
    }
    at_ = kMagic.size();
    std::uint8_t version = 0;
    if (!byte(version)) return false;
    header_.formatVersion = version;
    if (version != kReplayFormatVersion)
        return fail("the replay is in format " + std::to_string(version) +
                    ", which this version of VARO (format " + std::to_string(kReplayFormatVersion) +
                    ") cannot read");
    std::string game, platform;
    if (!text(game) || !text(platform)) return false;
    header_.gameVersion = std::move(game);
    header_.platform = std::move(platform);
    std::uint64_t n = 0;
    if (!varint(n)) return false;
    if (n > kMaxState) return fail("the start state is too long");
    for (std::uint64_t i = 0; i < n; ++i) {
        std::int64_t v = 0;
        if (!zigzag(v)) return false;
        header_.state.push_back(v);
    }
    return true;
}

// A run's op byte: what it is, and how many records it stands for (its high bits, or a varint
// when they are 0); an op that is no run stands for one record and its operands follow.
bool ReplayReader::readRun() {
    std::uint8_t b = 0;
    if (!byte(b)) return false;
    runOp_ = b & 0x0F;
    const std::uint8_t high = b >> 4;
    if (runOp_ >= OpCount) return fail("an unknown record " + std::to_string(b));
    if (!isRun(runOp_)) {
        run_ = 1;
        // The writer sets them only where they say something, so a file where they are set
        // elsewhere is damaged, not a replay that reads the same.
        if (high != 0 && runOp_ != PollEvent && runOp_ != End)
            return fail("a record with its unused bits set");
        return readOperands(high);
    }
    if (high != 0) {
        run_ = high;
        return true;
    }
    std::uint64_t n = 0;
    if (!varint(n)) return false;
    // Each length has one form: below 16 it must sit in the high bits. This also turns away 0,
    // which would wrap when Next counts it down.
    if (n < 16 || n > kMaxRun)
        return fail("a run of records is written the long way, or is too long");
    run_ = n;
    return true;
}

bool ReplayReader::readOperands(std::uint8_t high) {
    switch (runOp_) {
    case TimeDelta: {
        std::uint32_t d = 0;
        if (!value32(d)) return false;
        time_ += d;
        return true;
    }
    case PollEvent: return readEvent(high);
    case JoyDevs: return value32(value_);
    case JoyPos: return readJoyPos();
    case Check: return readCheck();
    case End: return readEnd(high);
    default: return true;
    }
}

bool ReplayReader::readEvent(std::uint8_t kind) {
    if (kind > kLastEventKind) return fail("an event of an unknown kind");
    InputEvent e;
    e.kind = static_cast<EventKind>(kind);
    switch (e.kind) {
    case EventKind::KeyDown: {
        std::uint8_t flags = 0;
        if (!count(e.key) || !byte(flags)) return false;
        if (flags > 3) return fail("a key event with unknown flags");
        e.repeat = flags & 1;
        e.alt = flags & 2;
        break;
    }
    case EventKind::KeyUp:
        if (!count(e.key)) return false;
        break;
    case EventKind::MouseDown:
    case EventKind::MouseUp:
    case EventKind::MouseMove:
        if (!coordinate(e.x) || !coordinate(e.y) || !count(e.buttons)) return false;
        break;
    case EventKind::MenuCommand:
        if (!count(e.menu) || !count(e.item)) return false;
        break;
    default: break;
    }
    // Set only once all the fields are read, so a fault halfway leaves no half-filled event
    // behind.
    pending_ = e;
    return true;
}

bool ReplayReader::readJoyPos() {
    if (!value32(value_)) return false;
    for (int i = 0; i < kJoyFields; ++i) {
        std::int64_t d = 0;
        if (!zigzag(d)) return false;
        // A difference of -2 turns into 4294967294, and adding it to 5 wraps to 3, undoing the
        // writer's subtraction.
        joyFields(joy_)[i] += static_cast<std::uint32_t>(d);
    }
    return true;
}

bool ReplayReader::readCheck() {
    std::uint64_t present = 0;
    if (!varint(present)) return false;
    if (bytes_.size() - at_ < 16) return fail("the file ends too soon: it is cut short");
    std::uint64_t hashes[2] = {};
    for (auto& h : hashes)
        for (int i = 0; i < 8; ++i)
            h |= static_cast<std::uint64_t>(static_cast<std::uint8_t>(bytes_[at_++])) << (8 * i);
    present_ = present;
    stateHash_ = hashes[0];
    pictureHash_ = hashes[1];
    return true;
}

bool ReplayReader::readEnd(std::uint8_t how) {
    if (how > static_cast<int>(ReplayEnd::Bound))
        return fail("the end record names an unknown ending");
    std::int64_t score = 0;
    std::uint64_t presents = 0;
    if (!zigzag(score) || !varint(presents)) return false;
    end_ = static_cast<ReplayEnd>(how);
    score_ = score;
    present_ = presents;
    return true;
}

// The record that the op being repeated or handed out stands for.
ReplayRecord ReplayReader::record() const {
    using K = ReplayRecord::Kind;
    // Built from the members, which stay as they are through a run, so the repeats come out equal.
    // Both time ops give the clock itself, not the difference.
    ReplayRecord r;
    switch (runOp_) {
    case TimeSame:
    case TimeDelta:
        r.kind = K::Time;
        r.value = time_;
        break;
    case PollNone: r.kind = K::Poll; break;
    case PollEvent:
        r.kind = K::Poll;
        r.ev = pending_;
        break;
    case KeyUp:
    case KeyDown:
        r.kind = K::Key;
        r.value = runOp_ == KeyDown;
        break;
    case JoyDevs:
        r.kind = K::JoyDevs;
        r.value = value_;
        break;
    case JoyPos:
        r.kind = K::JoyPos;
        r.value = value_;
        r.joy = joy_;
        break;
    case Check:
        r.kind = K::Check;
        r.present = present_;
        r.stateHash = stateHash_;
        r.pictureHash = pictureHash_;
        break;
    case End:
        r.kind = K::End;
        r.end = end_;
        r.score = score_;
        r.present = present_;
        break;
    default: break;
    }
    return r;
}

std::optional<ReplayRecord> ReplayReader::Next() {
    if (ended_ || !error_.empty()) return std::nullopt;
    if (run_ == 0 && !readRun()) return std::nullopt;
    --run_;
    if (runOp_ == End) {
        // End must be the last thing in the file: with bytes after it the file is at fault, and
        // the End record is not handed out.
        if (at_ != bytes_.size()) {
            fail("bytes follow the end of the replay");
            return std::nullopt;
        }
        ended_ = true;
    }
    return record();
}

std::string CheckReplayFile(std::string_view bytes) {
    ReplayReader reader;
    if (!reader.OpenView(bytes)) return reader.error();
    // A run of 4096 takes three bytes, so the size limit alone is a weak bound on the work.
    // Exactly kReplayMaxRecords are let through; one more is refused. A file with no End record
    // runs out of bytes and fails as cut short.
    for (std::uint64_t n = 0; reader.Next(); ++n)
        if (n >= kReplayMaxRecords) return "the replay is longer than any game";
    if (!reader.error().empty()) return reader.error();
    return {};
}

} // namespace varo
