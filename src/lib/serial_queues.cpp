/*
 * Keeps one drain on the pool for a busy key: `post` starts it when it adds the key to `waiting_`,
 * and `drain` takes pieces from the front until none is left, then removes the key.
 */
#include "lib/serial_queues.h"

#include <asio/post.hpp>
#include <asio/thread_pool.hpp>

namespace tessaloom {

void SerialQueues::post(asio::thread_pool& pool, Key key, std::function<void()> work) {
  {
    std::lock_guard lock(mutex_);
    auto [it, fresh] = waiting_.try_emplace(key);
    it->second.push_back(std::move(work));
    // A key already here has a drain running, which takes this piece too.
    if (!fresh) return;
  }
  // The task holds `this`, so the queues must outlive the work on the pool.
  asio::post(pool, [this, key = std::move(key)] { drain(key); });
}

void SerialQueues::drain(const Key& key) {
  for (;;) {
    std::function<void()> work;
    {
      std::lock_guard lock(mutex_);
      auto it = waiting_.find(key);
      if (it->second.empty()) {
        // Erased under the same lock as the check for emptiness, so a concurrent `post` either
        // adds to a running drain or starts a new one.
        waiting_.erase(it);
        return;
      }
      work = std::move(it->second.front());
      it->second.pop_front();
    }
    // Runs without the lock, so the work may itself call `post`.
    work();
  }
}

}  // namespace tessaloom
