// What a step that can fail gives back: its value, or else what went wrong
// (by default the message that says so). The one shape of every such step in
// core and the front ends. Files, below core, keeps the shapes of the
// system it wraps: -1, false or nothing with errno set, and the outcome of a
// read or write (ReadResult, WriteResult) for each front end to word.
#ifndef ZIDAZA_CORE_RESULT_H
#define ZIDAZA_CORE_RESULT_H

#include <optional>
#include <string>
#include <type_traits>
#include <utility>

namespace zidaza::core {

// What went wrong, on its way to become a failed Result of any value type.
template <typename Error>
struct Failure {
  Error error;
};

// A failed Result, of whatever value type the caller returns: return
// core::failure("cannot read " + name).
template <typename Error>
Failure<std::decay_t<Error>> failure(Error&& error) {
  return {std::forward<Error>(error)};
}

// `Value` when the step succeeded, `Error` when it did not.
template <typename Value, typename Error = std::string>
class [[nodiscard]] Result {
 public:
  // Not explicit, so that a step returns its value, or core::failure(...),
  // as it is.
  Result(Value value) : value_(std::move(value)) {}
  template <typename From>
  Result(Failure<From> failed) : error_(std::move(failed.error)) {}

  bool ok() const { return value_.has_value(); }
  explicit operator bool() const { return ok(); }

  // The value; only when ok().
  Value& operator*() { return *value_; }
  const Value& operator*() const { return *value_; }
  Value* operator->() { return &*value_; }
  const Value* operator->() const { return &*value_; }

  // The value, or `fallback` when the step failed.
  Value value_or(Value fallback) const { return value_.value_or(std::move(fallback)); }

  // What went wrong; only when !ok().
  const Error& error() const { return error_; }

 private:
  std::optional<Value> value_;
  Error error_{};
};

// A step that gives nothing but whether it succeeded.
template <typename Error>
class [[nodiscard]] Result<void, Error> {
 public:
  Result() = default;
  template <typename From>
  Result(Failure<From> failed) : failed_(true), error_(std::move(failed.error)) {}

  bool ok() const { return !failed_; }
  explicit operator bool() const { return ok(); }

  // What went wrong; only when !ok().
  const Error& error() const { return error_; }

 private:
  bool failed_ = false;
  Error error_{};
};

// A step that gives nothing but whether it succeeded, and why not.
using Status = Result<void>;

}  // namespace zidaza::core

#endif  // ZIDAZA_CORE_RESULT_H
