#pragma once

#include <csignal>

namespace varo {

// SDL turns SIGINT and SIGTERM into a quit event, which the game answers through its exit path.
// SIGHUP (the terminal that started the game closed) deserves the same, so while this lives it
// is passed on as SIGTERM. A hang-up that was ignored when the game started (nohup) stays
// ignored.
class HangUpAsQuit {
  public:
    HangUpAsQuit();
    ~HangUpAsQuit();
    HangUpAsQuit(const HangUpAsQuit&) = delete;
    HangUpAsQuit& operator=(const HangUpAsQuit&) = delete;

  private:
    struct sigaction previous_ {};
    bool installed_ = false;
};

} // namespace varo
