#pragma once

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/media/image_codec.h"
#include "ui/animation/curves.h"
#include "ui/async/future.h"
#include "ui/foundation/duration.h"
#include "ui/painting/paint.h"
#include "ui/rendering/box_constraints.h"
#include "ui/widgets/framework.h"

namespace platform {

class MediaServices;

// The pixel size to decode a picture at when it is laid out within `constraints` (narrowed to
// `width` x `height` where given) at `devicePixelRatio`: the largest box it may take, in device
// pixels; an unbounded side is left free (0). Nothing (nullopt) when a side has no room at all.
// The decoder never goes beyond the picture's own size, so a small picture keeps all its pixels.
std::optional<TargetSize> decodeSizeFor(const ui::BoxConstraints& constraints,
                                        std::optional<double> width, std::optional<double> height,
                                        double devicePixelRatio);

// A picture decoded through the image cache for the size it is laid out at (times the device
// pixel ratio), shown at its own size, scaled down to fit (never up) and aligned, as the
// platform shows a picture without a fit. Shows the placeholder while it loads, then fades the
// placeholder out and the picture in (at once when both fades take no time); shows the error
// widget when loading fails. A later layout with room for more pixels than were decoded decodes
// the picture again, showing the one it has meanwhile. Needs MediaServices from a MediaScope
// above (or the fallback).
class CachedPicture : public ui::StatefulWidget {
 public:
  // Loads the picture fitted to a decode size; completes on the UI thread.
  using Loader =
      std::function<ui::Future<ui::ImagePtr>(const std::shared_ptr<MediaServices>&, TargetSize)>;
  struct Args {
    ui::KeyPtr key = {};
    // What the picture is (a URL, an asset name): decodes are shared and cached under it.
    std::string source = {};
    Loader load = {};
    std::function<ui::WidgetPtr(ui::BuildContext&)> placeholder = {};
    std::function<ui::WidgetPtr(ui::BuildContext&, std::exception_ptr)> errorWidget = {};
    std::optional<double> width = {};
    std::optional<double> height = {};
    ui::Duration fadeOutDuration = ui::Duration::zero();
    ui::CurvePtr fadeOutCurve = ui::Curves::easeOut;
    ui::Duration fadeInDuration = ui::Duration::zero();
    ui::CurvePtr fadeInCurve = ui::Curves::easeIn;
    ui::Alignment alignment = ui::Alignment::center();
    ui::FilterQuality filterQuality = ui::FilterQuality::low;
  };
  explicit CachedPicture(Args args);
  const Args& args() const { return args_; }
  std::unique_ptr<ui::StateBase> createState() const override;

 private:
  Args args_;
};

}  // namespace platform
