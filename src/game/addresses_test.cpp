/*
 * Pins both addresses: the store page to the build setting, Steam's to a literal.
 */
#include <gtest/gtest.h>

#include "game/mod.h"

namespace tessaloom {
namespace {

TEST(GameAddresses, NameTheBuildsStorePageAndSteamsStartAddress) {
  EXPECT_EQ(store_page_url(), TESSALOOM_STORE_PAGE_URL);
  EXPECT_EQ(steam_start_url(), "steam://rungameid/731950");
}

}  // namespace
}  // namespace tessaloom
