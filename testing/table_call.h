// Sends one call through a table of the test's own making (commands built
// with test settings) and waits for its answer.
#pragma once

#include <optional>
#include <string>

#include "lib/command_table.h"
#include "testing/fake_app.h"

namespace tessaloom::testing {

// None means the name isn't in `table`.
std::optional<Result<Answer>> call_on_table(const CommandTable& table, FakeApp& app, std::string name,
                                            const Json& args, std::string label = "main");
// The same with a raw-bytes body.
std::optional<Result<Answer>> call_on_table_bytes(const CommandTable& table, FakeApp& app, std::string name,
                                                  Bytes body, std::string label = "main");

}  // namespace tessaloom::testing
