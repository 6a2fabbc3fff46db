/* The C interface seen from a C host: an engine is made, started, given keys over the host
 * channel and drawn, and bad input comes back as status codes. Exits non-zero on the first
 * failed check. */
#define _POSIX_C_SOURCE 199309L
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include "velk/velk_module.h"

static int failures = 0;

#define CHECK(cond)                                                            \
  do {                                                                         \
    if (!(cond)) {                                                             \
      fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #cond); \
      ++failures;                                                              \
    }                                                                          \
  } while (0)

struct reply_box {
  int calls;
  uint8_t bytes[256];
  size_t length;
};

static void on_reply(const uint8_t* bytes, size_t length, void* user_data) {
  struct reply_box* box = (struct reply_box*)user_data;
  box->calls++;
  box->length = length < sizeof box->bytes ? length : sizeof box->bytes;
  if (bytes != NULL) memcpy(box->bytes, bytes, box->length);
}

struct status_bar_box {
  int calls;
  int transparent_calls;
};

static void on_status_bar(const velk_status_bar_style* style, void* user_data) {
  struct status_bar_box* box = (struct status_bar_box*)user_data;
  box->calls++;
  if (style->has_color && style->color == 0x00000000u) box->transparent_calls++;
}

static void on_error(const char* message, void* user_data) {
  (void)user_data;
  fprintf(stderr, "module error: %s\n", message);
}

/* Appends a standard-codec string value (type 7, size byte, UTF-8) of a short text. */
static size_t put_string(uint8_t* out, const char* text) {
  size_t n = strlen(text);
  out[0] = 7;
  out[1] = (uint8_t)n; /* texts here are shorter than 254 bytes */
  memcpy(out + 2, text, n);
  return n + 2;
}

/* The size of the file at `path`, or -1 when it cannot be read. */
static long file_size(const char* path) {
  FILE* file = fopen(path, "rb");
  if (file == NULL) return -1;
  fseek(file, 0, SEEK_END);
  long size = ftell(file);
  fclose(file);
  return size;
}

/* Runs tasks and frames, the way a host's loop does, until `done` becomes non-zero (or about ten
 * seconds of rounds have gone by: the key store opens on a worker thread). */
/* Whether a shared object whose path holds `name` is mapped into this process. */
static int is_loaded(const char* name) {
  FILE* maps = fopen("/proc/self/maps", "r");
  if (maps == NULL) return -1;
  char line[1024];
  int found = 0;
  while (!found && fgets(line, sizeof line, maps) != NULL) found = strstr(line, name) != NULL;
  fclose(maps);
  return found;
}

static void run_until(velk_engine* engine, const int* done) {
  const struct timespec pause = {0, 1000000};
  for (int round = 0; round < 10000 && !*done; ++round) {
    int needed = 0;
    CHECK(velk_engine_run_tasks(engine) == VELK_OK);
    CHECK(velk_engine_needs_frame(engine, &needed) == VELK_OK);
    if (needed) CHECK(velk_engine_draw_frame(engine) == VELK_OK);
    if (!*done) nanosleep(&pause, NULL);
  }
}

