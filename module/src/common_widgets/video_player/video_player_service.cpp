#include "module/src/common_widgets/video_player/video_player_service.h"

#include "module/src/utils/exception.h"

namespace velk {

const providers::Provider<std::shared_ptr<VideoPlayerService>> videoPlayerRepositoryProvider(
    [](providers::Ref&) -> std::shared_ptr<VideoPlayerService> {
      throw providers::UnimplementedError();
    },
    {.name = "videoPlayerRepositoryProvider"});

CachedVideoPlayerService::CachedVideoPlayerService(
    std::shared_ptr<platform::FileCacheManager> cacheManager)
    : cacheManager_(std::move(cacheManager)) {}

ui::Future<VideoControllerPtr> CachedVideoPlayerService::getControllerForVideo(std::string url) {
  try {
    if (!cacheManager_) throw Exception("no file cache");
    // 1. The URL is the cache key.
    std::optional<std::filesystem::path> file = cacheManager_->getFileFromCache(url);
    // 2. A hit plays the local file.
    if (file) {
      return ui::Future<VideoControllerPtr>::ready(
          platform::VideoPlayerController::file(file->string()));
    }
    // 3. A miss streams while the cache fills; the download's outcome is dropped.
    (void)cacheManager_->downloadFile(url);
    return ui::Future<VideoControllerPtr>::ready(platform::VideoPlayerController::network(url));
  } catch (...) {
    // 4. Any failure is the one the player shows.
    return ui::Future<VideoControllerPtr>::failed(
        std::make_exception_ptr(Exception("Failed to load video")));
  }
}

}  // namespace velk
