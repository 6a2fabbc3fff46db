/*
 * Builds a fixed-size network picture. With no URL the box holds EmptyImage. Otherwise it holds
 * the platform's cached network image, which shows a centred spinner while loading and an error
 * icon on failure. The outer SizedBox repeats width and height, so the box keeps one size
 * whichever of the three states it is in.
 */
#include "module/src/common_widgets/cached_image.h"

#include "module/src/common_widgets/empty_image.h"
#include "platform/widgets/cached_network_image.h"
#include "ui/material/progress_indicator.h"
#include "ui/widgets/basic.h"
#include "ui/widgets/icon.h"

namespace velk {
namespace {

// Icons.error in the platform's numbering.
constexpr int kErrorIconCodePoint = 0xE237;

}  // namespace

ui::WidgetPtr CachedImage::build(ui::BuildContext&) const {
  ui::WidgetPtr child;
  if (!args_.imageUrl) {
    child = EmptyImage::constant();
  } else {
    child = ui::make<platform::CachedNetworkImage>({
        .imageUrl = *args_.imageUrl,
        .placeholder =
            [](ui::BuildContext&, const std::string&) {
              return ui::make<ui::Center>({.child = ui::make<ui::CircularProgressIndicator>({})});
            },
        .errorWidget =
            [](ui::BuildContext&, const std::string&, std::exception_ptr) {
              return ui::make<ui::Icon>({.icon = ui::IconData{.codePoint = kErrorIconCodePoint}});
            },
        .width = args_.width,
        .height = args_.height,
    });
  }
  // With the default width and height of 0 the box is empty unless the caller sets both.
  return ui::make<ui::SizedBox>({.width = args_.width, .height = args_.height, .child = child});
}

}  // namespace velk
