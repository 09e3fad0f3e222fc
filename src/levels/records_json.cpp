/*
 * Turns level records into the JSON that commands answer with, and reads a save's history change
 * back from JSON. Answers are built as values, except a whole record, which is joined as text to
 * spare a large level the parsing. Reading goes through read_fields, which checks an object's keys
 * and hands each value to a callback by its index in a field list. The first error ends the
 * reading and is passed up unchanged.
 */
#include "levels/records_json.h"

#include <fmt/format.h>

#include <array>
#include <limits>

#include "common/json_text.h"
#include "lib/command_call.h"
#include "levels/content_write.h"

namespace tessaloom::levels {
namespace {

template <class T>
Json or_null(const std::optional<T>& value) {
  return value ? Json(*value) : Json(nullptr);
}

// Whole numbers come as signed or unsigned values, and an unsigned one also counts as an integer,
// so the two are told apart first. 9223372036854775807 is taken, 9223372036854775808 is refused as
// too large, and 2.0 is refused as a float.
Result<std::int64_t> read_i64(const Json& value) {
  if (value.is_number_integer() && !value.is_number_unsigned()) return value.get<std::int64_t>();
  if (value.is_number_unsigned()) {
    const auto n = value.get<std::uint64_t>();
    if (n > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
      return error(fmt::format("invalid value: integer `{}`, expected i64", n));
    }
    return static_cast<std::int64_t>(n);
  }
  return error(fmt::format("invalid type: {}, expected i64", describe_json_value(value)));
}

// Reads the members of `object` named in `fields`, refusing any other key
// and any missing one; `read` gets each field's index and value.
template <std::size_t N, class Read>
Status read_fields(const Json& object, std::string_view record, const std::array<std::string_view, N>& fields,
                   Read&& read) {
  if (!object.is_object()) {
    return error(fmt::format("invalid type: {}, expected struct {}", describe_json_value(object), record));
  }
  std::array<bool, N> seen{};
  for (const auto& [key, member] : object.items()) {
    // N stands for "not found", being one past the last valid index.
    std::size_t index = N;
    for (std::size_t i = 0; i < N; ++i) {
      if (fields[i] == key) index = i;
    }
    if (index == N) {
      std::string expected;
      for (std::size_t i = 0; i < N; ++i) expected += fmt::format("{}`{}`", i ? ", " : "", fields[i]);
      return error(fmt::format("unknown field `{}`, expected one of {}", key, expected));
    }
    seen[index] = true;
    if (auto done = read(index, member); !done) return done;
  }
  // Runs after the keys that are present, so an unknown key or a bad value is reported before a
  // missing field. Of several missing ones, the first in `fields` is named.
  for (std::size_t i = 0; i < N; ++i) {
    if (!seen[i]) return error(fmt::format("missing field `{}`", fields[i]));
  }
  return {};
}

Result<HistoryStep> history_step_from_json(const Json& value) {
  HistoryStep step;
  // The callback gets positions in this list, so reordering the names means changing the index
  // test below too.
  static constexpr std::array<std::string_view, 2> kFields = {"step", "state"};
  auto read = read_fields(value, "HistoryStep", kFields, [&](std::size_t field, const Json& member) -> Status {
    if (field == 1) {
      // The state is kept as it came, whatever its JSON type, null included.
      step.state = member;
      return {};
    }
    auto n = read_i64(member);
    if (!n) return n.error();
    step.step = *n;
    return {};
  });
  if (!read) return read.error();
  return step;
}

}  // namespace

Json level_content_json(const LevelContent& content) {
  // The writer's text is the one JSON form of a level; reading it back gives
  // the same keys in the same order.
  return Json::parse(serialize_level_content(content));
}

std::string level_record_json_text(const LevelRecord& record) {
  // The level's text is spliced in as written: a maximum level's text is
  // megabytes, which parsing into a value only to write it out again costs
  // tens of milliseconds on every save.
  const std::string written = record.content_text.empty() ? serialize_level_content(record.content) : std::string();
  // A reference, so a text the record carries isn't copied; `written` is a named variable so that
  // it outlives this use.
  const std::string& content = record.content_text.empty() ? written : record.content_text;
  std::string out;
  // The keys, braces and the id's quotes take 46 of the 96 extra bytes, and the rest leaves room
  // for the two times.
  out.reserve(content.size() + record.id.size() + 96);
  out += R"({"id":)";
  // The id goes through the JSON writer to be quoted and escaped, unlike the content, which must
  // already be valid JSON.
  out += dump_json(Json(record.id));
  out += R"(,"content":)";
  out += content;
  out += R"(,"createdAt":)";
  out += dump_json(Json(record.created_at));
  out += R"(,"updatedAt":)";
  out += dump_json(Json(record.updated_at));
  out += '}';
  return out;
}

Json level_summary_json(const LevelSummary& summary) {
  Json out = Json::object();
  out["id"] = summary.id;
  out["name"] = summary.name;
  out["columns"] = summary.columns;
  out["rows"] = summary.rows;
  out["createdAt"] = summary.created_at;
  out["updatedAt"] = summary.updated_at;
  // The cast fixes the slot's JSON form as an unsigned number, which or_null would leave to the
  // slot's own type.
  out["slot"] = summary.slot ? Json(static_cast<unsigned>(*summary.slot)) : Json(nullptr);
  out["screenshot"] = or_null(summary.screenshot);
  out["screenshotKey"] = or_null(summary.screenshot_key);
  return out;
}

Json level_history_json(const std::optional<LevelHistory>& history) {
  // No history answers null, whereas a history without steps still answers an object with an empty
  // array and its cursor.
  if (!history) return nullptr;
  Json steps = Json::array();
  for (const auto& step : history->steps) {
    Json entry = Json::object();
    entry["step"] = step.step;
    entry["state"] = step.state;
    steps.push_back(std::move(entry));
  }
  Json out = Json::object();
  out["steps"] = std::move(steps);
  out["cursor"] = history->cursor;
  return out;
}

Result<HistoryChanges> history_changes_from_json(const Json& value) {
  HistoryChanges changes;
  static constexpr std::array<std::string_view, 4> kFields = {"write", "first", "last", "cursor"};
  auto read = read_fields(value, "HistoryChanges", kFields, [&](std::size_t field, const Json& member) -> Status {
    if (field == 0) {
      if (!member.is_array()) {
        return error(fmt::format("invalid type: {}, expected a sequence", describe_json_value(member)));
      }
      changes.write.reserve(member.size());
      for (const auto& entry : member) {
        // One bad entry fails the whole change, so a partly read list isn't returned.
        auto step = history_step_from_json(entry);
        if (!step) return step.error();
        changes.write.push_back(std::move(*step));
      }
      return {};
    }
    // The three numbers share this path: index 1 is `first`, 2 is `last`, and what remains, 3, is
    // `cursor`.
    auto n = read_i64(member);
    if (!n) return n.error();
    (field == 1 ? changes.first : field == 2 ? changes.last : changes.cursor) = *n;
    return {};
  });
  if (!read) return read.error();
  return changes;
}

}  // namespace tessaloom::levels