int main(int argc, char** argv) {
  char documents[512], cache[512];
  const char* base = argc > 1 ? argv[1] : ".";
  const char* assets = argc > 2 ? argv[2] : "assets";
  snprintf(documents, sizeof documents, "%s/documents", base);
  snprintf(cache, sizeof cache, "%s/cache", base);

  velk_engine_config config;
  memset(&config, 0, sizeof config);
  config.struct_size = sizeof config;
  config.documents_directory = documents;
  config.cache_directory = cache;
  config.assets_directory = assets;
  config.logical_width = 390;
  config.logical_height = 844;
  config.device_pixel_ratio = 1;
  config.safe_area.top = 47;

  /* Bad configurations are refused without an engine. */
  velk_engine* engine = (velk_engine*)0x1;
  CHECK(velk_engine_create(NULL, &engine) == VELK_ERROR_INVALID_ARGUMENT);
  CHECK(engine == NULL);
  velk_engine_config bad = config;
  bad.device_pixel_ratio = 0;
  CHECK(velk_engine_create(&bad, &engine) == VELK_ERROR_INVALID_ARGUMENT);
  bad = config;
  bad.documents_directory = NULL;
  CHECK(velk_engine_create(&bad, &engine) == VELK_ERROR_INVALID_ARGUMENT);
  CHECK(velk_engine_run_tasks(NULL) == VELK_ERROR_INVALID_ARGUMENT);

  CHECK(velk_engine_create(&config, &engine) == VELK_OK);
  if (engine == NULL) return 1;
  velk_engine* second = NULL;
  CHECK(velk_engine_create(&config, &second) == VELK_ERROR_INVALID_STATE);

  struct status_bar_box status_bar = {0};
  CHECK(velk_engine_set_status_bar_callback(engine, on_status_bar, &status_bar) == VELK_OK);
  CHECK(velk_engine_set_error_callback(engine, on_error, NULL) == VELK_OK);

  /* Keys sent before start-up wait in the channel's buffer. */
  uint8_t call[256];
  size_t n = put_string(call, "getResult");
  n += put_string(call + n,
                  "{\"apiKey\":\"k\",\"userId\":\"u\",\"startingPage\":\"velkModuleMenu\"}");
  struct reply_box keys_reply = {0};
  CHECK(velk_engine_send_platform_message(engine, "com.velk.test_velk_module/result", call, n,
                                          on_reply, &keys_reply) == VELK_OK);

  CHECK(velk_engine_start(engine) == VELK_OK);
  CHECK(velk_engine_start(engine) == VELK_ERROR_INVALID_STATE);
  run_until(engine, &keys_reply.calls);

  /* The status bar went transparent (once, at start-up); the keys got a success envelope with a
   * null result. */
  CHECK(status_bar.transparent_calls == 1);
  CHECK(keys_reply.calls == 1);
  CHECK(keys_reply.length == 2 && keys_reply.bytes[0] == 0 && keys_reply.bytes[1] == 0);

  /* A message that is not a method call is answered with an error envelope. */
  const uint8_t junk[] = {0xff, 0x01};
  struct reply_box junk_reply = {0};
  CHECK(velk_engine_send_platform_message(engine, "com.velk.test_velk_module/result", junk,
                                          sizeof junk, on_reply, &junk_reply) == VELK_OK);
  run_until(engine, &junk_reply.calls);
  CHECK(junk_reply.calls == 1 && junk_reply.length > 0 && junk_reply.bytes[0] == 1);
  CHECK(velk_engine_send_platform_message(engine, NULL, junk, 1, NULL, NULL) ==
        VELK_ERROR_INVALID_ARGUMENT);

  /* A frame, read into a buffer with a wider stride than needed. */
  CHECK(velk_engine_draw_frame(engine) == VELK_OK);
  int32_t width = 0, height = 0;
  CHECK(velk_engine_frame_size(engine, &width, &height) == VELK_OK);
  CHECK(width == 390 && height == 844);
  size_t stride = (size_t)width * 4 + 16;
  uint8_t* pixels = (uint8_t*)malloc(stride * (size_t)height);
  CHECK(velk_engine_read_pixels(engine, pixels, stride * (size_t)height - 1, stride) ==
        VELK_ERROR_BUFFER_TOO_SMALL);
  CHECK(velk_engine_read_pixels(engine, pixels, stride * (size_t)height, stride) == VELK_OK);
  /* The page is opaque. */
  CHECK(pixels[3] == 255);

  /* The surface's own pixels are the same page: B, G, R, A of the opaque RGBA pixels. */
  size_t size = stride * (size_t)height;
  uint8_t* own = (uint8_t*)malloc(size);
  CHECK(velk_engine_read_pixels_region(engine, VELK_PIXEL_FORMAT_BGRA8888_PREMULTIPLIED, NULL,
                                       own, size, stride) == VELK_OK);
  int same = 1;
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) {
      const uint8_t* a = pixels + (size_t)y * stride + (size_t)x * 4;
      const uint8_t* b = own + (size_t)y * stride + (size_t)x * 4;
      if (a[3] != 255 || b[0] != a[2] || b[1] != a[1] || b[2] != a[0] || b[3] != 255) same = 0;
    }
  }
  CHECK(same);
  /* A region is written alone, where it is in the frame. */
  memset(own, 0xee, size);
  velk_rect region = {10, 20, 30, 40};
  CHECK(velk_engine_read_pixels_region(engine, VELK_PIXEL_FORMAT_RGBA8888, &region, own, size,
                                       stride) == VELK_OK);
  CHECK(memcmp(own + 20 * stride + 10 * 4, pixels + 20 * stride + 10 * 4, 30 * 4) == 0);
  CHECK(memcmp(own + 59 * stride + 10 * 4, pixels + 59 * stride + 10 * 4, 30 * 4) == 0);
  CHECK(own[19 * stride + 10 * 4] == 0xee && own[20 * stride + 9 * 4] == 0xee &&
        own[20 * stride + 40 * 4] == 0xee && own[60 * stride + 10 * 4] == 0xee);
  velk_rect outside = {380, 0, 20, 10};
  CHECK(velk_engine_read_pixels_region(engine, VELK_PIXEL_FORMAT_RGBA8888, &outside, own, size,
                                       stride) == VELK_ERROR_INVALID_ARGUMENT);
  CHECK(velk_engine_read_pixels_region(engine, (velk_pixel_format)7, NULL, own, size, stride) ==
        VELK_ERROR_INVALID_ARGUMENT);
  free(own);
  free(pixels);
  /* A screen without a video has not loaded the video stack. */
  CHECK(is_loaded("libavcodec") == 0);
  CHECK(is_loaded("libavformat") == 0);

  /* Damage: the whole first frame, then nothing while nothing changes. */
  velk_rect damage = {-1, -1, -1, -1};
  CHECK(velk_engine_take_frame_damage(engine, &damage) == VELK_OK);
  CHECK(damage.x == 0 && damage.y == 0 && damage.width == width && damage.height == height);
  CHECK(velk_engine_take_frame_damage(engine, &damage) == VELK_OK);
  CHECK(damage.width == 0 && damage.height == 0);
  CHECK(velk_engine_draw_frame(engine) == VELK_OK);
  CHECK(velk_engine_take_frame_damage(engine, &damage) == VELK_OK);
  CHECK(damage.width == 0 && damage.height == 0);
  CHECK(velk_engine_take_frame_damage(engine, NULL) == VELK_ERROR_INVALID_ARGUMENT);

  /* Input and viewport: bad values are refused, good ones accepted. */
  velk_pointer_event down = {VELK_POINTER_DOWN, 1, 100, 100, 0, 0};
  velk_pointer_event up = {VELK_POINTER_UP, 1, 100, 100, 0, 0};
  CHECK(velk_engine_send_pointer_event(engine, &down) == VELK_OK);
  CHECK(velk_engine_send_pointer_event(engine, &down) == VELK_ERROR_INVALID_STATE);
  CHECK(velk_engine_send_pointer_event(engine, &up) == VELK_OK);
  CHECK(velk_engine_send_pointer_event(engine, NULL) == VELK_ERROR_INVALID_ARGUMENT);
  velk_insets none = {0, 0, 0, 0};
  CHECK(velk_engine_set_viewport(engine, -1, 100, 1, none) == VELK_ERROR_INVALID_ARGUMENT);
  CHECK(velk_engine_set_viewport(engine, 400, 800, 2, none) == VELK_OK);
  CHECK(velk_engine_draw_frame(engine) == VELK_OK);
  CHECK(velk_engine_frame_size(engine, &width, &height) == VELK_OK);
  CHECK(width == 800 && height == 1600);
  /* A frame of a new size is damaged all over. */
  CHECK(velk_engine_take_frame_damage(engine, &damage) == VELK_OK);
  CHECK(damage.x == 0 && damage.y == 0 && damage.width == 800 && damage.height == 1600);

  double x = 0, y = 0;
  CHECK(velk_engine_debug_find_text(engine, "no such text anywhere", &x, &y) ==
        VELK_ERROR_NOT_FOUND);

  /* A reply still owed when the engine goes is answered with no bytes. */
  struct reply_box late = {0};
  n = put_string(call, "getResult");
  n += put_string(call + n, "{}");
  CHECK(velk_engine_send_platform_message(engine, "com.velk.test_velk_module/result", call, n,
                                          on_reply, &late) == VELK_OK);
  velk_engine_destroy(engine);
  CHECK(late.calls == 1);

  /* The host may start the module again with a new engine: it reopens the key store the first
   * one closed (its lock released) and appends the new keys after the old ones. */
  char box_path[600];
  snprintf(box_path, sizeof box_path, "%s/modulekeys.hive", documents);
  long first_size = file_size(box_path);
  CHECK(first_size > 0);
  CHECK(velk_engine_create(&config, &engine) == VELK_OK);
  if (engine == NULL) return 1;
  CHECK(velk_engine_start(engine) == VELK_OK);
  struct reply_box again = {0};
  n = put_string(call, "getResult");
  n += put_string(call + n, "{\"apiKey\":\"k2\",\"userId\":\"u\"}");
  CHECK(velk_engine_send_platform_message(engine, "com.velk.test_velk_module/result", call, n,
                                          on_reply, &again) == VELK_OK);
  run_until(engine, &again.calls);
  CHECK(again.length == 2 && again.bytes[0] == 0);
  CHECK(velk_engine_draw_frame(engine) == VELK_OK);
  velk_engine_destroy(engine);
  CHECK(file_size(box_path) > first_size);

  if (failures == 0) printf("velk_module C test: all checks passed\n");
  return failures == 0 ? 0 : 1;
}
