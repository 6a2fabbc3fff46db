#include "platform/widgets/video_player.h"

#include <cassert>

#include "ui/widgets/basic.h"
#include "ui/widgets/image.h"

namespace platform {
namespace {

class VideoPlayerState : public ui::State<VideoPlayer> {
 public:
  void initState() override { listen(); }
  void didUpdateWidget(const VideoPlayer& oldWidget) override {
    if (oldWidget.controller() != widget().controller()) listen();
  }
  void dispose() override { subscription_.cancel(); }

  ui::WidgetPtr build(ui::BuildContext&) override {
    frame_ = widget().controller()->currentFrame();
    if (!frame_) return ui::SizedBox::expand();
    return ui::SizedBox::expand(ui::make<ui::RawImage>({.image = frame_, .fit = ui::BoxFit::fill}));
  }

 private:
  void listen() {
    assert(widget().controller() && "a VideoPlayer needs a controller");
    std::weak_ptr<ui::StateBase> weak = weak_from_this();
    subscription_ = widget().controller()->addListener([weak] {
      auto self = std::static_pointer_cast<VideoPlayerState>(weak.lock());
      if (!self || !self->mounted()) return;
      // Only a new frame changes the picture.
      if (self->widget().controller()->currentFrame() != self->frame_) self->setState();
    });
  }

  VideoPlayerController::Subscription subscription_;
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
