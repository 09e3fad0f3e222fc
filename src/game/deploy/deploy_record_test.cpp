/*
 * Holds the record to its exact text, then to reading back what it wrote, to refusing bad text,
 * and to writing through a temporary file. full_state supplies the shared sample, and comparing
 * whole State values stands in for checking member by member. The last test needs real files, so
 * it works in a scratch folder through a FaultyFiles that counts calls and fails on demand.
 */
#include "game/deploy/deploy_record.h"

#include <gtest/gtest.h>

#include <fstream>

#include "testing/faulty_files.h"
#include "testing/scratch_folder.h"

namespace tessaloom::game::deploy {
namespace {

namespace fs = std::filesystem;
using testing::FileOp;

void write_file(const fs::path& path, std::string_view text) {
  std::ofstream(path, std::ios::binary) << text;
}

// 2^64 + 12345 = 18446744073709563961, too large for a 64-bit JSON integer, so reading it back
// needs the digit loop of read_u128.
const u128 kAbove64 = (static_cast<u128>(1) << 64) + 12345;

// One backup has a live fingerprint and the other has none, so both forms of `live` get written.
// The map sorts its keys, which fixes the backup that comes first in the text.
State full_state() {
  State state;
  state.backups["00aa11bb22cc33dd"] = Backup{std::string(64, 'a'), Fingerprint{1048576, kAbove64}};
  state.backups["ffee00aa11bb22cc"] = Backup{std::string(64, 'b'), std::nullopt};
  state.applied = Applied{"00aa11bb22cc33dd",
                          {"vqz_one_00000000", "vqz_two_11111111"},
                          std::string(64, 'c'),
                          std::string(64, 'd'),
                          std::string(64, 'e'),
                          Fingerprint{77, 1700000000123456789u},
                          {"data-common/vqz_one_00000000.all_lightmap_data"}};
  return state;
}

TEST(DeployRecord, WritesTheFileFormByteForByte) {
  EXPECT_EQ(serialize_deploy_state(State{}),
            "{\n  \"format\": 1,\n  \"backups\": {},\n  \"applied\": null\n}\n");

  const std::string a64(64, 'a'), b64(64, 'b'), c64(64, 'c'), d64(64, 'd'), e64(64, 'e');
  const std::string expected =
      "{\n"
      "  \"format\": 1,\n"
      "  \"backups\": {\n"
      "    \"00aa11bb22cc33dd\": {\n"
      "      \"sha256\": \"" + a64 + "\",\n"
      "      \"live\": {\n"
      "        \"size\": 1048576,\n"
      "        \"modified_ns\": 18446744073709563961\n"
      "      }\n"
      "    },\n"
      "    \"ffee00aa11bb22cc\": {\n"
      "      \"sha256\": \"" + b64 + "\",\n"
      "      \"live\": null\n"
      "    }\n"
      "  },\n"
      "  \"applied\": {\n"
      "    \"build\": \"00aa11bb22cc33dd\",\n"
      "    \"levels\": [\n"
      "      \"vqz_one_00000000\",\n"
      "      \"vqz_two_11111111\"\n"
      "    ],\n"
      "    \"digest\": \"" + c64 + "\",\n"
      "    \"package_sha256\": \"" + d64 + "\",\n"
      "    \"replaces\": \"" + e64 + "\",\n"
      "    \"package\": {\n"
      "      \"size\": 77,\n"
      "      \"modified_ns\": 1700000000123456789\n"
      "    },\n"
      "    \"added_files\": [\n"
      "      \"data-common/vqz_one_00000000.all_lightmap_data\"\n"
      "    ]\n"
      "  }\n"
      "}\n";
  EXPECT_EQ(serialize_deploy_state(full_state()), expected);
  // The reader gets the handwritten text and not the writer's output, so a mistake the two share
  // can't cancel out.
  EXPECT_EQ(parse_deploy_state(expected), full_state());
}

TEST(DeployRecord, ReadsBackEveryValueExactly) {
  State state = full_state();
  // The largest value sits right at the overflow limit of read_u128; one more, 2^128, is among the
  // edge cases below and must be refused.
  state.backups["00aa11bb22cc33dd"].live->modified_ns = ~static_cast<u128>(0);
  EXPECT_EQ(parse_deploy_state(serialize_deploy_state(state)), state);
  EXPECT_EQ(u128_decimal(~static_cast<u128>(0)), "340282366920938463463374607431768211455");
}

TEST(DeployRecord, ReaderEdgeCases) {
  const std::string sha(64, 'a');
  // No `live` here, and no `replaces` or `package` below: the last case relies on their being
  // absent.
  const std::string backup = "\"k\":{\"sha256\":\"" + sha + "\"}";
  const std::string applied_core =
      "\"build\":\"k\",\"levels\":[],\"digest\":\"d\",\"package_sha256\":\"\",\"added_files\":[]";
  struct Case {
    const char* what;
    std::string text;
    bool is_empty_record;
  };
  const Case cases[] = {
      {"not JSON", "{", true},
      {"not an object", "[]", true},
      // Each holds a record that would read whole under format 1, so only the
      // format itself makes it no record.
      {"format 2", "{\"format\":2,\"backups\":{" + backup + "}}", true},
      {"format as text", "{\"format\":\"1\",\"backups\":{" + backup + "}}", true},
      {"no format", "{\"backups\":{" + backup + "}}", true},
      {"no backups member", "{\"format\":1,\"applied\":{" + applied_core + "}}", true},
      {"a backup without its hash", "{\"format\":1,\"backups\":{\"k\":{\"live\":null}}}", true},
      {"applied lacking its digest",
       "{\"format\":1,\"backups\":{},\"applied\":{\"build\":\"k\",\"levels\":[],"
       "\"package_sha256\":\"\",\"added_files\":[]}}",
       true},
      {"a negative modified_ns",
       "{\"format\":1,\"backups\":{\"k\":{\"sha256\":\"x\",\"live\":{\"size\":1,\"modified_ns\":-1}}}}", true},
      {"a fractional modified_ns",
       "{\"format\":1,\"backups\":{\"k\":{\"sha256\":\"x\",\"live\":{\"size\":1,\"modified_ns\":1.5}}}}", true},
      {"modified_ns beyond 128 bits",
       "{\"format\":1,\"backups\":{\"k\":{\"sha256\":\"x\",\"live\":{\"size\":1,"
       "\"modified_ns\":340282366920938463463374607431768211456}}}}",
       true},
      {"a repeated member", "{\"format\":1,\"backups\":{},\"backups\":{}}", true},
      {"missing live, replaces, package and applied; an unknown member",
       "{\"format\":1,\"backups\":{" + backup + "},\"extra\":[1],\"applied\":{" + applied_core + "}}", false},
  };
  for (const auto& c : cases) {
    const State state = parse_deploy_state(c.text);
    // Comparing with State{} works because the accepted case holds a backup and an applied; an
    // accepted but empty record would look refused.
    EXPECT_EQ(state == State{}, c.is_empty_record) << c.what;
  }
  // Takes the last row of the table by position, so the lenient case must stay last.
  const State lenient = parse_deploy_state(cases[std::size(cases) - 1].text);
  // ASSERT, since the lines below dereference `applied`.
  ASSERT_TRUE(lenient.applied) << "optional members read as none";
  // The outer parentheses keep the macro from splitting the braces at their comma.
  EXPECT_EQ(lenient.backups.at("k"), (Backup{sha, std::nullopt}));
  EXPECT_FALSE(lenient.applied->replaces);
  EXPECT_FALSE(lenient.applied->package);
}

TEST(DeployRecord, WritesThroughATemporaryFileAndReadsTheFileBack) {
  testing::ScratchFolder scratch;
  const fs::path data = scratch / "data/game";
  testing::FaultyFiles files;

  EXPECT_EQ(read_deploy_state(files, data), State{}) << "no file";
  ASSERT_TRUE(write_deploy_state(files, data, full_state()));
  EXPECT_EQ(read_deploy_state(files, data), full_state());
  // The final name alone is left, which shows that deploy.tmp was renamed and not copied.
  EXPECT_EQ(testing::names_in(data), std::set<std::string>{"deploy.json"});
  EXPECT_EQ(files.calls(FileOp::flush, "deploy.tmp"), 1);
  EXPECT_EQ(files.calls(FileOp::flush_folder, "data/game"), 1);

  // A failed write leaves the previous record in place.
  files.fail(FileOp::rename, "deploy.json", EIO);
  // Writes a different record from the one on disk, so a replaced file would show in the read
  // below.
  const auto failed = write_deploy_state(files, data, State{});
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().text, "Input/output error");
  EXPECT_EQ(read_deploy_state(files, data), full_state());

  files.clear();
  files.fail(FileOp::create_folders, "data/game", EACCES);
  // Creating the folder is the first step of a write, so its error is the one returned.
  EXPECT_EQ(write_deploy_state(files, data, State{}).error().text, "Permission denied");

  // Goes straight to disk, to put a format there that full_state doesn't have.
  write_file(data / "deploy.json", "{\"format\":2}");
  EXPECT_EQ(read_deploy_state(files, data), State{});
}

}  // namespace
}  // namespace tessaloom::game::deploy
