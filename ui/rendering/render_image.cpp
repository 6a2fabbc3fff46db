/*
 * Implements an image box whose size always comes from sizeFor. An explicit width or height is
 * tightened into the incoming constraints; otherwise the image's source size divided by scale is
 * fitted to them, keeping its aspect ratio. Layout, dry layout and the four intrinsic queries all
 * share that one computation, so they agree. Setters for size-related properties mark layout, and
 * setters that only change drawing mark paint.
 */
#include "ui/rendering/render_image.h"

#include "ui/rendering/painting_context.h"

namespace ui {

RenderImage::RenderImage(ImagePtr image, std::optional<double> width, std::optional<double> height,
                         double scale, std::optional<BoxFit> fit, Alignment alignment,
                         FilterQuality filterQuality)
    : image_(std::move(image)),
      width_(width),
      height_(height),
      scale_(scale),
      fit_(fit),
      alignment_(alignment),
      filterQuality_(filterQuality) {}

void RenderImage::setImage(ImagePtr image) {
  if (image == image_) return;
  // Layout only depends on the image when a dimension is unset. For example, with width_=100 and
  // height_=50 the size is fixed, so swapping to an image with a different source size only
  // repaints.
  bool sizeChanged = !image || !image_ || image->sourceWidth() != image_->sourceWidth() ||
                     image->sourceHeight() != image_->sourceHeight();
  image_ = std::move(image);
  markNeedsPaint();
  if (sizeChanged && (!width_ || !height_)) markNeedsLayout();
}

// Each generated setter returns early on an equal value, so setting a property to what it already
// holds dirties nothing.
#define VELK_IMAGE_SETTER(name, type, field, mark) \
  void RenderImage::name(type value) {             \
    if (value == field) return;                    \
    field = value;                                 \
    mark();                                        \
  }
VELK_IMAGE_SETTER(setWidth, std::optional<double>, width_, markNeedsLayout)
VELK_IMAGE_SETTER(setHeight, std::optional<double>, height_, markNeedsLayout)
VELK_IMAGE_SETTER(setScale, double, scale_, markNeedsLayout)
VELK_IMAGE_SETTER(setFit, std::optional<BoxFit>, fit_, markNeedsPaint)
VELK_IMAGE_SETTER(setAlignment, Alignment, alignment_, markNeedsPaint)
VELK_IMAGE_SETTER(setFilterQuality, FilterQuality, filterQuality_, markNeedsPaint)
VELK_IMAGE_SETTER(setOpacity, double, opacity_, markNeedsPaint)
#undef VELK_IMAGE_SETTER

Size RenderImage::sizeFor(const BoxConstraints& c) const {
  BoxConstraints bounded = BoxConstraints::tightFor(width_, height_).enforce(c);
  // With no image the size is the smallest the constraints allow, though an explicit width or
  // height still counts through the tightened constraints.
  if (!image_) return bounded.smallest();
  return bounded.constrainSizeAndAttemptToPreserveAspectRatio(
      {image_->sourceWidth() / scale_, image_->sourceHeight() / scale_});
}

double RenderImage::computeMinIntrinsicWidth(double height) const {
  // With neither dimension fixed the image can shrink to nothing, so its minimum is 0 while its
  // maximum is the natural size.
  if (!width_ && !height_) return 0;
  return sizeFor(BoxConstraints::tightForFinite(kInfinity, height)).width;
}
double RenderImage::computeMaxIntrinsicWidth(double height) const {
  return sizeFor(BoxConstraints::tightForFinite(kInfinity, height)).width;
}
double RenderImage::computeMinIntrinsicHeight(double width) const {
  if (!width_ && !height_) return 0;
  return sizeFor(BoxConstraints::tightForFinite(width, kInfinity)).height;
}
double RenderImage::computeMaxIntrinsicHeight(double width) const {
  return sizeFor(BoxConstraints::tightForFinite(width, kInfinity)).height;
}

void RenderImage::paint(PaintingContext& context, Offset offset) {
  if (!image_) return;
  paintImage(context.canvas(), Rect::fromOffsetSize(offset, size()), image_,
             fit_.value_or(BoxFit::scaleDown), alignment_, filterQuality_, opacity_, scale_);
}

}  // namespace ui
