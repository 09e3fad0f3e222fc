/*
 * Reads level JSON straight into the level records, driven by one table of fields per record
 * instead of a parse function per type. The parser, or walk for an already parsed value, calls
 * RecordReader with events; the reader keeps a stack of open containers, asks next_slot where the
 * coming value belongs, and assign checks and stores it there. Because destinations are untyped
 * pointers, the field tables, member and the casts in assign have to agree with one another. The
 * first failed check stores a message and returns false, which ends the reading, and the partly
 * filled record is dropped.
 */
#include "levels/content_read.h"

#include <fmt/format.h>

#include <array>
#include <cmath>
#include <iterator>
#include <limits>
#include <span>
#include <string>
#include <vector>

#include "common/json_text.h"
#include "levels/content_write.h"

namespace tessaloom::levels {
namespace {

// --- the declared shape of every record ------------------------------------

enum class Rec : std::uint8_t { Content, ContentV1, Size, Slab, Object, ObjectV1, Probe };

// What a member holds. Records and lists of records name their record in
// Field::rec.
enum class Val : std::uint8_t {
  // U32 takes integers written as such, while Fog and Camera also take a float with a whole value,
  // such as 30.0.
  U32, Fog, Camera, F64, Text, TrueOnly,
  // Floor, Color and Style are stored through std::optional, but Empty, Facing and Kind into plain
  // members, whatever Field::required says.
  Empty, Floor, Facing, Color, Kind, Style,
  Record, RecordList, TextList,
  Skip,
};

struct Field {
  std::string_view name;
  Val val;
  // Besides the check in end, this picks the destination type for Text and TextList: the plain
  // type when true, std::optional of it when false.
  bool required;
  Rec rec = Rec::Probe;  // only for Record and RecordList
};

// The position in this table is also the index into member, the bit in Frame::seen and the place
// of the value when the record is written as an array. Inserting or reordering a field therefore
// means changing member in the same way, and moves the positions in the array form.
constexpr std::array kContentFields = {
    Field{"format", Val::U32, true},
    Field{"id", Val::Text, true},
    Field{"name", Val::Text, true},
    Field{"size", Val::Record, true, Rec::Size},
    Field{"empty", Val::Empty, true},
    Field{"sun", Val::F64, false},
    Field{"fog", Val::Fog, false},
    Field{"camera", Val::Camera, false},
    Field{"fill", Val::Floor, false},
    Field{"blocks", Val::RecordList, true, Rec::Slab},
    Field{"objects", Val::RecordList, true, Rec::Object},
    Field{"screenshotAuto", Val::TrueOnly, false},
    Field{"screenshot", Val::Text, false},
};
// With 15 entries this is the longest table; key has room for 16 names, and the seen mask for 32
// bits.
constexpr std::array kContentV1Fields = {
    Field{"format", Val::U32, true},
    Field{"id", Val::Text, true},
    Field{"name", Val::Text, true},
    Field{"size", Val::Record, true, Rec::Size},
    Field{"empty", Val::Empty, true},
    Field{"style", Val::Style, false},
    Field{"sun", Val::F64, false},
    Field{"fog", Val::Fog, false},
    Field{"camera", Val::Camera, false},
    Field{"fill", Val::Floor, false},
    Field{"base", Val::TextList, true},
    Field{"floors", Val::TextList, false},
    Field{"walls", Val::TextList, false},
    Field{"objects", Val::RecordList, true, Rec::ObjectV1},
    Field{"screenshot", Val::Text, false},
};
constexpr std::array kSizeFields = {
    Field{"columns", Val::U32, true},
    Field{"rows", Val::U32, true},
};
constexpr std::array kSlabFields = {
    Field{"top", Val::U32, true},
    Field{"rows", Val::TextList, true},
};
constexpr std::array kObjectFields = {
    Field{"kind", Val::Kind, true},
    Field{"x", Val::U32, true},
    Field{"y", Val::U32, true},
    Field{"z", Val::U32, true},
    Field{"facing", Val::Facing, true},
    Field{"color", Val::Color, false},
};
constexpr std::array kObjectV1Fields = {
    Field{"kind", Val::Kind, true},
    Field{"x", Val::U32, true},
    Field{"y", Val::U32, true},
    Field{"facing", Val::Facing, true},
    Field{"color", Val::Color, false},
};
constexpr std::array kProbeFields = {
    Field{"format", Val::U32, true},
};

struct RecordShape {
  std::string_view name;
  std::span<const Field> fields;
  bool skips_unknown;  // the probe reads one key and passes over the rest
};

RecordShape shape_of(Rec rec) {
  switch (rec) {
    case Rec::Content: return {"LevelContent", kContentFields, false};
    case Rec::ContentV1: return {"LevelContentV1", kContentV1Fields, false};
    case Rec::Size: return {"Size", kSizeFields, false};
    case Rec::Slab: return {"Slab", kSlabFields, false};
    case Rec::Object: return {"LevelObject", kObjectFields, false};
    case Rec::ObjectV1: return {"LevelObjectV1", kObjectV1Fields, false};
    case Rec::Probe: return {"Format", kProbeFields, true};
  }
  return {"", {}, false};
}

struct FormatProbe {
  std::uint32_t format = 0;
};

// The pointer must come from an object of exactly this type, optional wrapper included, as nothing
// here can test it.
template <class T>
T& at(void* p) {
  return *static_cast<T*>(p);
}

// Where member `i` of a record lives; the order follows the field tables.
void* member(Rec rec, void* record, std::size_t i) {
  // The casts assume that record was created for this rec, and i must be below the number of
  // fields in its table. For an Object, i = 3 is "z" in kObjectFields and &o.z here.
  switch (rec) {
    case Rec::Content: {
      auto& c = at<LevelContent>(record);
      void* members[] = {&c.format, &c.id, &c.name, &c.size, &c.empty, &c.sun, &c.fog,
                         &c.camera, &c.fill, &c.blocks, &c.objects, &c.screenshot_auto, &c.screenshot};
      return members[i];
    }
    case Rec::ContentV1: {
      auto& c = at<LevelContentV1>(record);
      void* members[] = {&c.format, &c.id, &c.name, &c.size, &c.empty, &c.style, &c.sun, &c.fog,
                         &c.camera, &c.fill, &c.base, &c.floors, &c.walls, &c.objects, &c.screenshot};
      return members[i];
    }
    case Rec::Size: {
      auto& s = at<Size>(record);
      void* members[] = {&s.columns, &s.rows};
      return members[i];
    }
    case Rec::Slab: {
      auto& s = at<Slab>(record);
      void* members[] = {&s.top, &s.rows};
      return members[i];
    }
    case Rec::Object: {
      auto& o = at<LevelObject>(record);
      void* members[] = {&o.kind, &o.x, &o.y, &o.z, &o.facing, &o.color};
      return members[i];
    }
    case Rec::ObjectV1: {
      auto& o = at<LevelObjectV1>(record);
      void* members[] = {&o.kind, &o.x, &o.y, &o.facing, &o.color};
      return members[i];
    }
    case Rec::Probe:
      return &at<FormatProbe>(record).format;
  }
  return nullptr;
}

// Appends a new element to a list of records and answers where it lives.
void* append_record(Rec rec, void* list) {
  // Growing the vector may move earlier elements. No frame still points at them, because an
  // element's frame is popped before the next one is appended.
  switch (rec) {
    case Rec::Slab: return &at<std::vector<Slab>>(list).emplace_back();
    case Rec::Object: return &at<std::vector<LevelObject>>(list).emplace_back();
    case Rec::ObjectV1: return &at<std::vector<LevelObjectV1>>(list).emplace_back();
    default: return nullptr;  // no other record comes in lists
  }
}

// --- message pieces ---------------------------------------------------------

// Texts echoed into a message are cut and escaped: a message is one line.
std::string echo(std::string_view text) {
  constexpr std::size_t kMaxEcho = 64;
  bool cut = false;
  if (text.size() > kMaxEcho) {
    // The limit counts bytes, so the cut backs up to the start of a UTF-8 character: if a two-byte
    // character fills bytes 63 and 64, end goes from 64 to 63 and the whole character is left out.
    std::size_t end = kMaxEcho;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    text = text.substr(0, end);
    cut = true;
  }
  std::string quoted;
  write_json_string(quoted, text);
  // The mark goes in front of the closing quote, so the quotes stay the first and last characters,
  // which backticked relies on.
  if (cut) quoted.insert(quoted.size() - 1, "…");
  return quoted;
}

std::string name_list(std::span<const std::string_view> names) {
  std::string out;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i) out += ", ";
    out += '`';
    out += names[i];
    out += '`';
  }
  return out;
}

