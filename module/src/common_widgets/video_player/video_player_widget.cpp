#include "module/src/common_widgets/video_player/video_player_widget.h"

#include <cassert>

#include "module/src/constants/styles.h"
#include "platform/widgets/chewie.h"
#include "ui/async/task.h"
#include "ui/material/progress_indicator.h"
#include "ui/widgets/basic.h"
#include "ui/widgets/container.h"

namespace velk {
namespace {

class VideoPlayerWidgetState : public ui::State<VideoPlayerWidget> {
 public:
  void initState() override {
    ui::Future<void> initialized = widget().controller()->initialize();
    // A video opened ahead of its player (or by another player) is ready now: the player shows
    // its first frame in the frame it is built in, with no spinner frame before it.
    if (initialized.isCompleted() && !initialized.hasError()) {
      createChewieController();
    } else {
      initializePlayer(weak_from_this(), std::move(initialized));
    }
  }

  void dispose() override {
    if (chewieController_) chewieController_->dispose();
  }

  ui::WidgetPtr build(ui::BuildContext&) override {
    if (chewieController_ && widget().controller()->value().isInitialized) {
      return ui::make<ui::Center>({
          .child = ui::make<platform::Chewie>({.controller = chewieController_}),
      });
    }
    return ui::make<ui::Center>({.child = ui::make<ui::CircularProgressIndicator>({})});
  }

  const std::shared_ptr<platform::ChewieController>& chewieController() const {
    return chewieController_;
  }

 private:
  // Waits for the video's initialisation, then makes the player view's controller and rebuilds.
  // Holds the state weakly: the state's video owns the initialisation this awaits. A failed
  // initialisation ends here, leaving the spinner.
  static ui::Task<void> initializePlayer(std::weak_ptr<ui::StateBase> weak,
                                         ui::Future<void> initialized) {
    co_await initialized;
    auto self = std::static_pointer_cast<VideoPlayerWidgetState>(weak.lock());
    if (!self || !self->mounted()) co_return;
    self->createChewieController();
    self->setState();
  }

  void createChewieController() {
    chewieController_ = platform::ChewieController::create({
        .videoPlayerController = widget().controller(),
        .autoPlay = true,
        .looping = true,
        .showControls = widget().showControls(),
        .showOptions = false,
        .allowFullScreen = false,
        .allowPlaybackSpeedChanging = false,
        .materialProgressColors =
            platform::ChewieProgressColors{.playedColor = ui::Color(0xFFF6E0A6),
                                           .bufferedColor = kDarkNavyColor},
        .placeholder = ui::make<ui::Container>({.color = kWhiteColor}),
    });
  }

  std::shared_ptr<platform::ChewieController> chewieController_;
};

}  // namespace

VideoPlayerWidget::VideoPlayerWidget(Args args) : StatefulWidget(args.key), args_(std::move(args)) {
  assert(args_.controller && "a VideoPlayerWidget needs a controller");
}

std::unique_ptr<ui::StateBase> VideoPlayerWidget::createState() const {
  return std::make_unique<VideoPlayerWidgetState>();
}

}  // namespace velk
