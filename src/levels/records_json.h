// The JSON forms in which the level commands answer the database's records,
// with their fixed key orders, and the reader of a save's history change.
#pragma once

#include <optional>

#include "common/json.h"
#include "common/result.h"
#include "levels/content.h"
#include "levels/database.h"

namespace tessaloom::levels {

// The level in its stored JSON form, as a value.
Json level_content_json(const LevelContent& content);

// {id, content, createdAt, updatedAt} as compact JSON text, the content as
// the writer writes it (the record's own text when it carries one).
std::string level_record_json_text(const LevelRecord& record);
// {id, name, columns, rows, createdAt, updatedAt, slot, screenshot, screenshotKey}; absent ones null.
Json level_summary_json(const LevelSummary& summary);
// {steps: [{step, state}], cursor}, or null.
Json level_history_json(const std::optional<LevelHistory>& history);

// An object with exactly the keys `write`, `first`, `last` and `cursor`; each
// entry of `write` an object with exactly `step` and `state`. Numbers must be
// whole and fit a signed 64-bit integer. Errors read like the JSON reader's.
Result<HistoryChanges> history_changes_from_json(const Json& value);

}  // namespace tessaloom::levels