template <std::size_t N, class F>
std::string enum_names(F name_of) {
  std::array<std::string_view, N> names;
  for (std::size_t i = 0; i < N; ++i) names[i] = name_of(i);
  return name_list(names);
}

std::string variants_of(Val val) {
  switch (val) {
    case Val::Empty: return enum_names<kEmptyLookCount>([](std::size_t i) { return empty_look_name(EmptyLook(i)); });
    case Val::Floor: return enum_names<kFloorKindCount>([](std::size_t i) { return floor_kind_name(FloorKind(i)); });
    case Val::Facing: return enum_names<kFacingCount>([](std::size_t i) { return facing_name(Facing(i)); });
    case Val::Color:
      return enum_names<kObjectColorCount>([](std::size_t i) { return object_color_name(ObjectColor(i)); });
    case Val::Style: return enum_names<kLevelStyleCount>([](std::size_t i) { return level_style_name(LevelStyle(i)); });
    default: return {};
  }
}

std::string expected_of(Val val, Rec rec) {
  switch (val) {
    case Val::U32:
    case Val::Fog:
    case Val::Camera: return "u32";
    case Val::F64: return "f64";
    case Val::Text: return "a string";
    case Val::TrueOnly: return "a boolean";
    case Val::Empty:
    case Val::Floor:
    case Val::Facing:
    case Val::Color:
    case Val::Style: return "one of " + variants_of(val);
    case Val::Kind: return "an object kind";
    case Val::Record: return fmt::format("struct {}", shape_of(rec).name);
    case Val::RecordList:
    case Val::TextList: return "a sequence";
    case Val::Skip: return "any value";
  }
  return {};
}

