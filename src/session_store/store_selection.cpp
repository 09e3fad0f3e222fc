#include "session_store/store_selection.h"

#include <fmt/format.h>

#include "logs/log.h"
#include "session_store/credential_store.h"

namespace tessaloom::session_store {

void select_credential_store(StoreQueue& queue) {
  queue.post([] {
    if (auto chosen = use_os_credential_store(); !chosen) {
      logs::error("tessaloom_lib", fmt::format("credential store unavailable: {}", chosen.error().text));
    }
  });
}

}  // namespace tessaloom::session_store
