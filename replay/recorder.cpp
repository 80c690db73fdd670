/*
 * Passes the game's readings to the inner toolkit first and then adds the answers to the record,
 * so the game gets the same answers whether or not it is recorded. Begin opens a writer and End
 * closes it with an end record; the readings and checkpoints between go through add(), which
 * closes the record early at the bounds. Checkpoints lie in the same sequence as the readings, so
 * their order matters to playback.
 */
#include "replay/recorder.h"

#include <cstdio>
#include <cstdlib>

namespace varo {

using Kind = ReplayRecord::Kind;

namespace {

ReplayRecord record(Kind kind, std::uint32_t value = 0) {
    ReplayRecord r;
    r.kind = kind;
    r.value = value;
    return r;
}

} // namespace

// The result is written into recordings and compared at playback, so a change to the arithmetic
// makes existing ones differ.
std::uint64_t PictureHash(const WindowFrame& frame) {
    const Image* p = frame.playfield;
    if (!p) return 0;
    // Pixels in pairs as 64-bit words, dealt round four FNV lanes: a quarter of the dependent
    // multiplications of a byte-wise hash, which would cost more than the frame itself.
    std::uint64_t lanes[4] = {kHashStart, kHashStart + 1, kHashStart + 2, kHashStart + 3};
    const std::size_t n = p->px.size() / 2;
    // Pixels 0 and 1 go to lane 0, 2 and 3 to lane 1, and 8 and 9 to lane 0 again.
    for (std::size_t i = 0; i < n; ++i) {
        std::uint64_t word = p->px[2 * i] | static_cast<std::uint64_t>(p->px[2 * i + 1]) << 32;
        std::uint64_t& lane = lanes[i % 4];
        lane = (lane ^ word) * 1099511628211u;
    }
    std::uint64_t h = kHashStart;
    // Shifts take the bytes low end first, so the machine's byte order does not matter.
    for (std::uint64_t lane : lanes)
        for (int b = 0; b < 8; ++b) h = (h ^ (lane >> (8 * b) & 0xFF)) * 1099511628211u;
    return h;
}

// A record still open, or one stopped at the bound and not yet collected, is dropped here;
// endScore_ and total_ carry over.
void ReplayRecorder::Begin(const ReplayHeader& header, std::function<ReplayCheck()> check) {
    writer_ = std::make_unique<ReplayWriter>(header);
    check_ = std::move(check);
    presents_ = 0;
    records_ = 0;
    stopped_.clear();
}

std::string ReplayRecorder::End(ReplayEnd how, std::int64_t score) {
    std::string bytes;
    if (writer_) {
        ReplayRecord r;
        r.kind = Kind::End;
        r.end = how;
        r.score = score;
        r.present = presents_;
        writer_->Add(r);
        endScore_ = score;
        bytes = writer_->Finish();
        total_ += bytes.size();
        writer_.reset();
    } else {
        // This record already has its end, so how and score go unused, and its size was added to
        // total_ when it stopped.
        bytes = std::move(stopped_);
        // A moved-from string need not be empty, and recording() goes by its emptiness.
        stopped_.clear();
    }
    check_ = nullptr;
    return bytes;
}

// With a bound of 10 records the ninth still fits (8 + 2 = 10); the next does not (9 + 2 = 11),
// and the end record takes the tenth place.
void ReplayRecorder::add(const ReplayRecord& r) {
    if (!writer_) return;
    // Room for this record and the end after it, within both of the reader's bounds.
    if (records_ + 2 > bounds_.records ||
        writer_->size() + kReplayRecordMostBytes > bounds_.bytes) {
        stopAtTheBound();
        return;
    }
    writer_->Add(r);
    ++records_;
}

void ReplayRecorder::stopAtTheBound() {
    // Both are kept for the message, as they stood before the end record was added.
    const std::size_t size = writer_->size();
    const std::uint64_t records = records_;
    ReplayCheck c = check_ ? check_() : ReplayCheck{};
    ReplayRecord r;
    r.kind = Kind::End;
    r.end = ReplayEnd::Bound;
    r.score = c.score;
    r.present = presents_;
    writer_->Add(r);
    endScore_ = c.score;
    // Filling stopped_ keeps recording() true without a writer, so the owner still calls End and
    // collects the file.
    stopped_ = writer_->Finish();
    total_ += stopped_.size();
    writer_.reset();
    std::fprintf(stderr,
                 "varo: this game's replay stops at frame %llu, the most a replay may hold "
                 "(%llu readings, %zu bytes); the game goes on unrecorded\n",
                 static_cast<unsigned long long>(presents_),
                 static_cast<unsigned long long>(records), size);
}

std::uint32_t ReplayRecorder::TimeGetTime() {
    std::uint32_t t = inner_.TimeGetTime();
    add(record(Kind::Time, t));
    return t;
}

bool ReplayRecorder::PollEvent(InputEvent& ev) {
    bool got = inner_.PollEvent(ev);
    if (writer_) {
        // An empty poll is recorded too, since playback takes one record per call.
        ReplayRecord r = record(Kind::Poll);
        if (got) r.ev = ev;
        add(r);
    }
    return got;
}

bool ReplayRecorder::KeyIsDown(int key) {
    bool down = inner_.KeyIsDown(key);
    add(record(Kind::Key, down ? 1u : 0u));
    return down;
}

void ReplayRecorder::Present(const WindowFrame& frame) {
    inner_.Present(frame);
    if (!writer_) return;
    if (++presents_ % kReplayCheckEvery != 0) return;
    ReplayCheck c = check_ ? check_() : ReplayCheck{};
    ReplayRecord r = record(Kind::Check);
    r.present = presents_;
    r.stateHash = c.stateHash;
    if (c.inPlay) r.pictureHash = PictureHash(frame);
    add(r);
}

unsigned ReplayRecorder::JoyGetNumDevs() {
    unsigned n = inner_.JoyGetNumDevs();
    add(record(Kind::JoyDevs, n));
    return n;
}

unsigned ReplayRecorder::JoyGetPosEx(unsigned id, JoyInfoEx& info) {
    unsigned result = inner_.JoyGetPosEx(id, info);
    ReplayRecord r = record(Kind::JoyPos, result);
    r.joy = info;
    add(r);
    return result;
}

void ReplayRecorder::EndProcess() {
    if (beforeEnd_) {
        // The handler is taken out before it runs, so coming back here from within it does not run
        // it twice.
        auto fn = std::move(beforeEnd_);
        beforeEnd_ = nullptr;
        fn();
    }
    inner_.EndProcess();
    std::abort(); // the real toolkit never returns
}

} // namespace varo
