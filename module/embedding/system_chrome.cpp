#include "module/embedding/system_chrome.h"

#include <cstdint>

#include "platform/channels/method_codec.h"

namespace velk {

void setSystemUIOverlayStyle(ui::Engine& engine, const SystemUiOverlayStyle& style) {
  platform::EncodableMap fields;
  if (style.statusBarColor) {
    fields.emplace_back(
        "statusBarColor",
        platform::EncodableValue(static_cast<std::int64_t>(style.statusBarColor->value)));
  }
  if (style.statusBarIconBrightness) {
    fields.emplace_back(
        "statusBarIconBrightness",
        *style.statusBarIconBrightness == ui::StatusBarStyle::light ? "light" : "dark");
  }
  auto call = platform::StandardMethodCodec::encodeMethodCall(
      {.method = kSetSystemUiOverlayStyle, .arguments = platform::EncodableValue(fields)});
  // Not awaited: the host applies it when it can, and a host without the channel ignores it.
  engine.sendPlatformMessage(kSystemChannel, std::move(call), nullptr);
}

}  // namespace velk