constexpr std::string_view kNoKind = "data did not match any variant of untagged enum ObjectKind";
constexpr std::string_view kAutoOnlyTrue = "screenshotAuto is only ever true";
constexpr std::uint64_t kU32Max = std::numeric_limits<std::uint32_t>::max();

// One scalar as the parser saw it.
struct Scalar {
  enum class Type : std::uint8_t { Null, Bool, Unsigned, Negative, Float, String };
  Type type = Type::Null;
  bool boolean = false;
  std::uint64_t unsigned_value = 0;
  std::int64_t negative_value = 0;
  double float_value = 0;
  std::string_view lexeme;   // Float: the number as written
  std::string* text = nullptr;  // String: may be moved from

  std::string unexpected() const {
    switch (type) {
      case Type::Null: return "null";
      case Type::Bool: return fmt::format("boolean `{}`", boolean);
      case Type::Unsigned: return fmt::format("integer `{}`", unsigned_value);
      case Type::Negative: return fmt::format("integer `{}`", negative_value);
      case Type::Float: return fmt::format("floating point `{}`", lexeme);
      case Type::String: return "string " + echo(*text);
    }
    return {};
  }
};

// An integer written too large for 64 bits reaches us as a float; its
// lexical form still tells it from a fraction.
bool integer_lexeme(std::string_view lexeme) {
  // 18446744073709551616, one above the 64-bit maximum, counts as an integer, while 1e3 and 2.0 do
  // not.
  return lexeme.find_first_of(".eE") == std::string_view::npos;
}

// --- the reader ------------------------------------------------------------

// A SAX handler that fills the records as the parser goes, so every error is
// the first one in reading order and nothing but the records is built. The
// same handler reads an already parsed value through `walk` below.
class RecordReader {
 public:
  using number_integer_t = Json::number_integer_t;
  using number_unsigned_t = Json::number_unsigned_t;
  using number_float_t = Json::number_float_t;
  using string_t = Json::string_t;
  using binary_t = Json::binary_t;

  // `cursor`, when given, points at the parser's read position in `text`,
  // for the line and column of a message.
  RecordReader(Rec root, void* record, std::string_view text = {}, const char* const* cursor = nullptr)
      : root_(root), root_record_(record), text_(text), cursor_(cursor) {}

