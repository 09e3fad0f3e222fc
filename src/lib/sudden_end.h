// The app's end when its process must go without the event loop returning
// (its display gone): the same end the loop's return runs, given a bound,
// since what it waits for (a save under way) may itself wait on something
// that never comes.
#pragma once

#include <chrono>
#include <functional>

namespace tessaloom {

// How long a sudden end waits before the process goes anyway: a save under
// way may first wait out SQLite's busy timeout (levels::kBusyTimeoutMs).
inline constexpr std::chrono::milliseconds kSuddenEndPatience{10'000};

// Runs `end` on a thread of its own and waits at most `patience` for it;
// answers whether it finished. One that hasn't goes on, detached: the
// caller ends the process under it.
bool end_within(std::function<void()> end, std::chrono::milliseconds patience);

}  // namespace tessaloom
