/* The C interface a host application embeds the Velk screen module through.
 *
 * Threading: every function must be called on one thread, the host's UI thread, which becomes the
 * module's UI thread; callbacks run on that thread too, from inside the call that triggered them
 * (usually velk_engine_run_tasks or velk_engine_draw_frame). The only exception is the wake-up
 * callback, which may run on any thread.
 *
 * Errors: every function returns a velk_status; no failure crosses this interface as anything
 * else. velk_engine_last_error() tells what the last failure on an engine was.
 *
 * One engine per process: the module keeps its key store, folders and fonts per process, so a
 * second engine cannot be made while one exists, nor after an engine has started the module. */
#ifndef VELK_MODULE_H
#define VELK_MODULE_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#if defined(_WIN32)
#define VELK_EXPORT __declspec(dllexport)
#else
#define VELK_EXPORT __attribute__((visibility("default")))
#endif

typedef enum velk_status {
  VELK_OK = 0,
  /* A null engine, a null or malformed argument, or a value out of range. */
  VELK_ERROR_INVALID_ARGUMENT = 1,
  /* The call does not fit the engine's state (started twice, a second engine, no frame yet). */
  VELK_ERROR_INVALID_STATE = 2,
  /* A debug query found nothing. */
  VELK_ERROR_NOT_FOUND = 3,
  /* The buffer given is smaller than the frame. */
  VELK_ERROR_BUFFER_TOO_SMALL = 4,
  /* The module failed inside the call; velk_engine_last_error() says how. */
  VELK_ERROR_INTERNAL = 5
} velk_status;

/* A short English name of a status ("ok", "invalid argument", ...). Never null. */
VELK_EXPORT const char* velk_status_text(velk_status status);

typedef struct velk_engine velk_engine;

/* Insets in logical pixels. */
typedef struct velk_insets {
  double top;
  double right;
  double bottom;
  double left;
} velk_insets;

typedef struct velk_engine_config {
  /* sizeof(velk_engine_config) as the host was compiled: lets this struct grow. */
  size_t struct_size;
  /* Where the module keeps its key store (created if missing). Required. */
  const char* documents_directory;
  /* Where downloaded media are cached (created if missing). Required. */
  const char* cache_directory;
  /* The module's assets: images, and the "fonts" folder. Required. */
  const char* assets_directory;
  /* The surface in logical pixels (> 0) and its device pixel ratio (> 0). */
  double logical_width;
  double logical_height;
  double device_pixel_ratio;
  /* Status bar, notch and home indicator, in logical pixels. */
  velk_insets safe_area;
} velk_engine_config;

/* Makes an engine on the calling thread. The module does not run until velk_engine_start. */
VELK_EXPORT velk_status velk_engine_create(const velk_engine_config* config,
                                           velk_engine** out_engine);

/* Destroys the engine (null is ignored). Reply callbacks still waiting are called with no bytes
 * first. */
VELK_EXPORT void velk_engine_destroy(velk_engine* engine);

/* The text of the last failure on this engine ("" when there was none). Valid until the next call
 * on the engine. */
VELK_EXPORT const char* velk_engine_last_error(const velk_engine* engine);

/* Runs the module's entry point. Start-up continues in tasks (velk_engine_run_tasks); a failure
 * there is reported through the error callback. */
VELK_EXPORT velk_status velk_engine_start(velk_engine* engine);

/* Tasks ------------------------------------------------------------------------------------- */

/* Runs every task, microtask and timer that is due now. */
VELK_EXPORT velk_status velk_engine_run_tasks(velk_engine* engine);

/* Milliseconds until the next timer falls due (0 when work is ready now), or -1 when nothing is
 * waiting for time. Work posted later from other threads is announced by the wake-up callback. */
VELK_EXPORT velk_status velk_engine_next_task_delay(velk_engine* engine, int64_t* out_milliseconds);

/* Called, on any thread, whenever work is posted to the engine; the host should then come round
 * to velk_engine_run_tasks on its UI thread. */
typedef void (*velk_wake_callback)(void* user_data);
VELK_EXPORT velk_status velk_engine_set_wake_callback(velk_engine* engine,
                                                      velk_wake_callback callback, void* user_data);

/* Platform messages -------------------------------------------------------------------------- */

