// Start-up's choice of the credential store.
#pragma once

#include "session_store/store_queue.h"

namespace tessaloom::session_store {

// Connects to the Secret Service on `queue`'s thread and returns at once, so
// a service that doesn't answer never holds start-up. The token commands
// post behind it and so wait for its answer. On failure, when the attempt
// ends, logs "credential store unavailable: {e}" and carries on.
void select_credential_store(StoreQueue& queue = process_store_queue());

}  // namespace tessaloom::session_store
