#pragma once

#include <memory>

#include "platform/media/video_player_controller.h"
#include "ui/widgets/framework.h"

namespace velk {

// Plays a video in the player view once it is initialised (a spinner until then): autoplay,
// looping, controls as `showControls` says. The widget owns only the player-view controller it
// makes; the video controller is its notifier's.
class VideoPlayerWidget : public ui::StatefulWidget {
 public:
  struct Args {
    ui::KeyPtr key = {};
    std::shared_ptr<platform::VideoPlayerController> controller = {};
    bool showControls = true;
  };
  explicit VideoPlayerWidget(Args args);
  const Args& args() const { return args_; }
  const std::shared_ptr<platform::VideoPlayerController>& controller() const {
    return args_.controller;
  }
  bool showControls() const { return args_.showControls; }
  std::unique_ptr<ui::StateBase> createState() const override;
  std::string typeName() const override { return "VideoPlayerWidget"; }

 private:
  Args args_;
};

}  // namespace velk
