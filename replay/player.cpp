/*
 * Answers the game's toolkit calls from a recording while the viewer's own window, menu and keys
 * are served beside it. After Start each reading takes the next record through next(), which
 * throws PlaybackEnded when the kinds do not match, so the game must ask in the recorded order.
 * TimeGetTime also paces the run by the real clock, and Present shows the picture and compares the
 * checkpoints. Viewer events are looked at from pace() and HoldLastPicture(), so a stop can throw
 * out of any clock reading.
 */
#include "replay/player.h"

#include "gfx/window_frame.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <vector>

namespace varo {

using Kind = ReplayRecord::Kind;

namespace {

const char* nameOf(Kind k) {
    switch (k) {
    case Kind::Time: return "the clock";
    case Kind::Poll: return "an event";
    case Kind::Key: return "a key state";
    case Kind::JoyDevs: return "the number of joysticks";
    case Kind::JoyPos: return "a joystick";
    case Kind::Check: return "a checkpoint";
    case Kind::End: return "the end";
    }
    return "a record";
}

// How often, at most, the viewer's window is asked for events while the game runs ahead.
constexpr std::uint32_t kLookEveryMs = 10;

constexpr std::string_view kGameName = "V ARO";
const FontSpec kHeadlineFont{"Modern", 15, true, false};
const FontSpec kLineFont{"Modern", 12, true, false};

// The words of `text` in lines no wider than `width`, as the font measures them.
std::vector<std::string> wrap(std::string_view text, int width, TextCache& cache, Toolkit& tk,
                              const FontSpec& font) {
    // Fills each line greedily. Empty text gives no lines at all.
    std::vector<std::string> lines;
    std::string line;
    while (!text.empty()) {
        const std::size_t space = text.find(' ');
        const std::string_view word = text.substr(0, space);
        text = space == std::string_view::npos ? std::string_view{} : text.substr(space + 1);
        std::string longer = line.empty() ? std::string(word) : line + " " + std::string(word);
        // A word that is too wide by itself stays whole on its own line; without the empty test an
        // empty line would be pushed before it.
        if (!line.empty() && RenderCached(cache, tk, font, longer).w > width) {
            lines.push_back(line);
            longer = word;
        }
        line = std::move(longer);
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}

} // namespace

PlaybackToolkit::PlaybackToolkit(Toolkit& screen, ReplayReader& reader, Options options,
                                 MenuBar viewerMenu)
    : screen_(screen), reader_(reader), options_(options), menu_(std::move(viewerMenu)) {
    if (!options_.window) return;
    nativeMenu_ = screen_.ShowNativeMenu(menu_);
    SetCaption(kGameName);
}

// The game's name is cut off the front and put back with the mark after it: "V ARO  fps:34"
// becomes "V ARO  replay  fps:34". Text without the name follows after two spaces.
void PlaybackToolkit::SetCaption(std::string_view utf8) {
    std::string caption(kGameName);
    caption += "  replay";
    caption +=
        utf8.starts_with(kGameName) ? utf8.substr(kGameName.size()) : "  " + std::string(utf8);
    screen_.SetCaption(caption);
}

// From here on every reading uses up a record, and presents_ counts the frames shown after this
// call.
void PlaybackToolkit::Start(std::function<ReplayCheck()> check, std::string otherVersion) {
    check_ = std::move(check);
    otherVersion_ = std::move(otherVersion);
    started_ = true;
}

// Between two frames the number is that of the last frame presented, since Present counts a frame
// before it compares.
void PlaybackToolkit::differs(const std::string& what) {
    std::string message =
        "frame " + std::to_string(presents_) + " differs from the recording: " + what;
    if (!otherVersion_.empty()) message += " (the replay was made by " + otherVersion_ + ")";
    throw PlaybackEnded{PlaybackEnded::Why::Differs, message, {}};
}

// The end is tested before the kind, so a game that asks for more than was recorded ends as End,
// with the end record, and not as a difference.
ReplayRecord PlaybackToolkit::next(Kind want, const char* what) {
    std::optional<ReplayRecord> r = reader_.Next();
    if (!r) throw PlaybackEnded{PlaybackEnded::Why::Broken, reader_.error(), {}};
    if (r->kind == Kind::End) throw PlaybackEnded{PlaybackEnded::Why::End, {}, *r};
    if (r->kind != want)
        differs(std::string("the game asked for ") + what + " where the recording holds " +
                nameOf(r->kind));
    return *r;
}

void PlaybackToolkit::Finish() {
    std::optional<ReplayRecord> r = reader_.Next();
    if (!r) throw PlaybackEnded{PlaybackEnded::Why::Broken, reader_.error(), {}};
    if (r->kind != Kind::End)
        differs(std::string("the game ended where the recording holds ") + nameOf(r->kind));
    throw PlaybackEnded{PlaybackEnded::Why::End, {}, *r};
}

std::uint32_t PlaybackToolkit::TimeGetTime() {
    if (!started_) return 0;
    std::uint32_t t = next(Kind::Time, "the clock").value;
    // The record is taken first and the wait comes before the return, so the game sees a recorded
    // time only once it is due.
    if (options_.window) pace(t);
    return t;
}

// Holds the game back until as much real time has passed since the base as recorded time. With the
// bases at 5000 real and 1000 recorded, a reading of 1040 is due at 5040; at 5010 it waits up to
// 30 ms. When late it returns at once and keeps the base, so later readings catch up.
void PlaybackToolkit::pace(std::uint32_t recorded) {
    std::uint32_t now = screen_.TimeGetTime();
    // Unsigned subtraction keeps the interval right when the 32-bit clock wraps.
    if (now - lastLook_ >= kLookEveryMs) {
        lastLook_ = now;
        viewerEvents();
    }
    // Dropping the base makes pacing start afresh at the first reading after the item is
    // unchecked.
    if (MenuChecked(MenuId::mnuOpSpeNo)) {
        based_ = false;
        return;
    }
    if (!based_) {
        based_ = true;
        realBase_ = now;
        recordedBase_ = recorded;
    }
    for (;;) {
        std::uint32_t due = realBase_ + (recorded - recordedBase_);
        // The signed cast turns a time already past into a negative number, also across a wrap:
        // due 5040 at 5050 gives -10.
        auto ahead = static_cast<std::int32_t>(due - screen_.TimeGetTime());
        // Events handled during the wait may have dropped the base; due would then rest on a stale
        // one, so the next reading sets another.
        if (ahead <= 0 || !based_) return;
        screen_.WaitEvent(static_cast<std::uint32_t>(ahead));
        viewerEvents();
    }
}

// A poll that found nothing has its record too; ev is then left untouched.
bool PlaybackToolkit::PollEvent(InputEvent& ev) {
    if (!started_) return false;
    ReplayRecord r = next(Kind::Poll, "an event");
    if (r.ev) ev = *r.ev;
    return r.ev.has_value();
}

// The recorded clock paces the playback; the game's own waits would only wait twice.
void PlaybackToolkit::WaitEvent(std::uint32_t) {}

// The record holds only up or down, not which key, so the order of the calls alone pairs question
// and answer.
bool PlaybackToolkit::KeyIsDown(int) {
    if (!started_) return false;
    return next(Kind::Key, "a key state").value != 0;
}

unsigned PlaybackToolkit::JoyGetNumDevs() {
    if (!started_) return 0;
    return next(Kind::JoyDevs, "the number of joysticks").value;
}

unsigned PlaybackToolkit::JoyGetPosEx(unsigned, JoyInfoEx& info) {
    if (!started_) return kJoyErrUnplugged;
    ReplayRecord r = next(Kind::JoyPos, "a joystick");
    info = r.joy;
    return r.value;
}

// The picture is composed and shown before the comparison, so when a checkpoint fails picture_
// already holds that frame for the ending.
void PlaybackToolkit::Present(const WindowFrame& frame) {
    if (options_.window) {
        ComposeWindow(frame, picture_);
        havePicture_ = true;
        showPicture();
    }
    if (!started_ || ++presents_ % kReplayCheckEvery != 0) return;
    ReplayRecord r = next(Kind::Check, "a checkpoint");
    ReplayCheck c = check_ ? check_() : ReplayCheck{};
    // The recorder hashes the picture only in play as well; both sides must keep to the same
    // condition.
    std::uint64_t picture = c.inPlay ? PictureHash(frame) : 0;
    if (r.present != presents_)
        differs("the recording's checkpoint is for frame " + std::to_string(r.present));
    if (r.stateHash != c.stateHash) differs("the game's state");
    if (r.pictureHash != picture) differs("the playfield's picture");
}

void PlaybackToolkit::showPicture() {
    if (!havePicture_) return;
    // The bar is drawn into picture_ itself, not into a copy.
    if (!nativeMenu_) DrawMenuBar(menu_, picture_, screen_, text_);
    screen_.Present(WholePicture(picture_));
}

void PlaybackToolkit::EndProcess() {
    // The recorded game took its exit path; the recording ends there too.
    Finish();
}

void PlaybackToolkit::viewerEvents() {
    if (!options_.window) return;
    InputEvent ev;
    while (screen_.PollEvent(ev)) viewerEvent(ev);
}

// The order decides who gets an event: closing the window first, then the menu, and Esc stops the
// playback only if a drawn menu did not consume it.
void PlaybackToolkit::viewerEvent(const InputEvent& ev) {
    const auto stop = [] { throw PlaybackEnded{PlaybackEnded::Why::Stopped, {}, {}}; };
    if (ev.kind == EventKind::Close) stop();
    if (ev.kind == EventKind::MenuCommand) {
        if (const MenuItem* item = MenuItemAt(menu_, ev.menu, ev.item); item && item->enabled)
            viewerCommand(item->id);
        return;
    }
    if (nativeMenu_) {
        if (ev.kind == EventKind::KeyDown && ev.key == vk::Escape) stop();
        return;
    }
    // Only the event that opens the menu enters the holding loop below. Events handled inside that
    // loop find the menu already active and do not nest another.
    const bool wasActive = MenuIsActive(menu_);
    MenuResult r = MenuHandleEvent(menu_, ev, screen_, text_);
    if (r.fired) {
        MenuId id = r.fired->id;
        viewerCommand(id);
        showPicture();
        return;
    }
    if (r.consumed) {
        showPicture();
        // The playback holds still while the viewer's menu is open.
        if (!wasActive && MenuIsActive(menu_)) {
            screen_.SetMenuActive(true);
            while (MenuIsActive(menu_)) {
                screen_.WaitEvent(100);
                InputEvent e;
                while (MenuIsActive(menu_) && screen_.PollEvent(e)) viewerEvent(e);
            }
            screen_.SetMenuActive(false);
            // Otherwise the time spent in the menu would count as lateness: after ten seconds in
            // it, ten seconds of play would run without waiting.
            based_ = false;
            showPicture();
        }
        return;
    }
    if (ev.kind == EventKind::KeyDown && ev.key == vk::Escape) stop();
}

void PlaybackToolkit::viewerCommand(MenuId id) {
    switch (id) {
    case MenuId::mnuEnd: throw PlaybackEnded{PlaybackEnded::Why::Stopped, {}, {}};
    case MenuId::mnuOpSe:
    case MenuId::mnuOpSpeNo:
        // The check mark is the setting itself: PlaySound and pace() read it at their next call.
        if (MenuItem* item = FindMenuItem(menu_, id)) item->checked = !item->checked;
        based_ = false;
        // The native menu is handed over again so that it can show the changed mark.
        if (nativeMenu_) screen_.ShowNativeMenu(menu_);
        break;
    default: break;
    }
}

// A dark band across the middle of the playfield with the lines in it. Drawn on the presenter's
// own copy of the last picture, after the last checkpoint: the game's frame never holds it.
void PlaybackToolkit::drawEnding(const Ending& ending) {
    constexpr int kMargin = 8, kGap = 4;
    std::vector<std::pair<std::string, const FontSpec*>> lines = {
        {ending.headline, &kHeadlineFont}};
    std::string detail = ending.detail;
    // Raises an ASCII first letter only; other text stays as it is.
    if (!detail.empty() && detail[0] >= 'a' && detail[0] <= 'z') detail[0] -= 'a' - 'A';
    for (std::string& l : wrap(detail, kPanelLeft - 2 * kMargin, text_, screen_, kLineFont))
        lines.push_back({std::move(l), &kLineFont});
    lines.push_back({ending.close, &kLineFont});
    int height = kMargin;
    for (const auto& [text, font] : lines)
        height += std::max(RenderCached(text_, screen_, *font, text).h, 8) + kGap;
    height += kMargin - kGap;
    const int top = kMenuBarHeight + (kPlayfieldRows - height) / 2;
    // A band taller than the playfield puts top above it, so the rows are clamped to the menu
    // bar's lower edge and the picture's height.
    for (int y = std::max(top, kMenuBarHeight); y < std::min(top + height, picture_.h); ++y) {
        std::uint32_t* row = picture_.row(y);
        // Quarters each colour channel; the mask removes the bits shifted in from the channel
        // above. 0xFF8040 shifts to 0x3FE010 and is masked to 0x3F2010.
        for (int x = 0; x < std::min(kPanelLeft, picture_.w); ++x) row[x] = row[x] >> 2 & 0x3F3F3F;
    }
    int y = top + kMargin;
    const ClipRect band{0, top, kPanelLeft, top + height};
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const TextBitmap& t = RenderCached(text_, screen_, *lines[i].second, lines[i].first);
        DrawText(picture_, (kPanelLeft - t.w) / 2, y, t, i == 0 ? kWhite : Rgb(200, 200, 200),
                 band);
        // The step must match the one summed into height, or the lines would not fit the band.
        y += std::max(t.h, 8) + kGap;
    }
}

void PlaybackToolkit::HoldLastPicture(const Ending& ending) {
    if (!options_.window) return;
    // Toolkit calls stop reading records from here on.
    started_ = false;
    // Goes straight to the screen, because this class's own SetCaption would add the replay mark
    // again.
    screen_.SetCaption(ending.caption);
    if (havePicture_) drawEnding(ending);
    const Image held = picture_;
    // The loop has no exit of its own; the viewer's stop throws, and here that just ends the
    // showing.
    try {
        for (;;) {
            // The viewer's menu draws itself over the picture; each showing starts from the
            // held one, so that a menu once closed leaves nothing behind.
            picture_ = held;
            showPicture();
            screen_.WaitEvent(100);
            viewerEvents();
        }
    } catch (const PlaybackEnded&) {
    }
}

} // namespace varo
