/*
 * Carries a game's state into the replay header and back, and sums it up for checkpoints.
 * allFields lists the saved values of the game, each as a getter, a setter and a range; StartState
 * reads through that list and RestoreStartState checks and writes through it, so both keep one
 * order, with two pump values added at the end. StateHash does not use the list: it mixes its own
 * choice of values.
 */
#include "replay/game_state.h"

#include <climits>
#include <cstring>
#include <functional>

namespace varo {
namespace {

// One entry of the start state: where it lives, and the values a sound file may hold.
struct Field {
    std::function<std::int64_t(const Game&)> get;
    std::function<void(Game&, std::int64_t)> set;
    std::int64_t lo, hi;
};

// The setter narrows with a plain cast, so lo and hi must lie within T; RestoreStartState compares
// them before it calls set.
template <class T> Field number(T Game::*m, std::int64_t lo, std::int64_t hi) {
    return {[m](const Game& g) { return static_cast<std::int64_t>(g.*m); },
            [m](Game& g, std::int64_t v) { g.*m = static_cast<T>(v); }, lo, hi};
}

Field check(MenuId id) {
    return {[id](const Game& g) { return std::int64_t{MenuChecked(g.form, id)}; },
            [id](Game& g, std::int64_t v) { SetMenuChecked(g.form, id, v != 0); }, 0, 1};
}

// Lower bounds are written -k16 - 1 and -k32 - 1, as the negative side reaches one further: -32768
// to 32767.
constexpr std::int64_t k16 = 32767, k32 = 2147483647, kU32 = 4294967295;

// A value's place here is its place in the file. Moving one would load existing recordings into
// the wrong fields, and adding or removing one makes RestoreStartState refuse them by their count.
std::vector<Field> fields() {
    std::vector<Field> f = {
        number(&Game::ReplaySeed, 0, 1),
        {[](const Game& g) { return static_cast<std::int64_t>(g.rng.state); },
         [](Game& g, std::int64_t v) { g.rng.state = static_cast<std::uint64_t>(v); }, INT64_MIN,
         INT64_MAX},
        {[](const Game& g) {
             // The four bytes are copied as they stand, with no conversion, so the value comes
             // back bit for bit.
             std::uint32_t bits = 0;
             std::memcpy(&bits, &g.rng.last, sizeof bits);
             return std::int64_t{bits};
         },
         [](Game& g, std::int64_t v) {
             auto bits = static_cast<std::uint32_t>(v);
             std::memcpy(&g.rng.last, &bits, sizeof bits);
         },
         0, kU32},
        number(&Game::WaitMs, -k16 - 1, k16),
        check(MenuId::mnuOpSe),
        check(MenuId::mnuOpSpeNo),
        check(MenuId::mnuUseJoy),
        {[](const Game& g) {
             const MenuItem* item = FindMenuItem(g.form.menu, MenuId::mnuUseJoy);
             return std::int64_t{item && item->enabled};
         },
         [](Game& g, std::int64_t v) {
             // With no such menu item the value is dropped; the getter reports 0 in that case.
             if (MenuItem* item = FindMenuItem(g.form.menu, MenuId::mnuUseJoy))
                 item->enabled = v != 0;
         },
         0, 1},
        number(&Game::HiScore, -k32 - 1, k32),
        number(&Game::EnemyFireOdds, -k16 - 1, k16),
        number(&Game::LastFrameTime, 0, kU32),
        number(&Game::FrameCount, 0, kU32),
        number(&Game::RateTime, 0, kU32),
        number(&Game::UpHeld, 0, 1),
        number(&Game::DownHeld, 0, 1),
        number(&Game::LeftHeld, 0, 1),
        number(&Game::RightHeld, 0, 1),
        number(&Game::FireHeld, 0, 1),
        number(&Game::FireCooldown, -k16 - 1, k16),
        number(&Game::PlayerFrame, 0, 1),
        number(&Game::FlashOn, 0, 1),
        number(&Game::FlashCount, -k16 - 1, k16),
        number(&Game::JoyId, 0, 1),
        number(&Game::JoyCenterX, -k32 - 1, k32),
        number(&Game::JoyCenterY, -k32 - 1, k32),
        number(&Game::JoyLost, 0, 1),
        {[](const Game& g) { return std::int64_t{g.form.menu.altDown}; },
         [](Game& g, std::int64_t v) { g.form.menu.altDown = v != 0; }, 0, 1},
    };
    return f;
}

template <class Table, class Rec>
void tableFields(std::vector<Field>& f, Table Game::*table,
                 std::initializer_list<std::int16_t Rec::*> members, std::size_t size) {
    // Slot by slot, then member by member: with the five shot members, x of slot 1 is entry 5 of
    // its table's part. The lambdas copy i, m and table, since they outlive this call.
    for (std::size_t i = 0; i < size; ++i)
        for (std::int16_t Rec::*m : members)
            f.push_back(
                {[=](const Game& g) { return std::int64_t{(g.*table)[i].*m}; },
                 [=](Game& g, std::int64_t v) { (g.*table)[i].*m = static_cast<std::int16_t>(v); },
                 -k16 - 1, k16});
}

const std::vector<Field>& allFields() {
    // Built on the first call and then shared: the entries hold member pointers, not a game, so
    // one list serves any Game.
    static const std::vector<Field> all = [] {
        std::vector<Field> f = fields();
        // The tables' free slots keep what their last object left, which a new one partly reuses.
        const auto shot = {&ShotRec::x, &ShotRec::y, &ShotRec::dx, &ShotRec::dy, &ShotRec::n};
        // Neither list names the slot's state, so restoring leaves it as g has it.
        const auto craft = {&CraftRec::x,  &CraftRec::y,  &CraftRec::dx,
                            &CraftRec::dy, &CraftRec::hp, &CraftRec::frame};
        tableFields(f, &Game::Shots, shot, std::tuple_size_v<decltype(Game::Shots)>);
        tableFields(f, &Game::EnemyShots, shot, std::tuple_size_v<decltype(Game::EnemyShots)>);
        tableFields(f, &Game::Scouts, craft, std::tuple_size_v<decltype(Game::Scouts)>);
        tableFields(f, &Game::Raiders, craft, std::tuple_size_v<decltype(Game::Raiders)>);
        return f;
    }();
    return all;
}

// Takes eight bytes of each value, low byte first, so the result depends neither on the machine's
// byte order nor on the width of the member it came from.
std::uint64_t mix(std::uint64_t h, std::int64_t v) {
    for (int i = 0; i < 8; ++i)
        h = (h ^ ((static_cast<std::uint64_t>(v) >> (8 * i)) & 255)) * 1099511628211u;
    return h;
}

} // namespace

std::vector<std::int64_t> StartState(const Game& g, const PumpState& pump) {
    std::vector<std::int64_t> out;
    for (const Field& f : allFields()) out.push_back(f.get(g));
    // The pump's timer phase and whether its next pump waits, which the game's state leaves out.
    out.push_back(pump.TimerLast);
    out.push_back(pump.FrameNotDue);
    return out;
}

std::string RestoreStartState(Game& g, PumpState& pump, std::span<const std::int64_t> state) {
    // Must come first: on a shorter list size() - 2 would wrap, and back() needs at least one
    // value.
    if (state.size() < 2) return "its start state is too short";
    const std::int64_t timer = state[state.size() - 2], notDue = state.back();
    if (timer < 0 || timer > kU32 || notDue < 0 || notDue > 1)
        return "its start state holds a timer out of range";
    state = state.first(state.size() - 2);
    const std::vector<Field>& all = allFields();
    if (state.size() != all.size())
        return "its start state has " + std::to_string(state.size()) + " values, not " +
               std::to_string(all.size());
    // Everything is checked before the first set, so a refusal leaves g and pump untouched. Both
    // bounds are allowed values.
    for (std::size_t i = 0; i < all.size(); ++i)
        if (state[i] < all[i].lo || state[i] > all[i].hi)
            return "value " + std::to_string(i) + " of its start state is out of range";
    for (std::size_t i = 0; i < all.size(); ++i) all[i].set(g, state[i]);
    pump.TimerLast = static_cast<std::uint32_t>(timer);
    pump.FrameNotDue = notDue != 0;
    return {};
}

// The order and choice of values decide the number, so changing either makes new hashes differ
// from those in existing recordings. Free slots are mixed in too, so what they hold at the start
// matters as well.
std::uint64_t StateHash(const Game& g) {
    std::uint64_t h = 1469598103934665603u;
    for (const ShotRec& s : g.Shots)
        for (std::int64_t v : {s.x, s.y, s.dx, s.dy, s.n, std::int16_t{s.state}}) h = mix(h, v);
    for (const ShotRec& s : g.EnemyShots)
        for (std::int64_t v : {s.x, s.y, s.dx, s.dy, s.n, std::int16_t{s.state}}) h = mix(h, v);
    for (const auto* table : {&g.Scouts, &g.Raiders})
        for (const CraftRec& c : *table)
            for (std::int64_t v : {c.x, c.y, c.dx, c.dy, c.hp, c.frame, std::int16_t{c.state}})
                h = mix(h, v);
    for (std::int64_t v :
         {std::int64_t{g.Score},       std::int64_t{g.HiScore},      std::int64_t{g.Life},
          std::int64_t{g.Power},       std::int64_t{g.PlayerX},      std::int64_t{g.PlayerY},
          std::int64_t{g.PlayerFrame}, std::int64_t{g.ScrollY},      std::int64_t{g.RowY},
          std::int64_t{g.MapRow},      std::int64_t{g.FireCooldown}, std::int64_t{g.GameMode},
          std::int64_t{g.FlashOn},     std::int64_t{g.FlashCount},   std::int64_t{g.WaitMs},
          std::int64_t{g.UpHeld},      std::int64_t{g.DownHeld},     std::int64_t{g.LeftHeld},
          std::int64_t{g.RightHeld},   std::int64_t{g.FireHeld}})
        h = mix(h, v);
    // A random draw too many or too few shows here even while all the other values still agree.
    return mix(h, static_cast<std::int64_t>(g.rng.state));
}

} // namespace varo