  bool null() { return scalar({}); }
  bool boolean(bool v) {
    Scalar s;
    s.type = Scalar::Type::Bool;
    s.boolean = v;
    return scalar(s);
  }
  bool number_unsigned(number_unsigned_t v) {
    Scalar s;
    s.type = Scalar::Type::Unsigned;
    s.unsigned_value = v;
    return number(s);
  }
  bool number_integer(number_integer_t v) {
    Scalar s;
    if (v == 0) {
      // Only "-0" reaches here as a signed zero: not an unsigned integer.
      s.type = Scalar::Type::Float;
      // The float form keeps the sign for an F64 member. A U32 member refuses it as integer `-0`,
      // and Fog or Camera store 0.
      s.float_value = -0.0;
      s.lexeme = "-0";
    } else {
      s.type = Scalar::Type::Negative;
      s.negative_value = v;
    }
    return number(s);
  }
  bool number_float(number_float_t v, const string_t& lexeme) {
    Scalar s;
    s.type = Scalar::Type::Float;
    s.float_value = v;
    s.lexeme = lexeme;
    return number(s);
  }
  bool string(string_t& v) {
    Scalar s;
    s.type = Scalar::Type::String;
    s.text = &v;
    return scalar(s);
  }
  // JSON text has no binary values, so this is reached from walk alone.
  bool binary(binary_t&) { return fail("invalid type: byte array, expected a JSON value"); }

  bool start_object(std::size_t) { return start(false); }
  bool start_array(std::size_t) { return start(true); }

  bool key(string_t& name) {
    Frame& f = stack_.back();
    // Names inside a skipped value are not looked up or checked for duplicates.
    if (f.kind == Frame::Kind::Skip) return true;
    const RecordShape shape = shape_of(f.rec);
    for (std::size_t i = 0; i < shape.fields.size(); ++i) {
      if (shape.fields[i].name != name) continue;
      const std::uint32_t bit = 1u << i;
      // Tested before the value is read, so a repeated member can't overwrite the first value.
      if (f.seen & bit) return fail(fmt::format("duplicate field `{}`", shape.fields[i].name));
      f.seen |= bit;
      f.pending = static_cast<int>(i);
      return true;
    }
    if (shape.skips_unknown) {
      // The value that follows is then passed over by next_slot, whether it is a scalar or a
      // container.
      f.pending = kSkipNext;
      return true;
    }
    // Holds the names for the message; a table of more than 16 fields would need a larger array.
    std::array<std::string_view, 16> names;
    for (std::size_t i = 0; i < shape.fields.size(); ++i) names[i] = shape.fields[i].name;
    return fail(fmt::format("unknown field {}, expected one of {}", backticked(name),
                            name_list(std::span(names.data(), shape.fields.size()))));
  }

