/*
 * Connects an ImageView to its provider and hands the decoded pixels to a RawImage, whose render
 * object is a RenderImage. ImageState asks the provider to resolve on init and again whenever the
 * provider is replaced by one that is not equal to the old one, then stores either the image or
 * the error when the future completes. A generation counter and a weak reference make results from
 * a stale request, or from a state that is gone, do nothing. While the request is pending, image_
 * is null, so the RawImage draws nothing; on failure, the errorBuilder's widget takes its place.
 */
#include "ui/widgets/image.h"

#include <cassert>

#include "ui/rendering/render_image.h"

namespace ui {

std::unique_ptr<RenderObject> RawImage::createRenderObject(BuildContext&) const {
  return std::make_unique<RenderImage>(args_.image, args_.width, args_.height, 1.0, args_.fit,
                                       args_.alignment, args_.filterQuality);
}

void RawImage::updateRenderObject(BuildContext&, RenderObject& renderObject) const {
  // The cast holds because createRenderObject made this object a RenderImage; each setter copies
  // one Args field, so a rebuild with new args reaches the existing render object.
  auto& image = static_cast<RenderImage&>(renderObject);
  image.setImage(args_.image);
  image.setWidth(args_.width);
  image.setHeight(args_.height);
  image.setFit(args_.fit);
  image.setAlignment(args_.alignment);
  image.setFilterQuality(args_.filterQuality);
}

namespace {

class ImageState : public State<ImageView> {
 public:
  void initState() override { resolve(); }
  void didUpdateWidget(const ImageView& old) override {
    const auto& now = widget().args().image;
    // Keeps the current result only when both providers exist and are equal: for example, two
    // MemoryImages wrapping the same ImagePtr skip the reload. Any other change resolves again.
    if (old.args().image && now && old.args().image->equals(*now)) return;
    resolve();
  }
  WidgetPtr build(BuildContext& context) override {
    const auto& a = widget().args();
    // Without an errorBuilder, a failure shows as the empty RawImage, because image_ stays null.
    if (error_ && a.errorBuilder) return a.errorBuilder(context, error_);
    return make<RawImage>({.image = image_,
                           .width = a.width,
                           .height = a.height,
                           .fit = a.fit,
                           .alignment = a.alignment,
                           .filterQuality = a.filterQuality});
  }

 private:
  void resolve() {
    // Any callback still pending from an earlier resolve carries the old generation and will drop
    // its result.
    ++generation_;
    // Clearing both results means a new provider shows empty while it loads, not the previous
    // image or error.
    image_ = nullptr;
    error_ = nullptr;
    if (!widget().args().image) return;
    // A weak reference, so the pending future does not keep this state alive; lock() fails once
    // the state is destroyed.
    std::weak_ptr<StateBase> weak = weak_from_this();
    int generation = generation_;
    widget().args().image->resolve().onComplete([weak, generation](const Future<ImagePtr>& done) {
      auto self = std::static_pointer_cast<ImageState>(weak.lock());
      // For example, a request made at generation 1, followed by a provider change to generation
      // 2: when the first future completes, 1 != 2 and it returns.
      if (!self || !self->mounted() || self->generation_ != generation) return;
      self->setState([&] {
        if (done.hasError()) {
          self->error_ = done.error();
        } else {
          self->image_ = done.get();
        }
      });
    });
  }

  ImagePtr image_;
  std::exception_ptr error_;
  int generation_ = 0;
};

}  // namespace

ImageView::ImageView(Args args) : StatefulWidget(args.key), args_(std::move(args)) {}

std::shared_ptr<const ImageView> ImageView::memory(ImagePtr image, Args args) {
  args.image = MemoryImage::make(std::move(image));
  return make<ImageView>(std::move(args));
}

std::shared_ptr<const ImageView> ImageView::memory(ImagePtr image) {
  return memory(std::move(image), Args{});
}

std::unique_ptr<StateBase> ImageView::createState() const { return std::make_unique<ImageState>(); }

}  // namespace ui