/* The module's answer to a platform message: bytes of the channel's codec, or none (null, 0) for
 * "no reply". Called exactly once per message that had a callback. The bytes are valid only
 * during the call. */
typedef void (*velk_reply_callback)(const uint8_t* bytes, size_t length, void* user_data);

/* Delivers a message to the module's handler of `channel` (it waits in the channel's buffer until
 * a handler is installed). `callback` may be null when the host wants no reply. The module's host
 * channel is "com.velk.test_velk_module/result", standard method codec, method "getResult" with
 * the JSON text of the module keys as its argument. */
VELK_EXPORT velk_status velk_engine_send_platform_message(velk_engine* engine, const char* channel,
                                                          const uint8_t* bytes, size_t length,
                                                          velk_reply_callback callback,
                                                          void* user_data);

/* Surface and input ------------------------------------------------------------------------- */

/* New surface metrics (same units and rules as the config). */
VELK_EXPORT velk_status velk_engine_set_viewport(velk_engine* engine, double logical_width,
                                                 double logical_height, double device_pixel_ratio,
                                                 velk_insets safe_area);

typedef enum velk_pointer_phase {
  VELK_POINTER_DOWN = 0,
  VELK_POINTER_MOVE = 1,
  VELK_POINTER_UP = 2,
  VELK_POINTER_CANCEL = 3,
  /* A mouse wheel or trackpad scroll: scroll_dx / scroll_dy, no press. */
  VELK_POINTER_SCROLL = 4
} velk_pointer_phase;

typedef struct velk_pointer_event {
  velk_pointer_phase phase;
  /* Identifies one press from its down to its up or cancel. */
  int32_t pointer;
  /* Position in logical pixels from the surface's top left. */
  double x;
  double y;
  /* Scroll amount in logical pixels (VELK_POINTER_SCROLL only; positive moves content up). */
  double scroll_dx;
  double scroll_dy;
} velk_pointer_event;

/* Feeds one touch (or scroll) event. A move or up without a down is ignored. */
VELK_EXPORT velk_status velk_engine_send_pointer_event(velk_engine* engine,
                                                       const velk_pointer_event* event);

/* The system's back gesture or button: the module's top route goes when there is one below it.
 * *out_handled becomes 1 when a route was popped, 0 when the module is on its first route (the
 * host may then close the module). */
VELK_EXPORT velk_status velk_engine_pop_route(velk_engine* engine, int* out_handled);

/* Frames ----------------------------------------------------------------------------------- */

/* *out_needed becomes 1 when the module asked for a frame since the last one, else 0. */
VELK_EXPORT velk_status velk_engine_needs_frame(velk_engine* engine, int* out_needed);

/* Builds, lays out, paints and rasterises a frame stamped now. */
VELK_EXPORT velk_status velk_engine_draw_frame(velk_engine* engine);

/* The last frame's size in physical pixels; VELK_ERROR_INVALID_STATE before the first frame. */
VELK_EXPORT velk_status velk_engine_frame_size(velk_engine* engine, int32_t* out_width,
                                               int32_t* out_height);

/* Copies the last frame into `buffer` as RGBA bytes (R, G, B, A per pixel, straight alpha),
 * `stride` bytes per row. The buffer must hold the whole frame: width * 4 <= stride and
 * height * stride <= buffer_size. The same as velk_engine_read_pixels_region with
 * VELK_PIXEL_FORMAT_RGBA8888 and no region. */
VELK_EXPORT velk_status velk_engine_read_pixels(velk_engine* engine, uint8_t* buffer,
                                                size_t buffer_size, size_t stride);

/* The layouts a frame can be read out in; 4 bytes per pixel either way. */
typedef enum velk_pixel_format {
  /* R, G, B, A bytes, straight alpha: velk_engine_read_pixels's layout. Converted from the
   * module's own pixels as they are copied. */
  VELK_PIXEL_FORMAT_RGBA8888 = 0,
  /* The module's own pixels, copied as they are (the cheapest read-out, a plain copy): B, G, R,
   * A bytes with premultiplied alpha, i.e. one 32-bit 0xAARRGGBB word per pixel in a
   * little-endian host's byte order (SDL_PIXELFORMAT_ARGB8888, Core Video's
   * kCVPixelFormatType_32BGRA with premultiplied alpha, Cairo's and pixman's ARGB32). */
  VELK_PIXEL_FORMAT_BGRA8888_PREMULTIPLIED = 1
} velk_pixel_format;

