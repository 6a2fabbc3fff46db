#pragma once

#include <optional>

#include "ui/embedder/engine.h"
#include "ui/foundation/color.h"

namespace velk {

// The platform channel on which the module asks its host for changes of the system UI.
inline constexpr const char* kSystemChannel = "velk/platform";
// The method of that channel that carries a SystemUiOverlayStyle (standard method codec; the
// argument is a map of the fields that are set: "statusBarColor" as an integer 0xAARRGGBB,
// "statusBarIconBrightness" as "light" or "dark").
inline constexpr const char* kSetSystemUiOverlayStyle = "SystemChrome.setSystemUIOverlayStyle";

// How the module wants the system bars to look; an unset field leaves the host's setting alone.
struct SystemUiOverlayStyle {
  std::optional<ui::Color> statusBarColor = {};
  std::optional<ui::StatusBarStyle> statusBarIconBrightness = {};
};

// Sends `style` to the host over the engine's system channel without waiting for its answer.
void setSystemUIOverlayStyle(ui::Engine& engine, const SystemUiOverlayStyle& style);

}  // namespace velk
