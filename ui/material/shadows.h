#pragma once

#include <map>

#include "ui/painting/decoration.h"

namespace ui {

// The three shadows (umbra, penumbra, ambient) a Material 2 surface casts at each elevation.
inline const std::map<int, Shadows> kElevationToShadow = {
    {1,
     {{Color(0x33000000), {0, 2}, 1, -1},
      {Color(0x24000000), {0, 1}, 1, 0},
      {Color(0x1F000000), {0, 1}, 3, 0}}},
    {2,
     {{Color(0x33000000), {0, 3}, 1, -2},
      {Color(0x24000000), {0, 2}, 2, 0},
      {Color(0x1F000000), {0, 1}, 5, 0}}},
    {3,
     {{Color(0x33000000), {0, 3}, 3, -2},
      {Color(0x24000000), {0, 3}, 4, 0},
      {Color(0x1F000000), {0, 1}, 8, 0}}},
    {4,
     {{Color(0x33000000), {0, 2}, 4, -1},
      {Color(0x24000000), {0, 4}, 5, 0},
      {Color(0x1F000000), {0, 1}, 10, 0}}},
    {6,
     {{Color(0x33000000), {0, 3}, 5, -1},
      {Color(0x24000000), {0, 6}, 10, 0},
      {Color(0x1F000000), {0, 1}, 18, 0}}},
    {8,
     {{Color(0x33000000), {0, 5}, 5, -3},
      {Color(0x24000000), {0, 8}, 10, 1},
      {Color(0x1F000000), {0, 3}, 14, 2}}},
    {24,
     {{Color(0x33000000), {0, 11}, 15, -7},
      {Color(0x24000000), {0, 24}, 38, 3},
      {Color(0x1F000000), {0, 9}, 46, 8}}},
};

// The shadows of the highest listed elevation not above `elevation` (none below 1), tinted with
// `shadowColor`'s hue and scaled by its opacity.
Shadows shadowsForElevation(double elevation, Color shadowColor = colors::kBlack);

}  // namespace ui
