#include <gtest/gtest.h>

#include "game/mod.h"

namespace tessaloom {
namespace {

TEST(GameAddresses, NameTheStorePageOnTheBuildsHostAndSteamsStartAddress) {
  EXPECT_EQ(store_page_url(), std::string("https://") + TESSALOOM_STORE_HOST + "/app/731950/Gloamreach/");
  EXPECT_EQ(steam_start_url(), "steam://rungameid/731950");
}

}  // namespace
}  // namespace tessaloom
