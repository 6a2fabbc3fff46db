#pragma once

#include <exception>
#include <functional>
#include <optional>
#include <string>

#include "ui/animation/curves.h"
#include "ui/foundation/duration.h"
#include "ui/painting/paint.h"
#include "ui/widgets/framework.h"

namespace platform {

// A picture from the network, kept on disk by the file cache and in memory by the image cache.
// Shows the placeholder while it loads, then fades the placeholder out and the picture in; shows
// the error widget when the download or the decoding fails. The picture shows at its own size
// (one pixel of it to one logical pixel), centred and scaled down (never up) to fit its box, and
// is decoded no larger than that box in device pixels (see CachedPicture). Needs MediaServices
// from a MediaScope above (or the fallback).
class CachedNetworkImage : public ui::StatelessWidget {
 public:
  using PlaceholderBuilder = std::function<ui::WidgetPtr(ui::BuildContext&, const std::string&)>;
  using ErrorBuilder =
      std::function<ui::WidgetPtr(ui::BuildContext&, const std::string&, std::exception_ptr)>;
  struct Args {
    ui::KeyPtr key = {};
    std::string imageUrl = {};
    PlaceholderBuilder placeholder = {};
    ErrorBuilder errorWidget = {};
    std::optional<double> width = {};
    std::optional<double> height = {};
    ui::Duration fadeOutDuration = ui::milliseconds(1000);
    ui::CurvePtr fadeOutCurve = ui::Curves::easeOut;
    ui::Duration fadeInDuration = ui::milliseconds(500);
    ui::CurvePtr fadeInCurve = ui::Curves::easeIn;
    ui::Alignment alignment = ui::Alignment::center();
    ui::FilterQuality filterQuality = ui::FilterQuality::low;
  };
  explicit CachedNetworkImage(Args args);
  const Args& args() const { return args_; }
  ui::WidgetPtr build(ui::BuildContext& context) const override;

 private:
  Args args_;
};

}  // namespace platform
