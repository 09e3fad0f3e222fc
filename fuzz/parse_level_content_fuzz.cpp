// Level text from anywhere: the storage reader must answer a level or an
// error, never crash, hang or leak; what it accepts must write and read back
// to the same bytes; the parsed-value road and the format-1 road must hold up
// on the same input.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "common/json.h"
#include "levels/block_views.h"
#include "levels/content_read.h"
#include "levels/content_write.h"
#include "levels/format_v1.h"
#include "levels/parse_level_content.h"
#include "levels/validation.h"

namespace {

using namespace tessaloom;
using namespace tessaloom::levels;

void check(bool ok) {
  if (!ok) std::abort();
}

void exercise(std::string_view text) {
  auto content = parse_level_content(text);
  if (content) {
    const std::string written = serialize_level_content(*content);
    auto again = parse_level_content(written);
    check(again.ok());
    check(serialize_level_content(*again) == written);
    auto valid = validate_level_content(*content);
    check(valid.ok() && *valid == *content);
    (void)exposed_tops(*content);
    (void)wall_runs(*content);
  }
  if (auto v1 = read_level_content_v1(text)) {
    if (auto up = upgrade_level_content(std::move(*v1))) (void)validate_level_content(std::move(*up));
  }
  if (auto value = parse_json_strict(text)) {
    if (auto visited = visit_level_content(*value)) {
      // Unvalidated content: the views and the writer must still cope.
      (void)level_cells_by_row(*visited);
      (void)serialize_level_content(*visited);
      (void)validate_level_content(std::move(*visited));
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  exercise(input);
  // The same bytes as the rest of a level whose head is given, so that the
  // fuzzer reaches the slabs, objects and screenshot without first having to
  // find every required key.
  static constexpr std::string_view kHead =
      R"({"format":2,"id":"0191e5a2-7c3b-7d40-8e21-5f6a7b8c9d0e","name":"n","size":{"columns":3,"rows":2},)"
      R"("empty":"water",)";
  std::string spliced(kHead);
  spliced += input;
  exercise(spliced);
  return 0;
}
