#include "platform/widgets/cached_picture.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "platform/media/image_cache.h"
#include "platform/widgets/media_scope.h"
#include "ui/animation/animation.h"
#include "ui/animation/animation_controller.h"
#include "ui/animation/tween.h"
#include "ui/widgets/basic.h"
#include "ui/widgets/image.h"
#include "ui/widgets/layout_builder.h"
#include "ui/widgets/media_query.h"
#include "ui/widgets/ticker_provider.h"
#include "ui/widgets/transitions.h"

namespace platform {

std::optional<TargetSize> decodeSizeFor(const ui::BoxConstraints& constraints,
                                        std::optional<double> width, std::optional<double> height,
                                        double devicePixelRatio) {
  const ui::Size room = ui::BoxConstraints::tightFor(width, height).enforce(constraints).biggest();
  if (!(room.width > 0) || !(room.height > 0)) return std::nullopt;
  // A side beyond any picture the decoder accepts is as good as a free one, and fits an int.
  constexpr int kMaxDecodeSide = 1 << 20;
  auto side = [devicePixelRatio](double logical) {
    if (!std::isfinite(logical)) return 0;
    const double pixels = std::ceil(logical * devicePixelRatio);
    return pixels >= kMaxDecodeSide ? kMaxDecodeSide : std::max(1, static_cast<int>(pixels));
  };
  return TargetSize{side(room.width), side(room.height)};
}

namespace {

// Whether a decode for `had` has at least the pixels a decode for `wanted` would have.
bool covers(TargetSize had, TargetSize wanted) {
  auto side = [](int h, int w) { return h == 0 || (w != 0 && w <= h); };
  return side(had.width, wanted.width) && side(had.height, wanted.height);
}

bool isWhole(const ui::Image& image) {
  return image.width() == image.sourceWidth() && image.height() == image.sourceHeight();
}

class CachedPictureState : public ui::State<CachedPicture> {
 public:
  void didChangeDependencies() override {
    vsync_.update(context());
    // A new ratio reaches the next layout, which asks for more pixels if it needs them.
    pixelRatio_ = ui::MediaQuery::of(context()).devicePixelRatio;
    auto services = MediaScope::of(context());
    if (services != services_) {
      services_ = std::move(services);
      forget();
    }
  }

  void didUpdateWidget(const CachedPicture& oldWidget) override {
    // A new size reaches the next layout; another picture starts afresh.
    if (widget().args().source != oldWidget.args().source) forget();
  }

  void dispose() override {
    ++generation_;
    stopFade();
  }

  // The size the picture may take is known only at layout, so the tree is built there.
  ui::WidgetPtr build(ui::BuildContext&) override {
    return ui::make<ui::LayoutBuilder>({
        .builder =
            [this](ui::BuildContext& context, const ui::BoxConstraints& constraints) {
              return buildWithin(context, constraints);
            },
    });
  }

 private:
  ui::WidgetPtr buildWithin(ui::BuildContext& context, const ui::BoxConstraints& constraints) {
    const auto& a = widget().args();
    // Nothing is loaded while there is no room to show it.
    const std::optional<TargetSize> size =
        decodeSizeFor(constraints, a.width, a.height, pixelRatio_);
    if (size && !requested_) {
      load(*size, /*fresh=*/true);
    } else if (size && !error_ && !covers(*requested_, *size) && !(image_ && isWhole(*image_))) {
      load(*size, /*fresh=*/false);
    }
    if (error_) {
      return a.errorWidget ? a.errorWidget(context, error_) : ui::SizedBox::shrink();
    }
    ui::WidgetPtr placeholder = a.placeholder ? a.placeholder(context) : ui::SizedBox::shrink();
    if (!image_) return placeholder;
    // Natural size, scaled down to fit: no fit given.
    ui::WidgetPtr picture = ui::make<ui::RawImage>({.image = image_,
                                                    .width = a.width,
                                                    .height = a.height,
                                                    .alignment = a.alignment,
                                                    .filterQuality = a.filterQuality});
    if (!fadeIn_) return picture;
    // While it fades, the picture repaints on every frame in a layer of its own, as the
    // platform's fading widgets do: what is around it is neither recorded nor drawn again. What
    // fades keeps a layer of its own too, so that each frame only composites it at a new
    // opacity, as the platform caches what its opacity layers hold.
    auto faded = [](ui::AnimationPtr<double> opacity, ui::WidgetPtr child) {
      return ui::make<ui::FadeTransition>(
          {.opacity = std::move(opacity),
           .child = ui::make<ui::RepaintBoundary>({.child = std::move(child)})});
    };
    return ui::make<ui::RepaintBoundary>({
        .child = ui::make<ui::Stack>({
            .alignment = a.alignment,
            .fit = ui::StackFit::passthrough,
            .children = {faded(fadeInOpacity_, picture), faded(fadeOutOpacity_, placeholder)},
        }),
    });
  }

