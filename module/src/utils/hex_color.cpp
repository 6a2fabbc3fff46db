#include "module/src/utils/hex_color.h"

#include <glib.h>

#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>

#include "module/src/utils/exception.h"

namespace velk {
namespace {

// The white space that the platform's integer parsing trims: its String.trim set.
bool isWhiteSpace(gunichar c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000 || c == 0xFEFF;
}

// The character encoded at the start of `bytes` and its length in bytes; a damaged sequence is
// no character (nullopt) and one byte long.
std::pair<std::optional<gunichar>, std::size_t> charAt(std::string_view bytes) {
  const gunichar c = g_utf8_get_char_validated(bytes.data(), static_cast<gssize>(bytes.size()));
  if (c == static_cast<gunichar>(-1) || c == static_cast<gunichar>(-2)) return {std::nullopt, 1};
  return {c, static_cast<std::size_t>(g_utf8_skip[static_cast<unsigned char>(bytes[0])])};
}

// The length of `text` as the platform counts it: in UTF-16 units, so a character beyond the
// Basic Multilingual Plane counts twice (and a damaged byte once).
std::size_t platformLength(std::string_view text) {
  std::size_t units = 0;
  for (std::size_t i = 0; i < text.size();) {
    auto [c, length] = charAt(text.substr(i));
    units += c && *c >= 0x10000 ? 2 : 1;
    i += length;
  }
  return units;
}

int digitValue(unsigned char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The integer parse of a radix-16 text: surrounding white space trimmed, an optional sign, at least
// one digit, and a value that fits 64 signed bits.
std::int64_t parseRadix16(const std::string& source) {
  auto fail = [&source]() -> std::int64_t {
    throw FormatException("Invalid radix-16 number", source, 0);
  };
  // Surrounding white space goes, character by character from either end.
  const std::string_view text = source;
  std::size_t begin = 0;
  std::size_t end = text.size();
  while (begin < end) {
    auto [c, length] = charAt(text.substr(begin, end - begin));
    if (!c || !isWhiteSpace(*c)) break;
    begin += length;
  }
  while (end > begin) {
    std::size_t last = end - 1;  // back to the first byte of the last character
    while (last > begin && end - last < 4 &&
           (static_cast<unsigned char>(text[last]) & 0xC0) == 0x80) {
      --last;
    }
    auto [c, length] = charAt(text.substr(last, end - last));
    if (!c || last + length != end || !isWhiteSpace(*c)) break;
    end = last;
  }
  bool negative = false;
  if (begin < end && (source[begin] == '+' || source[begin] == '-')) {
    negative = source[begin] == '-';
    ++begin;
  }
  if (begin == end) return fail();
  std::uint64_t magnitude = 0;
  for (std::size_t i = begin; i < end; ++i) {
    int digit = digitValue(static_cast<unsigned char>(source[i]));
    if (digit < 0) return fail();
    if (magnitude > (UINT64_MAX >> 4)) return fail();
    magnitude = (magnitude << 4) | std::uint64_t(digit);
  }
  if (!negative && magnitude > std::uint64_t(INT64_MAX)) return fail();
  if (negative && magnitude > std::uint64_t(INT64_MAX) + 1) return fail();
  return negative ? std::int64_t(0 - magnitude) : std::int64_t(magnitude);
}

}  // namespace

ui::Color HexColor::fromHex(const std::string& hexString) {
  // 1-2. Six or seven characters get an opaque alpha in front.
  std::string buffer;
  const std::size_t length = platformLength(hexString);
  if (length == 6 || length == 7) buffer = "ff";
  // 3. The first "#", wherever it stands, goes.
  std::string rest = hexString;
  if (auto hash = rest.find('#'); hash != std::string::npos) rest.erase(hash, 1);
  buffer += rest;
  // 4-5. Parsed in base 16; the lowest 32 bits are the colour.
  return ui::Color(static_cast<std::uint32_t>(static_cast<std::uint64_t>(parseRadix16(buffer))));
}

}  // namespace velk
