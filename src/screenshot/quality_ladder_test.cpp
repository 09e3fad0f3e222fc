/*
 * Drives encode_within_limit with a fake encoder whose answers are set per quality, so no picture
 * is encoded. Each row checks two things: which qualities were asked for, in order, and the size
 * or error text that came back.
 */
#include "screenshot/quality_ladder.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "screenshot/limits.h"

namespace tessaloom::screenshot {
namespace {

// An encoder that answers so many bytes, or a failure, per quality, and
// remembers which qualities it was asked for.
struct FakeEncoder {
  std::map<int, Result<std::size_t>> answers;
  std::vector<int> asked;
  Result<Bytes> operator()(int quality) {
    asked.push_back(quality);
    // at() throws for a quality the row doesn't list, so a ladder that goes on too far can't pass
    // unnoticed: the first row lists only 80, and asking for 65 would throw.
    const auto& answer = answers.at(quality);
    if (!answer) return answer.error();
    return Bytes(*answer, 0x5A);
  }
};

TEST(QualityLadder, TakesTheFirstResultThatFitsAndStopsAtTheFirstFailure) {
  const struct {
    const char* name;
    std::map<int, Result<std::size_t>> answers;
    std::vector<int> asked;
    Result<std::size_t> result;
  } cases[] = {
      {"exactly the limit at 80", {{80, kLargestAvif}}, {80}, kLargestAvif},
      {"one byte over at 80 goes on", {{80, kLargestAvif + 1}, {65, 1000}}, {80, 65}, 1000},
      {"only 50 fits", {{80, 900000}, {65, 600000}, {50, 524288}}, {80, 65, 50}, 524288},
      {"nothing fits", {{80, 900000}, {65, 600000}, {50, kLargestAvif + 1}}, {80, 65, 50}, error(std::string(kTooBig))},
      {"a failure at 65 ends the ladder", {{80, 900000}, {65, error("aom: out of memory")}}, {80, 65},
       error("aom: out of memory")},
      {"a failure at 80 too", {{80, error("no encoder")}}, {80}, error("no encoder")},
  };
  for (const auto& c : cases) {
    FakeEncoder encoder{c.answers, {}};
    // std::function copies what it is given. Handing over the encoder itself would fill `asked` in
    // the copy and leave this one empty, hence the lambda that refers to it.
    auto result = encode_within_limit([&](int q) { return encoder(q); });
    EXPECT_EQ(encoder.asked, c.asked) << c.name;
    ASSERT_EQ(result.ok(), c.result.ok()) << c.name;
    if (result) {
      EXPECT_EQ(result->size(), *c.result) << c.name;
    } else {
      EXPECT_EQ(result.error().text, c.result.error().text) << c.name;
    }
  }
}

}  // namespace
}  // namespace tessaloom::screenshot