  bool end_object() { return end(); }
  bool end_array() { return end(); }

  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& ex) {
    // nlohmann's text already names the line and column; drop its id prefix.
    const std::string text = parse_failure_text(ex);
    std::string_view what = text;
    // A text that begins with "[json.exception.parse_error.101] " loses everything up to and
    // including the bracket and space; one without that prefix is kept as it is.
    if (auto close = what.find("] "); what.starts_with("[json.exception.") && close != std::string_view::npos) {
      what.remove_prefix(close + 2);
    }
    error_ = std::string(what);
    return false;
  }

  // False after walk gives up at its depth cap, since that sets no message; the callers then
  // supply their own text.
  bool failed() const { return !error_.empty(); }
  const std::string& error_text() const { return error_; }

 private:
  static constexpr int kNone = -1;
  static constexpr int kSkipNext = -2;

  // One frame is one open container, except that a skipped value takes a single frame however deep
  // it goes.
  struct Frame {
    enum class Kind : std::uint8_t { Record, List, Skip };
    Kind kind = Kind::Record;
    Rec rec = Rec::Probe;   // Record: the record; List: the element record
    Val list = Val::Skip;   // List: RecordList or TextList
    bool positional = false;
    int pending = kNone;    // Record read as an object: the member whose value comes next
    std::uint32_t count = 0;  // Record read as a list: members read so far
    // Bit i is set once member i has been met, by name or by position; end compares it with the
    // required fields.
    std::uint32_t seen = 0;
    std::uint32_t depth = 0;  // Skip: open containers
    void* dest = nullptr;
  };

  // Describes one coming value: how to check it and where to store it. A skipped value has no
  // destination.
  struct Slot {
    Val val = Val::Skip;
    Rec rec = Rec::Probe;
    bool required = true;
    void* dest = nullptr;
  };

  static std::string backticked(std::string_view name) {
    std::string quoted = echo(name);
    quoted.front() = '`';
    quoted.back() = '`';
    return quoted;
  }

  bool fail(std::string message, bool with_position = true) {
    if (with_position && cursor_ != nullptr) {
      std::size_t offset = static_cast<std::size_t>(*cursor_ - text_.data());
      // Point at the number's last character, not the one read past it.
      if (after_number_ && offset > 0 && !(text_[offset - 1] >= '0' && text_[offset - 1] <= '9')) {
        // In `1.5,` the comma has been read, so the offset moves back to the 5. When the number
        // ends the text, nothing follows it and the test finds a digit, so the offset stays.
        --offset;
      }
      std::size_t line = 1;
      std::size_t line_start = 0;
      for (std::size_t i = 0; i < offset && i < text_.size(); ++i) {
        if (text_[i] == '\n') {
          ++line;
          line_start = i + 1;
        }
      }
      message += fmt::format(" at line {} column {}", line, offset - line_start);
    }
    error_ = std::move(message);
    return false;
  }

  // For an empty array read as the probe this gives: invalid length 0, expected struct Format with
  // 1 element.
  static std::string length_error(std::size_t length, const RecordShape& shape) {
    return fmt::format("invalid length {}, expected struct {} with {} element{}", length, shape.name,
                       shape.fields.size(), shape.fields.size() == 1 ? "" : "s");
  }

  bool type_error(const Scalar& got, const Slot& slot) {
    return fail(fmt::format("invalid type: {}, expected {}", got.unexpected(), expected_of(slot.val, slot.rec)));
  }
  bool type_error(std::string_view got, const Slot& slot) {
    return fail(fmt::format("invalid type: {}, expected {}", got, expected_of(slot.val, slot.rec)));
  }

  // Where the value about to come goes, or false after an error.
  bool next_slot(Slot& slot) {
    if (stack_.empty()) {
      slot = {Val::Record, root_, true, root_record_};
      return true;
    }
    Frame& f = stack_.back();
    if (f.kind == Frame::Kind::List) {
      // The new string's address is used at once, before the list can grow again and move it.
      if (f.list == Val::TextList) {
        slot = {Val::Text, Rec::Probe, true, &at<std::vector<std::string>>(f.dest).emplace_back()};
      } else {
        slot = {Val::Record, f.rec, true, append_record(f.rec, f.dest)};
      }
      return true;
    }
    const RecordShape shape = shape_of(f.rec);
    std::size_t index;
    if (f.positional) {
      // Array entries take the members in table order. A third entry for Size has index 2, past
      // its two fields, and is reported as invalid length 3.
      index = f.count++;
      if (index >= shape.fields.size()) {
        if (shape.skips_unknown) {
          slot = {Val::Skip};
          return true;
        }
        return fail(length_error(index + 1, shape));
      }
      f.seen |= 1u << index;
    } else {
      if (f.pending == kSkipNext) {
        f.pending = kNone;
        slot = {Val::Skip};
        return true;
      }
      // key has set pending before this value arrives, since in JSON every member value follows
      // its name.
      index = static_cast<std::size_t>(f.pending);
      f.pending = kNone;
    }
    const Field& field = shape.fields[index];
    slot = {field.val, field.rec, field.required, member(f.rec, f.dest, index)};
    return true;
  }

  // The parser reads one character past a number before it reports it.
  bool number(const Scalar& s) {
    // fail reads this flag to correct its offset, so it has to be set around the whole handling of
    // a number.
    after_number_ = true;
    const bool ok = scalar(s);
    after_number_ = false;
    return ok;
  }

  bool scalar(const Scalar& s) {
    if (!stack_.empty() && stack_.back().kind == Frame::Kind::Skip) return true;
    Slot slot;
    if (!next_slot(slot)) return false;
    return assign(slot, s);
  }

  bool start(bool list) {
    if (!stack_.empty() && stack_.back().kind == Frame::Kind::Skip) {
      ++stack_.back().depth;
      return true;
    }
    Slot slot;
    if (!next_slot(slot)) return false;
    Frame f;
    switch (slot.val) {
      case Val::Skip:
        f.kind = Frame::Kind::Skip;
        f.depth = 1;
        break;
      case Val::Record:
        f.kind = Frame::Kind::Record;
        f.rec = slot.rec;
        // Records are accepted as arrays too; the flag makes next_slot go by position and end
        // report a length instead of a name.
        f.positional = list;
        f.dest = slot.dest;
        break;
      case Val::RecordList:
      case Val::TextList:
        if (!list) return type_error("map", slot);
        f.kind = Frame::Kind::List;
        f.list = slot.val;
        f.rec = slot.rec;
        f.dest = slot.dest;
        // emplace makes the optional present even when the list is empty, so "walls": [] stays
        // distinct from no walls at all. Later elements go into the vector inside it.
        if (slot.val == Val::TextList && !slot.required) {
          f.dest = &at<std::optional<std::vector<std::string>>>(slot.dest).emplace();
        }
        break;
      case Val::Kind:
        return fail(std::string(kNoKind), false);
      default:
        return type_error(list ? "sequence" : "map", slot);
    }
    stack_.push_back(f);
    return true;
  }

  bool end() {
    Frame& f = stack_.back();
    if (f.kind == Frame::Kind::Skip) {
      // At zero the skipped container itself has closed and the enclosing frame is on top again.
      if (--f.depth == 0) stack_.pop_back();
      return true;
    }
    if (f.kind == Frame::Kind::Record) {
      const RecordShape shape = shape_of(f.rec);
      // Optional members may be left out, also at the end of an array: ["door", 1, 2, 3, "north"]
      // is a complete LevelObject without a colour. Of several missing names the first in table
      // order is reported.
      for (std::size_t i = 0; i < shape.fields.size(); ++i) {
        if (!shape.fields[i].required || (f.seen & (1u << i))) continue;
        if (f.positional) {
          return fail(length_error(f.count, shape));
        }
        return fail(fmt::format("missing field `{}`", shape.fields[i].name));
      }
    }
    stack_.pop_back();
    return true;
  }

  bool assign(const Slot& slot, const Scalar& s) {
    using T = Scalar::Type;
    // JSON null is not taken as an absent member: outside skipped values it ends in an error, for
    // optional members too.
    switch (slot.val) {
      case Val::Skip:
        return true;
      case Val::U32:
        // Leaving this switch with break means an integer out of range, such as 4294967296 or -1,
        // reported as an invalid value. Fractions and other types return a type error instead, and
        // so does 2.0, whose written form is not an integer.
        switch (s.type) {
          case T::Unsigned:
            if (s.unsigned_value > kU32Max) break;
            at<std::uint32_t>(slot.dest) = static_cast<std::uint32_t>(s.unsigned_value);
            return true;
          case T::Negative:
            break;
          case T::Float:
            if (integer_lexeme(s.lexeme)) break;
            return type_error(s, slot);
          default:
            return type_error(s, slot);
        }
        return fail(fmt::format("invalid value: {}, expected u32",
                                s.type == T::Float ? fmt::format("integer `{}`", s.lexeme) : s.unexpected()));
      // One message covers fractions, negative numbers and numbers too large; booleans, strings
      // and null get a type error.
      case Val::Fog:
      case Val::Camera: {
        std::optional<std::uint32_t> whole;
        switch (s.type) {
          case T::Unsigned:
            if (s.unsigned_value <= kU32Max) whole = static_cast<std::uint32_t>(s.unsigned_value);
            break;
          case T::Negative:
            break;
          case T::Float:
            // The range is tested before the cast, because converting a double outside the
            // target's range is undefined. 30.0 passes and gives 30, while 30.5 fails the floor
            // test.
            if (std::floor(s.float_value) == s.float_value && s.float_value >= 0 &&
                s.float_value <= static_cast<double>(kU32Max)) {
              whole = static_cast<std::uint32_t>(s.float_value);
            }
            break;
          default:
            return type_error(s, slot);
        }
        if (!whole) {
          return fail(slot.val == Val::Fog ? "the fog must be a whole number"
                                           : "the camera's angle must be a whole number",
                      false);
        }
        at<std::optional<std::uint32_t>>(slot.dest) = *whole;
        return true;
      }
      case Val::F64: {
        double value;
        switch (s.type) {
          case T::Unsigned: value = static_cast<double>(s.unsigned_value); break;
          case T::Negative: value = static_cast<double>(s.negative_value); break;
          case T::Float: value = s.float_value; break;
          default: return type_error(s, slot);
        }
        at<std::optional<double>>(slot.dest) = value;
        return true;
      }
      case Val::Text:
        if (s.type != T::String) return type_error(s, slot);
        if (slot.required) {
          // Moves the text out of the caller's string, which is why walk passes a copy.
          at<std::string>(slot.dest) = std::move(*s.text);
        } else {
          at<std::optional<std::string>>(slot.dest) = std::move(*s.text);
        }
        return true;
      case Val::TrueOnly:
        if (s.type != T::Bool) return type_error(s, slot);
        // The record's false stands for an absent member, so a written false is refused instead of
        // being stored.
        if (!s.boolean) return fail(std::string(kAutoOnlyTrue), false);
        at<bool>(slot.dest) = true;
        return true;
      case Val::Kind: {
        std::optional<ObjectKind> kind;
        if (s.type == T::String) kind = object_kind_from_name(*s.text);
        if (!kind) return fail(std::string(kNoKind), false);
        at<ObjectKind>(slot.dest) = *kind;
        return true;
      }
      case Val::Empty:
      case Val::Floor:
      case Val::Facing:
      case Val::Color:
      case Val::Style:
        return assign_enum(slot, s);
      case Val::Record:
      case Val::RecordList:
      case Val::TextList:
        return type_error(s, slot);
    }
    return type_error(s, slot);
  }

  bool assign_enum(const Slot& slot, const Scalar& s) {
    if (s.type != Scalar::Type::String) return type_error(s, slot);
    const std::string_view name = *s.text;
    bool known = false;
    switch (slot.val) {
      case Val::Empty:
        // The comma operator stores the value and sets known in the same statement, so both depend
        // on the name being found.
        if (auto v = empty_look_from_name(name)) at<EmptyLook>(slot.dest) = *v, known = true;
        break;
      case Val::Floor:
        if (auto v = floor_kind_from_name(name)) at<std::optional<FloorKind>>(slot.dest) = *v, known = true;
        break;
      case Val::Facing:
        if (auto v = facing_from_name(name)) at<Facing>(slot.dest) = *v, known = true;
        break;
      case Val::Color:
        if (auto v = object_color_from_name(name)) at<std::optional<ObjectColor>>(slot.dest) = *v, known = true;
        break;
      case Val::Style:
        if (auto v = level_style_from_name(name)) at<std::optional<LevelStyle>>(slot.dest) = *v, known = true;
        break;
      default:
        break;
    }
    if (known) return true;
    return fail(fmt::format("unknown variant {}, expected one of {}", backticked(name), variants_of(slot.val)));
  }

  Rec root_;
  void* root_record_;
  std::string_view text_;
  // Null when walking a parsed value, in which case messages carry no position.
  const char* const* cursor_;
  std::vector<Frame> stack_;
  std::string error_;
  bool after_number_ = false;
};

