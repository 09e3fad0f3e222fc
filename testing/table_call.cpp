#include "testing/table_call.h"

#include <future>
#include <memory>

namespace tessaloom::testing {

std::optional<Result<Answer>> call_on_table(const CommandTable& table, FakeApp& app, std::string name,
                                            const Json& args, std::string label) {
  auto promise = std::make_shared<std::promise<Result<Answer>>>();
  auto answer = promise->get_future();
  const std::string text = args.dump();
  CommandRequest request{std::move(name), std::move(label), false, Bytes(text.begin(), text.end())};
  if (!dispatch_with(table, app, std::move(request), [promise](Result<Answer> r) { promise->set_value(std::move(r)); })) {
    return std::nullopt;
  }
  return answer.get();
}

}  // namespace tessaloom::testing
