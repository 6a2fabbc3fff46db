# Third-party libraries, found once for every layer (Debian packages from scripts/setup-deps).
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(nlohmann_json 3 REQUIRED)
find_package(ZLIB REQUIRED)
pkg_check_modules(CAIRO REQUIRED IMPORTED_TARGET cairo)
pkg_check_modules(PANGO REQUIRED IMPORTED_TARGET pangocairo pangoft2 fontconfig)
pkg_check_modules(RSVG REQUIRED IMPORTED_TARGET librsvg-2.0)
pkg_check_modules(IMAGECODECS REQUIRED IMPORTED_TARGET libpng libturbojpeg)
pkg_check_modules(FFMPEG REQUIRED IMPORTED_TARGET libavformat libavcodec libswscale libavutil)
pkg_check_modules(CURL REQUIRED IMPORTED_TARGET libcurl)
pkg_check_modules(SDL2 IMPORTED_TARGET sdl2)

# FFmpeg's headers without its libraries: the video decoder loads the libraries the first time
# it plays a video (platform/media/ffmpeg_api.cpp). Programs that call FFmpeg themselves (test
# fixtures, benchmarks, the media tool) link PkgConfig::FFMPEG.
add_library(velk_ffmpeg_headers INTERFACE)
target_include_directories(velk_ffmpeg_headers SYSTEM INTERFACE ${FFMPEG_INCLUDE_DIRS})
