#pragma once

#include <memory>
#include <string>

#include "module/src/common_widgets/video_player/video_player_service.h"
#include "providers/async_value.h"
#include "providers/provider.h"
#include "ui/async/task.h"

namespace velk {

using VideoControllerState = providers::AsyncValue<VideoControllerPtr>;

// The video player controller of one URL as a loading, data or error value, got from the video
// service. The controller it holds is never released by it.
class VideoPlayerControllerNotifier : public providers::StateNotifier<VideoControllerState> {
 public:
  // A notifier whose getController has started.
  static std::shared_ptr<VideoPlayerControllerNotifier> create(providers::Reader read,
                                                               std::string videoUrl);
  VideoPlayerControllerNotifier(providers::Reader read, std::string videoUrl);

  // Loading, then the service's controller or its failure.
  ui::Task<void> getController();

  const std::string& videoUrl() const { return videoUrl_; }

 private:
  providers::Reader read_;
  std::string videoUrl_;
};

// One notifier per URL, living while a player watches it.
extern const providers::StateNotifierProviderFamily<VideoPlayerControllerNotifier,
                                                    VideoControllerState, std::string>
    videoPlayerControllerNotifierProvider;

}  // namespace velk
