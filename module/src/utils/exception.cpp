#include "module/src/utils/exception.h"

#include <utility>

namespace velk {
namespace {

constexpr std::size_t kLongSource = 78;  // longer sources and lines are shortened
constexpr std::size_t kShownPart = 75;   // how much of a shortened text is shown

// Cuts `text` to at most `size` bytes without splitting a UTF-8 sequence.
std::string prefixOf(const std::string& text, std::size_t size) {
  if (size >= text.size()) return text;
  while (size > 0 && (static_cast<unsigned char>(text[size]) & 0xC0) == 0x80) --size;
  return text.substr(0, size);
}

std::string formatText(const std::string& message, const std::optional<std::string>& source,
                       std::optional<std::size_t> offset) {
  std::string text = "FormatException";
  if (!message.empty()) text += ": " + message;
  if (!source) return text;
  const std::string& src = *source;
  if (offset && *offset > src.size()) offset.reset();

  // Without a position: the source alone, shortened when long.
  if (!offset) {
    text += '\n';
    text += src.size() > kLongSource ? prefixOf(src, kShownPart) + "..." : src;
    return text;
  }

  // 1. Find the line and column of the offset; "\r\n" counts as one line break.
  std::size_t line = 1;
  std::size_t lineStart = 0;
  for (std::size_t i = 0; i < *offset; ++i) {
    if (src[i] == '\n') {
      if (i == 0 || src[i - 1] != '\r') ++line;
      lineStart = i + 1;
    } else if (src[i] == '\r') {
      ++line;
      lineStart = i + 1;
    }
  }
  const std::size_t column = *offset - lineStart;
  if (line > 1) {
    text += " (at line " + std::to_string(line) + ", character " + std::to_string(column + 1) + ")";
  } else {
    text += " (at character " + std::to_string(*offset + 1) + ")";
  }
  text += '\n';

  // 2. Show that line, cut around the offset when it is long, and mark the column.
  std::size_t lineEnd = src.find_first_of("\r\n", *offset);
  if (lineEnd == std::string::npos) lineEnd = src.size();
  std::size_t start = lineStart;
  std::size_t end = lineEnd;
  std::string prefix;
  std::string postfix;
  if (lineEnd - lineStart > kLongSource) {
    if (column < kShownPart) {
      end = start + kShownPart;
      postfix = "...";
    } else if (lineEnd - *offset < kShownPart) {
      start = lineEnd - kShownPart;
      prefix = "...";
    } else {
      start = *offset - kShownPart / 2;
      end = *offset + kShownPart / 2;
      prefix = postfix = "...";
    }
  }
  text += prefix + src.substr(start, end - start) + postfix + '\n';
  text += std::string(*offset - start + prefix.size(), ' ') + "^\n";
  return text;
}

}  // namespace

Exception::Exception(std::string message)
    : message_(std::move(message)), text_("Exception: " + message_) {}

FormatException::FormatException(std::string message, std::optional<std::string> source,
                                 std::optional<std::size_t> offset)
    : message_(std::move(message)),
      source_(std::move(source)),
      offset_(offset),
      text_(formatText(message_, source_, offset_)) {}

TypeError TypeError::mismatch(const std::string& found, const std::string& expected,
                              const std::string& name) {
  return TypeError("type '" + found + "' is not a subtype of type '" + expected + "' of '" + name +
                   "'");
}

std::string textForm(const std::exception_ptr& error) {
  if (!error) return "null";
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "Unknown error";
  }
}

}  // namespace velk
