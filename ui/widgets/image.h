#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "ui/async/future.h"
#include "ui/painting/box_fit.h"
#include "ui/painting/image.h"
#include "ui/painting/paint.h"
#include "ui/widgets/framework.h"
#include "ui/widgets/render_object_widget.h"

namespace ui {

// Where an ImageView gets its pixels: decoded (now or later) by whatever the provider wraps (a
// decoded buffer, the network cache, an asset).
class ImageProvider {
 public:
  virtual ~ImageProvider() = default;
  // The decoded image; fails with the decoding or loading error.
  virtual Future<ImagePtr> resolve() const = 0;
  // Whether `other` gives the same image (so a rebuild does not load it again).
  virtual bool equals(const ImageProvider& other) const = 0;
};
using ImageProviderPtr = std::shared_ptr<const ImageProvider>;

// A provider of pixels already decoded.
class MemoryImage final : public ImageProvider {
 public:
  explicit MemoryImage(ImagePtr image) : image_(std::move(image)) {}
  static ImageProviderPtr make(ImagePtr image) {
    return std::make_shared<MemoryImage>(std::move(image));
  }
  Future<ImagePtr> resolve() const override { return Future<ImagePtr>::ready(image_); }
  bool equals(const ImageProvider& other) const override {
    auto* memory = dynamic_cast<const MemoryImage*>(&other);
    return memory != nullptr && memory->image_ == image_;
  }

 private:
  ImagePtr image_;
};

// Decoded pixels, fitted into the box (the render side of Image).
class RawImage : public LeafRenderObjectWidget {
 public:
  struct Args {
    KeyPtr key = {};
    ImagePtr image = {};
    std::optional<double> width = {};
    std::optional<double> height = {};
    std::optional<BoxFit> fit = {};
    Alignment alignment = Alignment::center();
    FilterQuality filterQuality = FilterQuality::low;
  };
  explicit RawImage(Args args) : LeafRenderObjectWidget(args.key), args_(std::move(args)) {}
  const Args& args() const { return args_; }
  std::unique_ptr<RenderObject> createRenderObject(BuildContext& context) const override;
  void updateRenderObject(BuildContext& context, RenderObject& renderObject) const override;

 private:
  Args args_;
};

// An image from a provider (the platform's Image widget; ui::Image is the decoded pixels): empty
// (at the given size) while it loads, the errorBuilder's widget if it fails.
class ImageView : public StatefulWidget {
 public:
  struct Args {
    KeyPtr key = {};
    ImageProviderPtr image = {};
    std::optional<double> width = {};
    std::optional<double> height = {};
    std::optional<BoxFit> fit = {};
    Alignment alignment = Alignment::center();
    FilterQuality filterQuality = FilterQuality::low;
    std::function<WidgetPtr(BuildContext&, std::exception_ptr)> errorBuilder = {};
  };
  explicit ImageView(Args args);
  // An Image of pixels already decoded.
  static std::shared_ptr<const ImageView> memory(ImagePtr image, Args args);
  static std::shared_ptr<const ImageView> memory(ImagePtr image);
  const Args& args() const { return args_; }
  std::unique_ptr<StateBase> createState() const override;

 private:
  Args args_;
};

}  // namespace ui