  // Drops the picture shown: the next layout loads afresh.
  void forget() {
    ++generation_;
    requested_.reset();
    image_ = nullptr;
    error_ = nullptr;
    stopFade();
  }

  // Loads the picture for `size`. A fresh load starts from the placeholder and fades in; a load
  // for more pixels keeps the picture shown until the new one replaces it. A completion of an
  // older load is ignored.
  void load(TargetSize size, bool fresh) {
    requested_ = size;
    const int generation = ++generation_;
    if (fresh) {
      image_ = nullptr;
      error_ = nullptr;
      stopFade();
    }
    const auto& a = widget().args();
    if (!services_) {
      error_ = std::make_exception_ptr(
          std::logic_error("A picture needs a MediaScope or fallback MediaServices"));
      return;
    }
    std::shared_ptr<MediaServices> services = services_;
    CachedPicture::Loader loader = a.load;
    ui::Future<ui::ImagePtr> future =
        services->imageCache().get({a.source, size}, [services, loader, size] {
          try {
            return loader(services, size);
          } catch (...) {
            return ui::Future<ui::ImagePtr>::failed(std::current_exception());
          }
        });
    // A picture already in memory (or a failure already known) shows at once, with no fade.
    if (future.isCompleted()) {
      finish(future, /*fade=*/false);
      return;
    }
    std::weak_ptr<ui::StateBase> weak = weak_from_this();
    future.onComplete([weak, generation](const ui::Future<ui::ImagePtr>& done) {
      auto self = std::static_pointer_cast<CachedPictureState>(weak.lock());
      if (!self || !self->mounted() || self->generation_ != generation) return;
      self->setState([&] { self->finish(done, /*fade=*/true); });
    });
  }

  void finish(const ui::Future<ui::ImagePtr>& done, bool fade) {
    if (done.hasError() || !done.get()) {
      // A failed decode for more pixels leaves the picture it had.
      if (!image_) {
        error_ = done.hasError() ? done.error()
                                 : std::make_exception_ptr(std::runtime_error("No picture"));
      }
      return;
    }
    const bool first = !image_;
    image_ = done.get();
    const auto& a = widget().args();
    if (first && fade && (a.fadeInDuration.count() > 0 || a.fadeOutDuration.count() > 0)) {
      startFade();
    }
  }

  // Ends a fade. The old transitions may still hold the controllers, which must let go of
  // this state's ticker provider now.
  void stopFade() {
    fadeInDone_ = {};
    fadeOutDone_ = {};
    if (fadeIn_) fadeIn_->dispose();
    if (fadeOut_) fadeOut_->dispose();
    fadeIn_.reset();
    fadeOut_.reset();
  }

  // Fades the placeholder out and the picture in, side by side.
  void startFade() {
    const auto& a = widget().args();
    fadeIn_ = ui::AnimationController::make({.vsync = &vsync_, .duration = a.fadeInDuration});
    fadeOut_ = ui::AnimationController::make({.vsync = &vsync_, .duration = a.fadeOutDuration});
    fadeInOpacity_ = ui::CurvedAnimation::make({.parent = fadeIn_, .curve = a.fadeInCurve});
    fadeOutOpacity_ = ui::Tween<double>(1.0, 0.0).animate(
        ui::CurvedAnimation::make({.parent = fadeOut_, .curve = a.fadeOutCurve}));
    // Status listeners run inside the frame that ends the fade, so the frame after it shows
    // the picture alone.
    auto finished = [this](ui::AnimationStatus) {
      if (!fadeIn_ || !fadeIn_->isCompleted() || !fadeOut_->isCompleted()) return;
      setState([this] { stopFade(); });
    };
    fadeInDone_ = fadeIn_->addStatusListener(finished);
    fadeOutDone_ = fadeOut_->addStatusListener(finished);
    fadeIn_->forward();
    fadeOut_->forward();
  }

  ui::StateTickerProvider vsync_;
  std::shared_ptr<ui::AnimationController> fadeIn_;
  std::shared_ptr<ui::AnimationController> fadeOut_;
  ui::Subscription fadeInDone_;
  ui::Subscription fadeOutDone_;
  ui::AnimationPtr<double> fadeInOpacity_;
  ui::AnimationPtr<double> fadeOutOpacity_;
  std::shared_ptr<MediaServices> services_;
  double pixelRatio_ = 1;
  // The decode size last asked for, until the picture changes.
  std::optional<TargetSize> requested_;
  int generation_ = 0;
  ui::ImagePtr image_;
  std::exception_ptr error_;
};

}  // namespace

CachedPicture::CachedPicture(Args args) : StatefulWidget(args.key), args_(std::move(args)) {}

std::unique_ptr<ui::StateBase> CachedPicture::createState() const {
  return std::make_unique<CachedPictureState>();
}

}  // namespace platform
