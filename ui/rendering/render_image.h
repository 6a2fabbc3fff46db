#pragma once

#include <optional>

#include "ui/painting/box_fit.h"
#include "ui/painting/image.h"
#include "ui/rendering/render_box.h"

namespace ui {

// Shows decoded pixels, sized by `width`/`height` when given, else by the image's source size
// divided by `scale` within the constraints (keeping its aspect ratio), and fitted (scaled down
// to fit when no fit is given) and aligned within that size.
class RenderImage : public RenderBox {
 public:
  explicit RenderImage(ImagePtr image = nullptr, std::optional<double> width = std::nullopt,
                       std::optional<double> height = std::nullopt, double scale = 1.0,
                       std::optional<BoxFit> fit = std::nullopt,
                       Alignment alignment = Alignment::center(),
                       FilterQuality filterQuality = FilterQuality::low);

  const ImagePtr& image() const { return image_; }
  void setImage(ImagePtr image);
  void setWidth(std::optional<double> width);
  void setHeight(std::optional<double> height);
  void setScale(double scale);
  void setFit(std::optional<BoxFit> fit);
  void setAlignment(Alignment alignment);
  void setFilterQuality(FilterQuality quality);
  void setOpacity(double opacity);

  void paint(PaintingContext& context, Offset offset) override;

 protected:
  void performLayout() override { setSize(sizeFor(constraints())); }
  Size computeDryLayout(const BoxConstraints& constraints) const override {
    return sizeFor(constraints);
  }
  double computeMinIntrinsicWidth(double height) const override;
  double computeMaxIntrinsicWidth(double height) const override;
  double computeMinIntrinsicHeight(double width) const override;
  double computeMaxIntrinsicHeight(double width) const override;
  bool hitTestSelf(Offset) override { return true; }

 private:
  Size sizeFor(const BoxConstraints& constraints) const;
  ImagePtr image_;
  std::optional<double> width_;
  std::optional<double> height_;
  double scale_;
  std::optional<BoxFit> fit_;
  Alignment alignment_;
  FilterQuality filterQuality_;
  double opacity_ = 1.0;
};

}  // namespace ui
