#pragma once

#include <cstddef>
#include <exception>
#include <optional>
#include <string>

namespace velk {

// A failure the module raises itself; its text form is "Exception: " followed by the message.
class Exception : public std::exception {
 public:
  explicit Exception(std::string message);

  const std::string& message() const { return message_; }
  // The text form, "Exception: <message>".
  const char* what() const noexcept override { return text_.c_str(); }
  const std::string& toString() const { return text_; }

 private:
  std::string message_;
  std::string text_;
};

// Text that does not have the expected form (a date, a JSON document). The text form names the
// message, then shows the offending source and, when an offset is known, marks its position.
class FormatException : public std::exception {
 public:
  explicit FormatException(std::string message, std::optional<std::string> source = std::nullopt,
                           std::optional<std::size_t> offset = std::nullopt);

  const std::string& message() const { return message_; }
  const std::optional<std::string>& source() const { return source_; }
  const std::optional<std::size_t>& offset() const { return offset_; }
  const char* what() const noexcept override { return text_.c_str(); }
  const std::string& toString() const { return text_; }

 private:
  std::string message_;
  std::optional<std::string> source_;
  std::optional<std::size_t> offset_;
  std::string text_;
};

// A value of the wrong kind, e.g. a JSON text where an integer was required. The text form is the
// message alone, such as "type 'String' is not a subtype of type 'int' of 'id'".
class TypeError : public std::exception {
 public:
  explicit TypeError(std::string message) : message_(std::move(message)) {}
  // Names the kind found, the kind expected and the value's name.
  static TypeError mismatch(const std::string& found, const std::string& expected,
                            const std::string& name);

  const std::string& message() const { return message_; }
  const char* what() const noexcept override { return message_.c_str(); }
  const std::string& toString() const { return message_; }

 private:
  std::string message_;
};

// The text form of any failure: what() of a standard exception, a fixed text otherwise.
std::string textForm(const std::exception_ptr& error);

}  // namespace velk