// A character iterator that records how far the parser has read, so that a
// message raised inside a callback can say where it happened.
class TrackedChars {
 public:
  using iterator_category = std::forward_iterator_tag;
  using value_type = char;
  using difference_type = std::ptrdiff_t;
  using pointer = const char*;
  using reference = const char&;

  // Forward iterators must be default constructible; such an iterator has no cursor to write to
  // and is not to be advanced.
  TrackedChars() = default;
  TrackedChars(const char* at, const char** furthest) : at_(at), furthest_(furthest) {}

  reference operator*() const { return *at_; }
  // Copies share the cursor pointer, so the recorded position is up to date whichever copy the
  // parser advances.
  TrackedChars& operator++() {
    *furthest_ = ++at_;
    return *this;
  }
  TrackedChars operator++(int) {
    TrackedChars before = *this;
    ++*this;
    return before;
  }
  friend bool operator==(const TrackedChars& a, const TrackedChars& b) { return a.at_ == b.at_; }

 private:
  const char* at_ = nullptr;
  const char** furthest_ = nullptr;
};

// Record must be the type that rec names, as the reader casts the pointer by rec.
template <class Record>
Result<Record> read_text(Rec rec, std::string_view text) {
  Record record;
  // Must be declared ahead of the reader and outlive it, since the reader keeps its address and
  // reads it in fail.
  const char* cursor = text.data();
  RecordReader reader(rec, &record, text, &cursor);
  bool ok = false;
  try {
    // The iterators advance cursor while the reader looks at it. The final argument makes anything
    // but whitespace after the value an error.
    ok = Json::sax_parse(TrackedChars(text.data(), &cursor), TrackedChars(text.data() + text.size(), &cursor),
                         &reader, nlohmann::detail::input_format_t::json, true);
  } catch (const std::exception& ex) {
    return error(ex.what());
  }
  if (!ok) return error(reader.failed() ? reader.error_text() : "invalid JSON");
  return record;
}

