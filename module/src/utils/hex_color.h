#pragma once

#include <string>

#include "ui/foundation/color.h"

namespace velk {

// Colour texts such as "#3E66B9".
struct HexColor {
  // A text of exactly 6 or 7 characters (UTF-16 units, as the platform counts) gets the alpha
  // "ff" in front; the first "#" (wherever it stands) is dropped; the rest, trimmed of Unicode
  // white space, is read as a base-16 integer whose lowest 32 bits are the colour 0xAARRGGBB.
  // So "#FFF" is 0x00000FFF. Text that is not a base-16 number throws FormatException.
  static ui::Color fromHex(const std::string& hexString);
};

}  // namespace velk