/* A rectangle of the frame in physical pixels. */
typedef struct velk_rect {
  int32_t x;
  int32_t y;
  int32_t width;
  int32_t height;
} velk_rect;

/* Takes the frame's damage: the rectangle around every pixel that the frames drawn since the
 * last call changed (the whole frame on the first call and after the frame's size changed;
 * {0, 0, 0, 0} when nothing changed). The next call starts afresh. A host that keeps the pixels
 * it read last brings them up to date by copying only this rectangle, and presents only it:
 *
 *   velk_engine_draw_frame(engine);
 *   velk_rect damage;
 *   velk_engine_take_frame_damage(engine, &damage);
 *   if (damage.width > 0)
 *     velk_engine_read_pixels_region(engine, VELK_PIXEL_FORMAT_BGRA8888_PREMULTIPLIED, &damage,
 *                                    pixels, pixels_size, stride);
 */
VELK_EXPORT velk_status velk_engine_take_frame_damage(velk_engine* engine, velk_rect* out_damage);

/* Copies `region` of the last frame (NULL: all of it) into `buffer` in `format`. The buffer is
 * laid out as a whole frame, `stride` bytes per row, under the size rules of
 * velk_engine_read_pixels: pixel (x, y) goes to buffer + y * stride + x * 4, and nothing outside
 * the region is written. A region that is not inside the frame is VELK_ERROR_INVALID_ARGUMENT. */
VELK_EXPORT velk_status velk_engine_read_pixels_region(velk_engine* engine,
                                                       velk_pixel_format format,
                                                       const velk_rect* region, uint8_t* buffer,
                                                       size_t buffer_size, size_t stride);

/* Calls to the host -------------------------------------------------------------------------- */

/* The module asks the host to close it (leave the module's screen). */
typedef void (*velk_close_callback)(void* user_data);
VELK_EXPORT velk_status velk_engine_set_close_callback(velk_engine* engine,
                                                       velk_close_callback callback,
                                                       void* user_data);

typedef enum velk_brightness {
  VELK_BRIGHTNESS_UNSET = 0,
  VELK_BRIGHTNESS_LIGHT = 1,
  VELK_BRIGHTNESS_DARK = 2
} velk_brightness;

/* How the module wants the system status bar to look; unset parts stay as the host has them. */
typedef struct velk_status_bar_style {
  /* Non-zero when `color` is set. */
  int has_color;
  /* The bar's background, 0xAARRGGBB (0x00000000 is transparent). */
  uint32_t color;
  /* The brightness of the bar's icons and text. */
  velk_brightness icon_brightness;
} velk_status_bar_style;

typedef void (*velk_status_bar_callback)(const velk_status_bar_style* style, void* user_data);
VELK_EXPORT velk_status velk_engine_set_status_bar_callback(velk_engine* engine,
                                                            velk_status_bar_callback callback,
                                                            void* user_data);

/* Failures inside the module (a failed start-up, an error while building a screen). The message
 * is valid only during the call. Without a callback they are written to standard error. */
typedef void (*velk_error_callback)(const char* message, void* user_data);
VELK_EXPORT velk_status velk_engine_set_error_callback(velk_engine* engine,
                                                       velk_error_callback callback,
                                                       void* user_data);

/* Debug queries, for test drivers ----------------------------------------------------------- */

/* The centre, in logical pixels, of the first element on the last frame that shows exactly
 * `text` and can be touched there (a text covered by another screen does not count).
 * VELK_ERROR_NOT_FOUND when there is none. */
VELK_EXPORT velk_status velk_engine_debug_find_text(velk_engine* engine, const char* text,
                                                    double* out_x, double* out_y);

/* The same for the first element whose key is the value key `value`. */
VELK_EXPORT velk_status velk_engine_debug_find_key(velk_engine* engine, const char* value,
                                                   double* out_x, double* out_y);

/* A digest of what the last frame shows (texts and where they are): equal digests of two frames
 * mean nothing a user reads has moved. */
VELK_EXPORT velk_status velk_engine_debug_scene_digest(velk_engine* engine, uint64_t* out_digest);

#ifdef __cplusplus
}
#endif

#endif /* VELK_MODULE_H */
