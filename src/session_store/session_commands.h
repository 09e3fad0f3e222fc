// The session's commands: the kept token and the browser sign-in.
#pragma once

#include "session_store/token_store.h"

namespace tessaloom {

class CommandTable;

// `session_token_load`, `session_token_save` and `session_token_clear`
// over `store`.
void add_session_token_commands(CommandTable& table, session_store::TokenStore store);

// The program's five session commands: the token commands over the session
// credential and the browser sign-in's two.
void add_session_commands(CommandTable& table);

}  // namespace tessaloom
