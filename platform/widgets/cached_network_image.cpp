#include "platform/widgets/cached_network_image.h"

#include <cassert>
#include <cmath>
#include <memory>
#include <stdexcept>

#include "platform/media/image_codec.h"
#include "platform/widgets/media_scope.h"
#include "ui/animation/animation.h"
#include "ui/animation/animation_controller.h"
#include "ui/animation/tween.h"
#include "ui/async/task.h"
#include "ui/widgets/basic.h"
#include "ui/widgets/container.h"
#include "ui/widgets/image.h"
#include "ui/widgets/media_query.h"
#include "ui/widgets/ticker_provider.h"
#include "ui/widgets/transitions.h"

namespace platform {
namespace {

// Reads the picture's bytes from the file cache (downloading them on a miss) and decodes them
// on the decoder's workers. Holds the services weakly: their file cache owns the downloads
// this awaits.
ui::Task<ui::ImagePtr> loadNetworkImage(std::weak_ptr<MediaServices> weak, std::string url,
                                        TargetSize target) {
  std::optional<std::filesystem::path> file;
  {
    auto services = weak.lock();
    if (!services) throw std::runtime_error("media services are gone");
    file = services->fileCache().getFileFromCache(url);
  }
  if (!file) {
    ui::Future<std::filesystem::path> download;
    {
      auto services = weak.lock();
      if (!services) throw std::runtime_error("media services are gone");
      download = services->fileCache().downloadFile(url);
    }
    std::filesystem::path path = co_await download;
    file = std::move(path);
  }
  ui::Future<ui::ImagePtr> decoded;
  {
    auto services = weak.lock();
    if (!services) throw std::runtime_error("media services are gone");
    decoded = services->decoder().decodeFile(file->string(), target);
  }
  ui::ImagePtr image = co_await decoded;
  co_return image;
}

class CachedNetworkImageState : public ui::State<CachedNetworkImage> {
 public:
  void didChangeDependencies() override {
    vsync_.update(context());
    auto services = MediaScope::of(context());
    double ratio = ui::MediaQuery::of(context()).devicePixelRatio;
    if (services != services_ || ratio != pixelRatio_ || !started_) {
      services_ = std::move(services);
      pixelRatio_ = ratio;
      load();
    }
  }

  void didUpdateWidget(const CachedNetworkImage& oldWidget) override {
    const auto& a = widget().args();
    const auto& o = oldWidget.args();
    if (a.imageUrl != o.imageUrl || a.width != o.width || a.height != o.height) load();
  }

  void dispose() override {
    ++generation_;
    stopFade();
  }

  ui::WidgetPtr build(ui::BuildContext& context) override {
    const auto& a = widget().args();
    if (error_) {
      return a.errorWidget ? a.errorWidget(context, a.imageUrl, error_) : ui::SizedBox::shrink();
    }
    ui::WidgetPtr placeholder =
        a.placeholder ? a.placeholder(context, a.imageUrl) : ui::make<ui::Container>({});
    if (!image_) return placeholder;
    ui::WidgetPtr picture = ui::make<ui::Align>({
        .alignment = a.alignment,
        .child = ui::make<ui::RawImage>({.image = image_,
                                         .width = image_->width() / pixelRatio_,
                                         .height = image_->height() / pixelRatio_,
                                         .fit = ui::BoxFit::fill,
                                         .filterQuality = a.filterQuality}),
    });
    if (!fadeIn_) return picture;
    return ui::make<ui::Stack>({
        .alignment = ui::Alignment::center(),
        .children = {ui::make<ui::FadeTransition>({.opacity = fadeInOpacity_, .child = picture}),
                     ui::make<ui::FadeTransition>(
                         {.opacity = fadeOutOpacity_, .child = placeholder})},
    });
  }

 private:
  TargetSize targetSize() const {
    const auto& a = widget().args();
    auto side = [this](const std::optional<double>& logical) {
      if (!logical || !std::isfinite(*logical) || *logical <= 0) return 0;
      return int(std::ceil(*logical * pixelRatio_));
    };
    return {side(a.width), side(a.height)};
  }

  // Starts loading the current URL; a completion of an older load is ignored.
  void load() {
    started_ = true;
    int generation = ++generation_;
    image_ = nullptr;
    error_ = nullptr;
    stopFade();
    const auto& a = widget().args();
    if (!services_) {
      error_ = std::make_exception_ptr(
          std::logic_error("CachedNetworkImage needs a MediaScope or fallback MediaServices"));
      return;
    }
    if (a.imageUrl.empty()) {
      error_ = std::make_exception_ptr(std::invalid_argument("No host specified in URI"));
      return;
    }
    ImageCacheKey key{a.imageUrl, targetSize()};
    std::weak_ptr<MediaServices> weakServices = services_;
    std::string url = a.imageUrl;
    TargetSize target = key.size;
    bool wasCached = services_->imageCache().contains(key);
    ui::Future<ui::ImagePtr> future = services_->imageCache().get(
        key, [weakServices, url, target] { return loadNetworkImage(weakServices, url, target); });
    std::weak_ptr<ui::StateBase> weak = weak_from_this();
    // An image already in memory shows at once, without a placeholder or a fade.
    bool immediate = wasCached && future.isCompleted() && !future.hasError();
    if (immediate) {
      image_ = future.get();
      return;
    }
    future.onComplete([weak, generation](const ui::Future<ui::ImagePtr>& done) {
      auto self = std::static_pointer_cast<CachedNetworkImageState>(weak.lock());
      if (!self || !self->mounted() || self->generation_ != generation) return;
      self->setState([&] {
        if (done.hasError()) {
          self->error_ = done.error();
        } else {
          self->image_ = done.get();
          self->startFade();
        }
      });
    });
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
  bool started_ = false;
  int generation_ = 0;
  ui::ImagePtr image_;
  std::exception_ptr error_;
};

}  // namespace

CachedNetworkImage::CachedNetworkImage(Args args)
    : StatefulWidget(args.key), args_(std::move(args)) {}

std::unique_ptr<ui::StateBase> CachedNetworkImage::createState() const {
  return std::make_unique<CachedNetworkImageState>();
}

}  // namespace platform
