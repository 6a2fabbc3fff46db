/*
 * Builds each engine's media services (file cache, decoded-image cache, decoder) and lets widgets
 * find them. MediaScope::of looks for the nearest scope above a context and otherwise falls back
 * to a process-wide instance. That instance is registered with setFallback, guarded by a mutex and
 * held only weakly.
 */
#include "platform/widgets/media_scope.h"

#include <cassert>
#include <mutex>

namespace platform {
namespace {

// Function-local statics are created on first use, so the mutex and the pointer exist before any
// caller locks them.
std::mutex& fallbackMutex() {
  static std::mutex mutex;
  return mutex;
}

std::weak_ptr<MediaServices>& fallbackServices() {
  static std::weak_ptr<MediaServices> services;
  return services;
}

}  // namespace

MediaServices::MediaServices(ui::TaskRunner& runner, std::filesystem::path cacheDirectory)
    : MediaServices(runner, std::make_shared<FileCacheManager>(
                                runner, FileCacheOptions{.directory = std::move(cacheDirectory)})) {
}

MediaServices::MediaServices(ui::TaskRunner& runner, std::shared_ptr<FileCacheManager> fileCache)
    : fileCache_(std::move(fileCache)),
      imageCache_(std::make_unique<ImageCache>()),
      decoder_(std::make_unique<ImageDecoder>(runner)) {
  assert(fileCache_ && "media services need a file cache");
}

MediaServices::~MediaServices() = default;

void MediaServices::setSurfaceSize(int width, int height) {
  imageCache_->setMaxBytes(ImageCache::budgetForSurface(width, height));
}

// The fallback is held weakly: whoever sets it owns it and destroys it before the runner.
void MediaServices::setFallback(std::shared_ptr<MediaServices> services) {
  std::lock_guard lock(fallbackMutex());
  fallbackServices() = services;
}

std::shared_ptr<MediaServices> MediaServices::fallback() {
  std::lock_guard lock(fallbackMutex());
  // lock() yields null once every owner has let go, so callers must handle an empty result.
  return fallbackServices().lock();
}

MediaScope::MediaScope(Args args)
    : InheritedWidget(std::move(args.key), std::move(args.child)),
      services_(std::move(args.services)) {}

std::shared_ptr<MediaServices> MediaScope::of(ui::BuildContext& context) {
  if (const auto* scope = context.dependOnInheritedWidgetOfExactType<MediaScope>()) {
    // A scope that holds null services does not hide the fallback; lookup goes on to it.
    if (scope->services_) return scope->services_;
  }
  return MediaServices::fallback();
}

bool MediaScope::updateShouldNotify(const ui::InheritedWidget& oldWidget) const {
  // Pointers are compared, not contents: dependents rebuild only when a different services object
  // is handed down.
  return static_cast<const MediaScope&>(oldWidget).services_ != services_;
}

}  // namespace platform
