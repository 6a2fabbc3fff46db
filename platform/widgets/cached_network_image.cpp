/*
 * Builds a CachedPicture for a network URL: the loader looks the URL up in the file cache,
 * downloads it on a miss, then decodes that file at the target size. The placeholder and error
 * builders receive the URL, and the fade, alignment and filter settings pass straight through. The
 * image cache keys entries on the URL together with the target size, so each decode size of one
 * URL is its own entry.
 */
#include "platform/widgets/cached_network_image.h"

#include <filesystem>
#include <memory>
#include <stdexcept>

#include "platform/widgets/cached_picture.h"
#include "platform/widgets/media_scope.h"
#include "ui/async/task.h"
#include "ui/widgets/basic.h"
#include "ui/widgets/container.h"

namespace platform {
namespace {

// Reads the picture's bytes from the file cache (downloading them on a miss) and decodes them
// on the decoder's workers. Holds the services weakly: their file cache owns the downloads
// this awaits.
ui::Task<ui::ImagePtr> loadNetworkImage(std::weak_ptr<MediaServices> weak, std::string url,
                                        TargetSize target) {
  std::optional<std::filesystem::path> file;
  {
    // Each lock lasts for one call and ends before any co_await, so a suspended load does not keep
    // the services alive; if they are gone by the next step, the load fails with runtime_error.
    auto services = weak.lock();
    if (!services) throw std::runtime_error("media services are gone");
    file = services->fileCache().getFileFromCache(url);
  }
  if (!file) {
    ui::Future<std::filesystem::path> download;
    {
      auto services = weak.lock();
      if (!services) throw std::runtime_error("media services are gone");
      download = services->fileCache().downloadFile(url);
    }
    // Suspends until the file cache has the file on disk; its path then feeds the decode below.
    std::filesystem::path path = co_await download;
    file = std::move(path);
  }
  ui::Future<ui::ImagePtr> decoded;
  {
    auto services = weak.lock();
    if (!services) throw std::runtime_error("media services are gone");
    // file is set on both paths above, by the cache hit or by the download.
    decoded = services->decoder().decodeFile(file->string(), target);
  }
  ui::ImagePtr image = co_await decoded;
  co_return image;
}

}  // namespace

CachedNetworkImage::CachedNetworkImage(Args args)
    : StatelessWidget(args.key), args_(std::move(args)) {}

ui::WidgetPtr CachedNetworkImage::build(ui::BuildContext&) const {
  const Args& a = args_;
  const std::string url = a.imageUrl;
  auto placeholder = a.placeholder;
  auto errorWidget = a.errorWidget;
  return ui::make<CachedPicture>({
      .source = url,
      .load =
          [url](const std::shared_ptr<MediaServices>& services, TargetSize target) {
            // An empty URL fails at once with invalid_argument, without touching either cache.
            if (url.empty()) {
              return ui::Future<ui::ImagePtr>::failed(
                  std::make_exception_ptr(std::invalid_argument("No host specified in URI")));
            }
            // The shared_ptr converts to the weak_ptr the helper takes, so the coroutine never
            // owns the services.
            return ui::Future<ui::ImagePtr>(loadNetworkImage(services, url, target));
          },
      // With no placeholder an empty container stands in, so the fade still runs.
      .placeholder =
          [placeholder, url](ui::BuildContext& context) {
            return placeholder ? placeholder(context, url) : ui::make<ui::Container>({});
          },
      .errorWidget =
          [errorWidget, url](ui::BuildContext& context, std::exception_ptr error) {
            return errorWidget ? errorWidget(context, url, error) : ui::SizedBox::shrink();
          },
      .width = a.width,
      .height = a.height,
      .fadeOutDuration = a.fadeOutDuration,
      .fadeOutCurve = a.fadeOutCurve,
      .fadeInDuration = a.fadeInDuration,
      .fadeInCurve = a.fadeInCurve,
      .alignment = a.alignment,
      .filterQuality = a.filterQuality,
  });
}

}  // namespace platform
