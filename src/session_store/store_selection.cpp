/*
 * Posts the choice of credential store to the process's queue, so only a failure to start that
 * queue's thread reaches the caller, while a failed choice is just logged.
 */
#include "session_store/store_selection.h"

#include <fmt/format.h>

#include <system_error>

#include "logs/log.h"
#include "session_store/credential_store.h"
#include "session_store/store_queue.h"

namespace tessaloom::session_store {

Status select_credential_store() {
  try {
    process_store_queue().post([] {
      if (auto chosen = use_os_credential_store(); !chosen) {
        logs::error("tessaloom_lib", fmt::format("credential store unavailable: {}", chosen.error().text));
      }
    });
  } catch (const std::system_error&) {
    return error("failed to spawn thread");
  }
  return {};
}

}  // namespace tessaloom::session_store
