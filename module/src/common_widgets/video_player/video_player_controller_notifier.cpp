/*
 * Defines the per-URL provider family and the notifier it creates. create builds a notifier and at
 * once starts getController, which reads the video service through the stored reader and turns its
 * controller or failure into the notifier's state. With autoDispose a URL's notifier goes away
 * once nothing watches it.
 */
#include "module/src/common_widgets/video_player/video_player_controller_notifier.h"

namespace velk {

const providers::StateNotifierProviderFamily<VideoPlayerControllerNotifier, VideoControllerState,
                                             std::string>
    videoPlayerControllerNotifierProvider(
        [](providers::Ref& ref, const std::string& url) {
          // The provider's reader goes to the notifier so it can reach the video service later,
          // outside this callback.
          return VideoPlayerControllerNotifier::create(ref.reader(), url);
        },
        {.autoDispose = true, .name = "videoPlayerControllerNotifierProvider"});

std::shared_ptr<VideoPlayerControllerNotifier> VideoPlayerControllerNotifier::create(
    providers::Reader read, std::string videoUrl) {
  auto notifier = std::make_shared<VideoPlayerControllerNotifier>(read, std::move(videoUrl));
  // Started here and not awaited, so the first watcher sees loading and later the result.
  notifier->getController();
  return notifier;
}

VideoPlayerControllerNotifier::VideoPlayerControllerNotifier(providers::Reader read,
                                                             std::string videoUrl)
    : StateNotifier(VideoControllerState::loading()), read_(read), videoUrl_(std::move(videoUrl)) {}

ui::Task<void> VideoPlayerControllerNotifier::getController() {
  auto self = selfAs<VideoPlayerControllerNotifier>();
  setState(VideoControllerState::loading());
  // Copies for the lambda, so the fetch does not hold on to the notifier's members.
  providers::Reader read = read_;
  std::string url = videoUrl_;
  auto fetch = [read, url] {
    return read(videoPlayerRepositoryProvider)->getControllerForVideo(url);
  };
  // guard turns the fetch's controller into a data value and its failure into an error value.
  VideoControllerState result = co_await VideoControllerState::guard(fetch);
  // A notifier disposed meanwhile ignores the result.
  setState(std::move(result));
}

}  // namespace velk
