#pragma once

#include "ui/foundation/color.h"
#include "ui/foundation/geometry.h"

namespace velk {

// Corner radii of buttons, cards and sheets.
inline constexpr ui::BorderRadius kBorderRadius = ui::BorderRadius::circular(25);
inline constexpr ui::BorderRadius kSmallBorderRadiusCircular = ui::BorderRadius::circular(10);

// The module's fixed colours.
inline constexpr ui::Color kDefaultPrimaryColor{0xFF3E66B9};
inline constexpr ui::Color kPrescriptionsAccentColor{0xFF38BFA7};
inline constexpr ui::Color kDarkNavyColor{0xFF172957};
inline constexpr ui::Color kTextGreyColor{0xFF4F4F4F};
inline constexpr ui::Color kPanelBeigeColor{0xFFF1EBE3};
inline constexpr ui::Color kWhiteColor{0xFFFFFFFF};
inline constexpr ui::Color kErrorScreenColor{0xFFF05449};
// Every shadow of the module.
inline constexpr ui::Color kShadowColor{0x29000000};

}  // namespace velk