// Feeds a parsed value to the reader as the parser would. The reader refuses
// any nesting its records don't declare, so this recursion stays shallow;
// the depth cap is a second guard.
bool walk(const Json& value, RecordReader& reader, int depth) {
  constexpr int kMaxDepth = 64;
  // No message is set here; visit_level_content then says that the nesting is too deep.
  if (depth > kMaxDepth) return false;
  switch (value.type()) {
    case Json::value_t::null:
      return reader.null();
    case Json::value_t::boolean:
      return reader.boolean(value.get<bool>());
    case Json::value_t::number_integer: {
      // A value built in code holds small numbers as signed ones.
      const auto v = value.get<std::int64_t>();
      // Zero goes to number_unsigned as well, because number_integer takes a 0 to be a written -0.
      return v >= 0 ? reader.number_unsigned(static_cast<std::uint64_t>(v)) : reader.number_integer(v);
    }
    case Json::value_t::number_unsigned:
      return reader.number_unsigned(value.get<std::uint64_t>());
    case Json::value_t::number_float: {
      // There is no source text here, so the number is written out again to provide its lexeme.
      const std::string lexeme = value.dump();
      return reader.number_float(value.get<double>(), lexeme);
    }
    case Json::value_t::string: {
      // A copy, because assign may move the text away and value is const.
      std::string text = value.get_ref<const std::string&>();
      return reader.string(text);
    }
    case Json::value_t::binary: {
      Json::binary_t bytes;
      return reader.binary(bytes);
    }
    case Json::value_t::object: {
      if (!reader.start_object(value.size())) return false;
      for (const auto& [key, member] : value.items()) {
        std::string name = key;
        if (!reader.key(name) || !walk(member, reader, depth + 1)) return false;
      }
      return reader.end_object();
    }
    case Json::value_t::array: {
      if (!reader.start_array(value.size())) return false;
      for (const auto& element : value) {
        if (!walk(element, reader, depth + 1)) return false;
      }
      return reader.end_array();
    }
    case Json::value_t::discarded:
      break;
  }
  return false;
}

}  // namespace

// Checks members, types and the range of integers, but does not compare the format number with 2
// or the rows with the size.
Result<LevelContent> read_level_content(std::string_view text) { return read_text<LevelContent>(Rec::Content, text); }

Result<LevelContentV1> read_level_content_v1(std::string_view text) {
  return read_text<LevelContentV1>(Rec::ContentV1, text);
}

// Given {"format": 2, "id": [1, {}]} this answers 2: the array opens a Skip frame at depth 1, the
// object raises it to 2, and the two closings bring it back to 0. The rest of the text is still
// parsed, so a syntax error after the format fails the read.
Result<std::uint32_t> read_format_probe(std::string_view text) {
  auto probe = read_text<FormatProbe>(Rec::Probe, text);
  if (!probe) return probe.error();
  return probe->format;
}

Result<LevelContent> visit_level_content(const Json& value) {
  LevelContent content;
  // No text or cursor is given, so these errors name no line or column.
  RecordReader reader(Rec::Content, &content);
  bool ok = false;
  try {
    ok = walk(value, reader, 0);
  } catch (const std::exception& ex) {
    return error(ex.what());
  }
  if (!ok) return error(reader.failed() ? reader.error_text() : "the level is nested too deeply");
  return content;
}

}  // namespace tessaloom::levels
