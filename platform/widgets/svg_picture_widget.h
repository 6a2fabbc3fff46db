#pragma once

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/media/svg_picture.h"
#include "ui/painting/box_fit.h"
#include "ui/widgets/framework.h"

namespace platform {

// An SVG picture from the assets folder (or any file), drawn whole inside its box (fit contain,
// centred by default). The box is `width` x `height`; a missing side follows from the other and
// the picture's aspect ratio, or from the picture's own size. The document is parsed once per
// widget state and rasterised once per pixel size. A missing or bad file shows `errorBuilder`'s
// widget (empty space of the box by default), never a crash.
class SvgPictureWidget : public ui::StatefulWidget {
 public:
  using ErrorBuilder = std::function<ui::WidgetPtr(ui::BuildContext&, std::exception_ptr)>;
  struct Args {
    ui::KeyPtr key = {};
    // A path to a file; with `fromAsset`, an asset name such as "assets/empty_video.svg".
    std::string path = {};
    bool fromAsset = true;
    std::optional<double> width = {};
    std::optional<double> height = {};
    ui::BoxFit fit = ui::BoxFit::contain;
    ui::Alignment alignment = ui::Alignment::center();
    ErrorBuilder errorBuilder = {};
  };
  explicit SvgPictureWidget(Args args);
  // The asset `name` (resolved against the assets folder), like SvgPicture.asset.
  static std::shared_ptr<const SvgPictureWidget> asset(std::string name,
                                                       std::optional<double> width = {},
                                                       std::optional<double> height = {});
  const Args& args() const { return args_; }
  std::unique_ptr<ui::StateBase> createState() const override;

 private:
  Args args_;
};

}  // namespace platform
