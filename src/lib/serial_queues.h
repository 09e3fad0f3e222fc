// Work that must keep its order: pieces queued under one key run one at a
// time, in the order they were queued, while pieces under other keys run
// side by side on the same pool.
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <utility>

namespace asio {
class thread_pool;
}

namespace tessaloom {

class SerialQueues {
 public:
  using Key = std::pair<const void*, std::string>;

  // Runs `work` on `pool` after everything queued under `key` before it.
  void post(asio::thread_pool& pool, Key key, std::function<void()> work);

 private:
  void drain(const Key& key);

  std::mutex mutex_;
  // A key is here while its work runs or waits; its queue holds what waits.
  std::map<Key, std::deque<std::function<void()>>> waiting_;
};

}  // namespace tessaloom
