/*
 * Loads an SVG picture from a file or an asset and draws it as a raster sized to its box. The
 * state parses the document when created, and again only when the path or the asset flag changes.
 * Each build works out the box, rasterises the picture at that size times the device pixel ratio,
 * and otherwise shows the error builder's widget or an empty box of the same size.
 */
#include "platform/widgets/svg_picture_widget.h"

#include <cmath>

#include "platform/paths/asset_paths.h"
#include "ui/widgets/basic.h"
#include "ui/widgets/image.h"
#include "ui/widgets/media_query.h"

namespace platform {
namespace {

class SvgPictureState : public ui::State<SvgPictureWidget> {
 public:
  void initState() override { parse(); }
  void didUpdateWidget(const SvgPictureWidget& oldWidget) override {
    if (oldWidget.args().path != widget().args().path ||
        oldWidget.args().fromAsset != widget().args().fromAsset) {
      parse();
    }
  }

  ui::WidgetPtr build(ui::BuildContext& context) override {
    return buildSized(context, ui::MediaQuery::of(context).devicePixelRatio);
  }

 private:
  // Both fields are cleared first, so a failed parse never leaves the previous picture shown. Any
  // exception, from resolving the asset or from parsing, is kept in error_ rather than thrown.
  void parse() {
    picture_.reset();
    error_ = nullptr;
    const auto& a = widget().args();
    try {
      std::string file = a.fromAsset ? resolveAsset(a.path).string() : a.path;
      picture_ = SvgPicture::fromFile(file);
    } catch (...) {
      error_ = std::current_exception();
    }
  }

  // The box: the given sides, a missing one from the picture's aspect ratio, else its own size.
  ui::Size boxSize() const {
    const auto& a = widget().args();
    std::optional<ui::Size> own = picture_ ? picture_->intrinsicSize() : std::nullopt;
    // With no picture, or a zero side, the aspect is 1. Example: an intrinsic size of 200 x 100
    // with only a height of 50 gives a width of 100.
    double aspect = (own && own->height > 0 && own->width > 0) ? own->width / own->height : 1.0;
    double width = 0;
    double height = 0;
    if (a.width && a.height) {
      width = *a.width;
      height = *a.height;
    } else if (a.height) {
      height = *a.height;
      width = height * aspect;
    } else if (a.width) {
      width = *a.width;
      height = width / aspect;
    } else if (own) {
      width = own->width;
      height = own->height;
    }
    return {width, height};
  }

  ui::WidgetPtr buildSized(ui::BuildContext& context, double ratio) {
    const auto& a = widget().args();
    ui::Size size = boxSize();
    if (!error_ && picture_) {
      int pixelWidth = int(std::lround(size.width * ratio));
      int pixelHeight = int(std::lround(size.height * ratio));
      // A box that rounds to zero pixels skips rasterising and ends as an empty box.
      if (pixelWidth > 0 && pixelHeight > 0) {
        try {
          ui::ImagePtr image = picture_->rasterize(pixelWidth, pixelHeight);
          return ui::make<ui::RawImage>({.image = std::move(image),
                                         .width = size.width,
                                         .height = size.height,
                                         .fit = a.fit,
                                         .alignment = a.alignment});
        } catch (...) {
          // The stored failure makes later builds skip drawing until parse() runs again.
          error_ = std::current_exception();
        }
      }
    }
    if (error_ && a.errorBuilder) return a.errorBuilder(context, error_);
    return ui::make<ui::SizedBox>({.width = size.width, .height = size.height});
  }

  std::shared_ptr<SvgPicture> picture_;
  std::exception_ptr error_;
};

}  // namespace

SvgPictureWidget::SvgPictureWidget(Args args) : StatefulWidget(args.key), args_(std::move(args)) {}

std::shared_ptr<const SvgPictureWidget> SvgPictureWidget::asset(std::string name,
                                                                std::optional<double> width,
                                                                std::optional<double> height) {
  return ui::make<SvgPictureWidget>(
      {.path = std::move(name), .fromAsset = true, .width = width, .height = height});
}

std::unique_ptr<ui::StateBase> SvgPictureWidget::createState() const {
  return std::make_unique<SvgPictureState>();
}

}  // namespace platform
