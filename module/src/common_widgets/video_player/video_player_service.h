#pragma once

#include <memory>
#include <string>

#include "platform/cache/file_cache_manager.h"
#include "platform/media/video_player_controller.h"
#include "providers/provider.h"
#include "ui/async/future.h"

namespace velk {

using VideoControllerPtr = std::shared_ptr<platform::VideoPlayerController>;

// Hands out video player controllers for URLs.
class VideoPlayerService {
 public:
  virtual ~VideoPlayerService() = default;
  // A controller for `url`, not yet initialised.
  virtual ui::Future<VideoControllerPtr> getControllerForVideo(std::string url) = 0;
};

// Plays a URL's file from the file cache when it is there; otherwise streams it from the
// network while a background download fills the cache for next time.
class CachedVideoPlayerService : public VideoPlayerService {
 public:
  explicit CachedVideoPlayerService(std::shared_ptr<platform::FileCacheManager> cacheManager);
  // Fails with Exception("Failed to load video") when the look-up or the controller fails; a
  // failed background download is not observed.
  ui::Future<VideoControllerPtr> getControllerForVideo(std::string url) override;
  const std::shared_ptr<platform::FileCacheManager>& cacheManager() const { return cacheManager_; }

 private:
  std::shared_ptr<platform::FileCacheManager> cacheManager_;
};

// The video service; the app's provider scope must override it (its own create fails with
// UnimplementedError).
extern const providers::Provider<std::shared_ptr<VideoPlayerService>> videoPlayerRepositoryProvider;

}  // namespace velk
