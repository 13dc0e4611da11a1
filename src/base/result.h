#pragma once
// Errors as values: every operation that can fail at the command boundary returns a
// Result holding either its value or the one message string shown to the user, and, for
// the few failures a page must tell apart, a code word (lower case with underscores).
#include <string>
#include <utility>
#include <variant>

namespace vk {

struct Error {
    std::string message;
    std::string code = {};  // empty for a failure pages need not tell apart
};

inline Error fail(std::string message) {
    return Error{std::move(message)};
}

inline Error fail(std::string message, std::string code) {
    return Error{std::move(message), std::move(code)};
}

template <class T>
class [[nodiscard]] Result {
  public:
    Result(T value) : state_(std::in_place_index<0>, std::move(value)) {}
    Result(Error error) : state_(std::in_place_index<1>, std::move(error)) {}

    bool ok() const { return state_.index() == 0; }
    explicit operator bool() const { return ok(); }

    T& value() & { return std::get<0>(state_); }
    const T& value() const& { return std::get<0>(state_); }
    T&& value() && { return std::get<0>(std::move(state_)); }
    const std::string& error() const { return std::get<1>(state_).message; }
    const std::string& errorCode() const { return std::get<1>(state_).code; }
    // The failure as it is, for passing on with its code.
    const Error& failure() const { return std::get<1>(state_); }

  private:
    std::variant<T, Error> state_;
};

// Result of an operation that yields nothing but may fail.
template <>
class [[nodiscard]] Result<void> {
  public:
    Result() = default;
    Result(Error error) : error_(std::move(error)), failed_(true) {}

    bool ok() const { return !failed_; }
    explicit operator bool() const { return ok(); }
    const std::string& error() const { return error_.message; }
    const std::string& errorCode() const { return error_.code; }
    const Error& failure() const { return error_; }

  private:
    Error error_;
    bool failed_ = false;
};

}  // namespace vk
