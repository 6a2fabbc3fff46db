/*
 * Shows a video controller's current frame stretched to fill its box, and asks the controller for
 * frames no larger than that box in device pixels. The state subscribes when created or when given
 * a different controller, and rebuilds only when the current frame differs from the one last
 * built. During layout it turns the box constraints into a pixel size and opens or updates a
 * single frame-size request. The subscription and the request are both cancelled on dispose.
 */
#include "platform/widgets/video_player.h"

#include <cassert>
#include <cmath>

#include "ui/widgets/basic.h"
#include "ui/widgets/image.h"
#include "ui/widgets/layout_builder.h"
#include "ui/widgets/media_query.h"

namespace platform {
namespace {

class VideoPlayerState : public ui::State<VideoPlayer> {
 public:
  void initState() override { listen(); }
  void didUpdateWidget(const VideoPlayer& oldWidget) override {
    // With a new controller, clearing requested_ makes the next layout ask it for a size even if
    // the box has not changed.
    if (oldWidget.controller() == widget().controller()) return;
    sizeRequest_ = {};
    requested_ = {};
    listen();
  }
  void dispose() override {
    subscription_.cancel();
    sizeRequest_.cancel();
  }

  ui::WidgetPtr build(ui::BuildContext& context) override {
    frame_ = widget().controller()->currentFrame();
    const ui::MediaQueryData* media = ui::MediaQuery::maybeOf(context);
    const double pixelRatio = media ? media->devicePixelRatio : 1.0;
    // The layout closure holds only a weak pointer, so a layout after disposal sends no request
    // but still draws the captured frame.
    std::weak_ptr<ui::StateBase> weak = weak_from_this();
    ui::ImagePtr frame = frame_;
    // A new frame repaints the view alone: on a layer of its own, it leaves what is drawn around
    // and over it (a player's controls) as it was.
    return ui::make<ui::RepaintBoundary>({
        .child = ui::make<ui::LayoutBuilder>({
            .builder =
                [weak, pixelRatio, frame](ui::BuildContext&,
                                          const ui::BoxConstraints& constraints) {
                  if (auto self = std::static_pointer_cast<VideoPlayerState>(weak.lock())) {
                    self->askForFrameSize(constraints, pixelRatio);
                  }
                  // Before the first frame arrives, an empty box still fills the space.
                  if (!frame) return ui::SizedBox::expand();
                  return ui::SizedBox::expand(
                      ui::make<ui::RawImage>({.image = frame, .fit = ui::BoxFit::fill}));
                },
        }),
    });
  }

 private:
  void listen() {
    assert(widget().controller() && "a VideoPlayer needs a controller");
    std::weak_ptr<ui::StateBase> weak = weak_from_this();
    subscription_ = widget().controller()->addListener([weak] {
      auto self = std::static_pointer_cast<VideoPlayerState>(weak.lock());
      // The check skips changes that arrive after the state has been unmounted.
      if (!self || !self->mounted()) return;
      // Only a new frame changes the picture.
      if (self->widget().controller()->currentFrame() != self->frame_) self->setState();
    });
  }

  // The view fills its box, so frames need be no larger than the box in pixels.
  void askForFrameSize(const ui::BoxConstraints& constraints, double pixelRatio) {
    // Under unbounded constraints, no size is asked for. Example: a 320 x 180 box at ratio 2 asks
    // for 640 x 360, and a repeat layout at that size sends nothing.
    if (!std::isfinite(constraints.maxWidth) || !std::isfinite(constraints.maxHeight)) return;
    const TargetSize pixels{static_cast<int>(std::lround(constraints.maxWidth * pixelRatio)),
                            static_cast<int>(std::lround(constraints.maxHeight * pixelRatio))};
    if (pixels == requested_) return;
    requested_ = pixels;
    // The first size opens a request; later sizes update that same request rather than opening
    // more.
    if (!sizeRequest_.isActive()) {
      sizeRequest_ = widget().controller()->requestFrameSize(pixels);
    } else {
      sizeRequest_.update(pixels);
    }
  }

  VideoPlayerController::Subscription subscription_;
  VideoPlayerController::FrameSizeRequest sizeRequest_;
  TargetSize requested_;
  ui::ImagePtr frame_;
};

}  // namespace

VideoPlayer::VideoPlayer(Args args)
    : StatefulWidget(args.key), controller_(std::move(args.controller)) {
  assert(controller_ && "a VideoPlayer needs a controller");
}

std::unique_ptr<ui::StateBase> VideoPlayer::createState() const {
  return std::make_unique<VideoPlayerState>();
}

}  // namespace platform
