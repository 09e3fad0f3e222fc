// The session's commands: the kept token and the browser sign-in.
#pragma once

#include "session_store/token_store.h"

namespace tessaloom {

class CommandTable;

// `session_token_load`, `session_token_save` and `session_token_clear`
// over `store`. Each posts its store call to the store's queue and answers
// when the call ends, in the order the calls came; one that waits longer
// than the store's bound answers "the keyring didn't answer".
void add_session_token_commands(CommandTable& table, session_store::TokenStore store);

// The program's five session commands: the token commands over the session
// credential and the browser sign-in's two.
void add_session_commands(CommandTable& table);

}  // namespace tessaloom
