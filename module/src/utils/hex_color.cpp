#include "module/src/utils/hex_color.h"

#include <cstdint>

#include "module/src/utils/exception.h"

namespace velk {
namespace {

bool isSpace(unsigned char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

int digitValue(unsigned char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The integer parse of a radix-16 text: surrounding blanks trimmed, an optional sign, at least
// one digit, and a value that fits 64 signed bits.
std::int64_t parseRadix16(const std::string& source) {
  auto fail = [&source]() -> std::int64_t {
    throw FormatException("Invalid radix-16 number", source, 0);
  };
  std::size_t begin = 0;
  std::size_t end = source.size();
  while (begin < end && isSpace(source[begin])) ++begin;
  while (end > begin && isSpace(source[end - 1])) --end;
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
  if (hexString.size() == 6 || hexString.size() == 7) buffer = "ff";
  // 3. The first "#", wherever it stands, goes.
  std::string rest = hexString;
  if (auto hash = rest.find('#'); hash != std::string::npos) rest.erase(hash, 1);
  buffer += rest;
  // 4-5. Parsed in base 16; the lowest 32 bits are the colour.
  return ui::Color(static_cast<std::uint32_t>(static_cast<std::uint64_t>(parseRadix16(buffer))));
}

}  // namespace velk
