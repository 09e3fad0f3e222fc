// Whether the game runs, waiting for it to start, and closing it. Plain
// blocking functions for worker threads: they sleep between their checks and
// never log.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "common/result.h"
#include "platform/clock.h"
#include "platform/processes.h"

namespace tessaloom::platform {

// When the process list can't be read, nobody can say whether the game runs;
// callers that would change the game's files refuse with these words.
inline constexpr std::string_view kProcessesUnlisted = "the game's processes can't be listed";
inline constexpr std::string_view kGameDidNotClose = "the game didn't close";

inline constexpr std::chrono::milliseconds kWaitPoll{750};
inline constexpr std::chrono::milliseconds kClosePoll{500};
inline constexpr std::chrono::milliseconds kKillCheckGap{250};
inline constexpr int kKillChecks = 20;

enum class GameRunning { yes, no, unknown };

// Whether a process of the game exists; unknown only when the process list
// can't be read.
GameRunning game_is_running(Processes& processes);
GameRunning game_is_running();

// True as soon as the game's process is seen, false once `timeout` has passed
// first. A process list that can't be read shows no game, so the wait goes on
// through it. The first check is immediate; a zero timeout answers false
// without one.
bool wait_for_game(Clock::duration timeout, Processes& processes, Clock& clock);
bool wait_for_game(Clock::duration timeout);

// Asks the game to close and waits up to `timeout`, polling every 500 ms;
// then ends it by force and checks 20 times, 250 ms apart. Succeeds once no
// process of the game is left; fails with "the game didn't close", or at once
// with "the game's processes can't be listed" when there is no list to start
// from. A list that can't be read later counts as the game still running.
//
// The request is WM_DELETE_WINDOW to the game's windows on X display
// `display`, the message its close button sends: a Windows program under the
// compatibility layer has no SIGTERM handler, so SIGTERM would end it at once
// as if forced. With no display, or no window of the game on it, the request
// is SIGTERM.
Status close_game(Clock::duration timeout, Processes& processes, Clock& clock,
                  const std::optional<std::string>& display = std::nullopt);
// The same on the whole machine, on the display $DISPLAY names.
Status close_game(Clock::duration timeout);

// The X display $DISPLAY names; none when it is unset or empty.
std::optional<std::string> environment_display();

}  // namespace tessaloom::platform
