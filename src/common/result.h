// Failures are values up to the command boundary: a Result holds either the
// value or the one line of text that becomes the command's error.
#pragma once

#include <string>
#include <utility>
#include <variant>

namespace tessaloom {

struct Error {
  std::string text;
};

inline Error error(std::string text) { return Error{std::move(text)}; }

template <class T>
class [[nodiscard]] Result {
 public:
  // Both constructors are implicit so that a function can return a plain value or an Error
  // directly. The alternative is picked by index, so the kind of failure never depends on how T
  // converts.
  Result(T value) : state_(std::in_place_index<0>, std::move(value)) {}
  Result(Error failure) : state_(std::in_place_index<1>, std::move(failure)) {}

  bool ok() const { return state_.index() == 0; }
  explicit operator bool() const { return ok(); }

  // Reading the value of a failed Result throws std::bad_variant_access, so test it first.
  T& value() & { return std::get<0>(state_); }
  const T& value() const& { return std::get<0>(state_); }
  // Moving out leaves the index at 0: ok() stays true over a moved-from value.
  T&& value() && { return std::get<0>(std::move(state_)); }
  T& operator*() & { return value(); }
  const T& operator*() const& { return value(); }
  T&& operator*() && { return std::move(*this).value(); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }

  const Error& error() const { return std::get<1>(state_); }

 private:
  std::variant<T, Error> state_;
};

template <>
class [[nodiscard]] Result<void> {
 public:
  Result() = default;
  Result(Error failure) : failure_(std::move(failure)), ok_(false) {}

  bool ok() const { return ok_; }
  explicit operator bool() const { return ok_; }
  // Unlike the general template, this doesn't throw on success; it returns an Error with empty
  // text.
  const Error& error() const { return failure_; }

 private:
  Error failure_;
  bool ok_ = true;
};

using Status = Result<void>;

}  // namespace tessaloom
