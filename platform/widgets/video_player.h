#pragma once

#include <memory>

#include "platform/media/video_player_controller.h"
#include "ui/widgets/framework.h"

namespace platform {

// The current frame of a video player controller, filling its box; repaints (on a layer of its
// own) whenever the controller shows a new frame, and asks for frames no larger than the box in
// device pixels. Empty until the first frame is decoded.
class VideoPlayer : public ui::StatefulWidget {
 public:
  struct Args {
    ui::KeyPtr key = {};
    std::shared_ptr<VideoPlayerController> controller = {};
  };
  explicit VideoPlayer(Args args);
  const std::shared_ptr<VideoPlayerController>& controller() const { return controller_; }
  std::unique_ptr<ui::StateBase> createState() const override;

 private:
  std::shared_ptr<VideoPlayerController> controller_;
};

}  // namespace platform
