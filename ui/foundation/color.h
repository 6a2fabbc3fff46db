/*
 * Packs a colour into one 32-bit word, 0xAARRGGBB. Channel getters shift and mask that word, and
 * the helpers below derive opacity, interpolate per channel and print the value in hex.
 */
#pragma once

#include <cstdint>
#include <ostream>

namespace ui {

// A 32-bit ARGB colour (0xAARRGGBB), not premultiplied.
struct Color {
  std::uint32_t value = 0;

  constexpr Color() = default;
  constexpr explicit Color(std::uint32_t argb) : value(argb) {}
  // Each argument is masked to its low 8 bits, so values outside 0..255 wrap instead of clamping:
  // fromARGB(256, 300, 0, 0) gives alpha 0 and red 44.
  static constexpr Color fromARGB(int a, int r, int g, int b) {
    return Color((std::uint32_t(a & 0xff) << 24) | (std::uint32_t(r & 0xff) << 16) |
                 (std::uint32_t(g & 0xff) << 8) | std::uint32_t(b & 0xff));
  }

  constexpr int alpha() const { return int((value >> 24) & 0xff); }
  constexpr int red() const { return int((value >> 16) & 0xff); }
  constexpr int green() const { return int((value >> 8) & 0xff); }
  constexpr int blue() const { return int(value & 0xff); }
  constexpr double opacity() const { return alpha() / 255.0; }

  constexpr Color withAlpha(int a) const { return fromARGB(a, red(), green(), blue()); }
  // Adding 0.5 before truncating rounds to the nearest alpha: withOpacity(0.5) gives int(128.0) =
  // 128, and fromARGB then masks the result to 8 bits.
  constexpr Color withOpacity(double o) const { return withAlpha(int(o * 255.0 + 0.5)); }
  constexpr bool operator==(const Color&) const = default;
};

// Linear interpolation of each channel, as animated colour transitions use.
constexpr Color lerpColor(Color a, Color b, double t) {
  // Each channel is rounded the same way; mixing red 0 and 255 at t = 0.5 gives int(128.0) = 128,
  // and t outside 0..1 extrapolates before fromARGB masks the channel.
  auto mix = [t](int x, int y) { return int(x + (y - x) * t + 0.5); };
  return Color::fromARGB(mix(a.alpha(), b.alpha()), mix(a.red(), b.red()),
                         mix(a.green(), b.green()), mix(a.blue(), b.blue()));
}

inline std::ostream& operator<<(std::ostream& os, Color c) {
  static const char* hex = "0123456789abcdef";
  os << "Color(0x";
  // Prints all eight nibbles from the highest, so leading zeros stay: kBlack prints as
  // Color(0xff000000).
  for (int shift = 28; shift >= 0; shift -= 4) os << hex[(c.value >> shift) & 0xf];
  return os << ")";
}

namespace colors {
constexpr Color kTransparent{0x00000000};
constexpr Color kBlack{0xFF000000};
constexpr Color kWhite{0xFFFFFFFF};
}  // namespace colors

}  // namespace ui
