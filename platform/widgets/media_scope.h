#pragma once

#include <filesystem>
#include <memory>

#include "platform/cache/file_cache_manager.h"
#include "platform/media/image_cache.h"
#include "platform/media/image_decoder.h"
#include "ui/widgets/framework.h"

namespace platform {

// What network pictures are loaded with: the file cache for their bytes, the decoder pool and
// the cache of decoded images. One per engine, destroyed before its runner.
class MediaServices {
 public:
  // Services on `runner` whose file cache lives in `cacheDirectory`.
  MediaServices(ui::TaskRunner& runner, std::filesystem::path cacheDirectory);
  // Services over a file cache made elsewhere (shared with the video service).
  MediaServices(ui::TaskRunner& runner, std::shared_ptr<FileCacheManager> fileCache);
  ~MediaServices();
  MediaServices(const MediaServices&) = delete;
  MediaServices& operator=(const MediaServices&) = delete;

  FileCacheManager& fileCache() const { return *fileCache_; }
  const std::shared_ptr<FileCacheManager>& fileCachePtr() const { return fileCache_; }
  ImageDecoder& decoder() const { return *decoder_; }
  ImageCache& imageCache() const { return *imageCache_; }
  // Sizes the decoded-image budget for a surface of `width` x `height` device pixels.
  void setSurfaceSize(int width, int height);

  // The services used where no MediaScope is above: set by the embedding at start-up.
  static void setFallback(std::shared_ptr<MediaServices> services);
  static std::shared_ptr<MediaServices> fallback();

 private:
  std::shared_ptr<FileCacheManager> fileCache_;
  std::unique_ptr<ImageCache> imageCache_;
  std::unique_ptr<ImageDecoder> decoder_;
};

// Hands MediaServices down the tree to the network image widgets below.
class MediaScope : public ui::InheritedWidget {
 public:
  struct Args {
    ui::KeyPtr key = {};
    std::shared_ptr<MediaServices> services = {};
    ui::WidgetPtr child = {};
  };
  explicit MediaScope(Args args);
  // The services of the nearest scope above `context`, else the fallback; may be null.
  static std::shared_ptr<MediaServices> of(ui::BuildContext& context);
  bool updateShouldNotify(const ui::InheritedWidget& oldWidget) const override;

 private:
  std::shared_ptr<MediaServices> services_;
};

}  // namespace platform
