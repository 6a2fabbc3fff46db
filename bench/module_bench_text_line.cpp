// The yardstick of the module's start-up: a program that loads Cairo and Pango and draws one line
// of text on a 1170 x 2532 surface (390 x 844 at device pixel ratio 3), then copies the pixels out
// as a host would, and says so on its standard output:
//   first-frame objects_at_main=N objects=M
// (the shared objects loaded before main ran, and by the time of the frame). module_bench and
// engine_frames_bench start it as a whole process and time it up to that line.
#include <cairo.h>
#include <pango/pangocairo.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "bench/loaded_objects.h"

int main() {
  const int atMain = bench::loadedSharedObjects();
  constexpr int kWidth = 1170;
  constexpr int kHeight = 2532;
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth, kHeight);
  cairo_t* cr = cairo_create(surface);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  cairo_scale(cr, 3, 3);
  PangoLayout* layout = pango_cairo_create_layout(cr);
  PangoFontDescription* font = pango_font_description_from_string("Sans 16");
  pango_layout_set_font_description(layout, font);
  pango_layout_set_text(layout, "Test your moves", -1);
  cairo_set_source_rgb(cr, 0.2, 0.2, 0.2);
  cairo_move_to(cr, 24, 120);
  pango_cairo_show_layout(cr, layout);
  cairo_surface_flush(surface);
  std::vector<unsigned char> host(std::size_t(kWidth) * kHeight * 4);
  std::memcpy(host.data(), cairo_image_surface_get_data(surface), host.size());
  char line[128];
  const int n = std::snprintf(line, sizeof line, "first-frame objects_at_main=%d objects=%d\n",
                              atMain, bench::loadedSharedObjects());
  if (::write(STDOUT_FILENO, line, std::size_t(n)) != n) return 1;
  pango_font_description_free(font);
  g_object_unref(layout);
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
  return host[0] == 0xFF ? 0 : 1;
}
