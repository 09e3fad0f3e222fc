// Start-up's choice of the credential store.
#pragma once

#include "common/result.h"

namespace tessaloom::session_store {

// Connects to the Secret Service on the store's own thread and returns at
// once, so a service that doesn't answer never holds start-up. The token
// commands post behind it and so wait for its answer. On failure, when the
// attempt ends, logs "credential store unavailable: {e}" and carries on.
// Fails only when the store's thread can't be started.
Status select_credential_store();

}  // namespace tessaloom::session_store
