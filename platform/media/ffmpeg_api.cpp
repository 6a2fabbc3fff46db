#include "platform/media/ffmpeg_api.h"

#include <dlfcn.h>

#include <cassert>

namespace platform {
namespace {

#define VELK_STRINGIFY2(x) #x
#define VELK_STRINGIFY(x) VELK_STRINGIFY2(x)

// The libraries by the names of the versions the decoder was built against, in the order their
// dependencies need.
struct Library {
  const char* soname;
  void* handle = nullptr;
};
struct Libraries {
  Library avutil{"libavutil.so." VELK_STRINGIFY(LIBAVUTIL_VERSION_MAJOR)};
  Library swscale{"libswscale.so." VELK_STRINGIFY(LIBSWSCALE_VERSION_MAJOR)};
  Library avcodec{"libavcodec.so." VELK_STRINGIFY(LIBAVCODEC_VERSION_MAJOR)};
  Library avformat{"libavformat.so." VELK_STRINGIFY(LIBAVFORMAT_VERSION_MAJOR)};
};

struct Loaded {
  FfmpegApi api;
  std::string error;  // empty when every function is bound
};

Loaded load() {
  Loaded loaded;
  Libraries libraries;
  for (Library* library :
       {&libraries.avutil, &libraries.swscale, &libraries.avcodec, &libraries.avformat}) {
    // The handles stay open for the life of the process: decoders may run at any time.
    library->handle = ::dlopen(library->soname, RTLD_NOW | RTLD_LOCAL);
    if (library->handle == nullptr) {
      const char* why = ::dlerror();
      loaded.error = "Video playback is not available (" +
                     std::string(why != nullptr ? why : library->soname) + ")";
      return loaded;
    }
  }
#define VELK_FFMPEG_BIND(library, function)                                                  \
  loaded.api.function =                                                                      \
      reinterpret_cast<decltype(&::function)>(::dlsym(libraries.library.handle, #function)); \
  if (loaded.api.function == nullptr) {                                                      \
    loaded.error = "Video playback is not available (" #function " is missing from " +       \
                   std::string(libraries.library.soname) + ")";                              \
    return loaded;                                                                           \
  }
  VELK_FFMPEG_FUNCTIONS(VELK_FFMPEG_BIND)
#undef VELK_FFMPEG_BIND

  // Failures reach the screen as the controller's error value; FFmpeg's own console messages
  // would be the module logging, which it does not do.
  loaded.api.av_log_set_level(AV_LOG_QUIET);
  return loaded;
}

const Loaded& loadedOnce() {
  static const Loaded loaded = load();
  return loaded;
}

}  // namespace

const FfmpegApi* loadFfmpeg(std::string& why) {
  const Loaded& loaded = loadedOnce();
  if (!loaded.error.empty()) {
    why = loaded.error;
    return nullptr;
  }
  return &loaded.api;
}

const FfmpegApi& ffmpeg() {
  const Loaded& loaded = loadedOnce();
  assert(loaded.error.empty() && "ffmpeg() before a successful loadFfmpeg()");
  return loaded.api;
}

}  // namespace platform
