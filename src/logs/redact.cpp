/*
 * Hides two kinds of private text in a log message, each in a left-to-right scan that copies the
 * stretches between matches into a new string. The path pass derives up to three spellings of the
 * profile path and replaces them one after the other, each working on the result of the one
 * before. The query pass looks for a listed key right behind "?" or "&" and skips its value
 * character by character until one that ends it.
 */
#include "logs/redact.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace tessaloom::logs {
namespace {

constexpr std::string_view kPathReplacement = "%USERPROFILE%";
constexpr std::string_view kValueReplacement = "\u2026";

// Folds only A to Z and ignores the locale, so the bytes of multi-byte UTF-8 characters stay as
// they are.
char ascii_lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Needs at to be no larger than text.size(), or the unsigned subtraction wraps, and a form that is
// already in lower case.
bool matches_folded(std::string_view text, std::size_t at, std::string_view folded_form) {
  if (text.size() - at < folded_form.size()) return false;
  for (std::size_t i = 0; i < folded_form.size(); ++i) {
    if (ascii_lower(text[at + i]) != folded_form[i]) return false;
  }
  return true;
}

// The next place where the form's first byte stands, in either case.
std::size_t next_candidate(std::string_view text, std::size_t at, char first) {
  if (first >= 'a' && first <= 'z') {
    const char both[] = {first, static_cast<char>(first - 'a' + 'A')};
    return text.find_first_of(std::string_view(both, 2), at);
  }
  return text.find(first, at);
}

// The form must not be empty, as its first byte drives the search. With "/home/ann" and the text
// "/HOME/ANN/x", the match at 0 writes the replacement and moves copied to 9, and the tail "/x" is
// appended at the end.
std::string replace_form(std::string_view text, std::string_view form) {
  std::string folded(form);
  for (char& c : folded) c = ascii_lower(c);
  std::string out;
  out.reserve(text.size());
  std::size_t copied = 0;
  std::size_t at = 0;
  while ((at = next_candidate(text, at, folded[0])) != std::string_view::npos && at + folded.size() <= text.size()) {
    if (matches_folded(text, at, folded)) {
      out.append(text.substr(copied, at - copied));
      out.append(kPathReplacement);
      // Continues behind the match, so matches never overlap and two adjacent ones are both
      // replaced.
      at += folded.size();
      copied = at;
    } else {
      ++at;
    }
  }
  out.append(text.substr(copied));
  return out;
}

// A pass with the form of the pass before changes nothing more when no match
// can reach into a replacement: the form has no "%" and, holding a separator,
// can't lie inside "%USERPROFILE%" either. Every real path is such a form.
bool repeat_changes_nothing(std::string_view form) {
  return form.find('%') == std::string_view::npos && form.find_first_of("/\\") != std::string_view::npos;
}

std::string replace_all(std::string_view text, char from, std::string_view to) {
  std::string out;
  for (char c : text) {
    if (c == from) {
      out.append(to);
    } else {
      out.push_back(c);
    }
  }
  return out;
}

// One UTF-8 character at `at`: its code point and its length in bytes. A
// byte that starts no valid sequence stands for itself as U+FFFD.
std::pair<std::uint32_t, std::size_t> decode_at(std::string_view text, std::size_t at) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(at);
  if (lead < 0x80) return {lead, 1};
  std::size_t length = 0;
  std::uint32_t cp = 0;
  if ((lead & 0xE0) == 0xC0) {
    length = 2;
    cp = lead & 0x1F;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3;
    cp = lead & 0x0F;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4;
    cp = lead & 0x07;
  } else {
    return {0xFFFD, 1};
  }
  // A sequence cut off by the end of the text uses up one byte only, so the bytes after it are
  // still looked at one by one.
  if (text.size() - at < length) return {0xFFFD, 1};
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(at + i) & 0xC0) != 0x80) return {0xFFFD, 1};
    // Each continuation byte adds six bits: 0xC3 0xA9 gives 0x03, then 0x03 << 6 | 0x29 = 0xE9.
    cp = (cp << 6) | (byte(at + i) & 0x3F);
  }
  return {cp, length};
}

// A value ends at closing punctuation or at white space, including the Unicode kinds. Characters
// such as ":", "?", "=" and "/" are not in the list and so are hidden with the value.
bool ends_value(std::uint32_t cp) {
  switch (cp) {
    case '#': case '&': case '"': case '\'': case ')': case ']': case '}': case '<': case '>': case ',': case ';':
    case 0x20: case 0x85: case 0xA0: case 0x1680: case 0x2028: case 0x2029: case 0x202F: case 0x205F: case 0x3000:
      return true;
    default:
      return (cp >= 0x09 && cp <= 0x0D) || (cp >= 0x2000 && cp <= 0x200A);
  }
}

// The "=" is part of each key, so "?codes=1" and a bare "?code" don't match. The comparison is
// case-sensitive.
constexpr std::array<std::string_view, 6> kSecretKeys = {"code=", "state=", "token=", "verifier=", "challenge=",
                                                         "preview="};

}  // namespace

std::string redact_path(std::string_view text, const std::optional<std::string>& profile) {
  if (!profile) return std::string(text);
  // A profile without backslashes yields the same form three times; the check in the loop then
  // skips the needless passes.
  const std::string forms[] = {replace_all(*profile, '\\', "\\\\"), *profile, replace_all(*profile, '\\', "/")};
  std::string result(text);
  const std::string* previous = nullptr;
  for (const auto& form : forms) {
    if (form.empty()) continue;
    if (previous && *previous == form && repeat_changes_nothing(form)) continue;
    result = replace_form(result, form);
    previous = &form;
  }
  return result;
}

std::string redact_query_secrets(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t copied = 0;
  std::size_t at = 0;
  const auto delimiter_from = [&](std::size_t from) {
    auto it = std::find_if(text.begin() + static_cast<std::ptrdiff_t>(from), text.end(),
                           [](char c) { return c == '?' || c == '&'; });
    return it == text.end() ? std::string_view::npos : static_cast<std::size_t>(it - text.begin());
  };
  while ((at = delimiter_from(at)) != std::string_view::npos) {
    const std::string_view rest = text.substr(at + 1);
    std::size_t key_length = 0;
    for (auto key : kSecretKeys) {
      if (rest.substr(0, key.size()) == key) {
        key_length = key.size();
        break;
      }
    }
    if (key_length == 0) {
      // Moves on by a single byte, so a delimiter right behind this one is still tried.
      ++at;
      continue;
    }
    // In "?code=abc&state=xyz" the value starts at 6 and ends at the "&" at 9. The scan resumes on
    // that "&", which then introduces the next key.
    std::size_t value = at + 1 + key_length;
    out.append(text.substr(copied, value - copied));
    out.append(kValueReplacement);
    while (value < text.size()) {
      // Decodes whole characters because a value can end at a multi-byte space such as U+00A0,
      // which no single byte shows.
      auto [cp, length] = decode_at(text, value);
      if (ends_value(cp)) break;
      value += length;
    }
    copied = at = value;
  }
  out.append(text.substr(copied));
  return out;
}

}  // namespace tessaloom::logs
