/*
 * Pins the text form of value kinds, the lookup between number kinds and their schema texts, and
 * equality of nested array kinds.
 */
#include "game/schema/entity_schema.h"

#include <gtest/gtest.h>

namespace tessaloom::game {
namespace {

TEST(ValueKindText, NamesEachVariantWithItsFields) {
  const std::vector<std::pair<ValueKind, std::string>> cases = {
      {num_kind(NumberKind::F32), "Num(F32)"},
      {num_kind(NumberKind::I64), "Num(I64)"},
      {bool_kind(), "Bool"},
      {str_kind(), "Str"},
      {enum_kind(NumberKind::U32, "Door_State"), "Enum(U32, \"Door_State\")"},
      {floats_kind(3), "Floats(3)"},
      {raw_kind(16), "Raw(16)"},
      {array_kind(num_kind(NumberKind::U8)), "Array(Num(U8))"},
      {array_kind(array_kind(floats_kind(2))), "Array(Array(Floats(2)))"},
  };
  for (const auto& [kind, text] : cases) EXPECT_EQ(value_kind_text(kind), text);
}

TEST(NumberKindFromText, MapsExactlyTheTenSchemaTexts) {
  // The order matters: each text's index must equal its kind's enumerator value, so "f32" is 0 and
  // "s64" is 9.
  const char* texts[] = {"f32", "f64", "u8", "s8", "u16", "s16", "u32", "s32", "u64", "s64"};
  for (int i = 0; i < 10; ++i) {
    const auto kind = number_kind_from_text(texts[i]);
    ASSERT_TRUE(kind) << texts[i];
    EXPECT_EQ(static_cast<int>(*kind), i);
    EXPECT_EQ(number_kind_schema_text(*kind), texts[i]);
  }
  // Lookup is exact about case and spacing, so "U8" and "u8 " fail, as do near misses like "u24".
  for (const char* other : {"i8", "U8", "u24", "", "f16", "u8 "}) {
    EXPECT_FALSE(number_kind_from_text(other)) << other;
  }
}

TEST(ValueKind, ArraysCompareByTheirElements) {
  EXPECT_EQ(array_kind(floats_kind(3)), array_kind(floats_kind(3)));
  EXPECT_NE(array_kind(floats_kind(3)), array_kind(floats_kind(4)));
  // The array wrapper counts: an array of Raw(3) isn't itself Raw(3).
  EXPECT_NE(array_kind(raw_kind(3)), raw_kind(3));
}

}  // namespace
}  // namespace tessaloom::game
