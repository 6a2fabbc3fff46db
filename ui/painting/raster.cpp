#include "ui/painting/raster.h"

#include <cairo.h>
#include <sys/mman.h>

#include <algorithm>
#include <cassert>
#include <climits>
#include <cmath>
#include <cstring>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "ui/painting/blur.h"
#include "ui/painting/display_list.h"
#include "ui/painting/layer.h"
#include "ui/painting/raster_threads.h"
#include "ui/painting/text_painter.h"

namespace ui {

// Surface ----------------------------------------------------------------------------------------

void Surface::Unmap::operator()(std::uint8_t* pixels) const { munmap(pixels, bytes); }

Surface::Surface(int width, int height) { resize(width, height); }

Surface::~Surface() {
  if (surface_) cairo_surface_destroy(surface_);
}

Surface::Surface(Surface&& o) noexcept
    : surface_(std::exchange(o.surface_, nullptr)),
      pixels_(std::move(o.pixels_)),
      width_(o.width_),
      height_(o.height_) {}

Surface& Surface::operator=(Surface&& o) noexcept {
  if (this != &o) {
    if (surface_) cairo_surface_destroy(surface_);
    surface_ = std::exchange(o.surface_, nullptr);
    pixels_ = std::move(o.pixels_);
    width_ = o.width_;
    height_ = o.height_;
  }
  return *this;
}

void Surface::resize(int width, int height) {
  width = std::max(0, width);
  height = std::max(0, height);
  if (surface_) cairo_surface_destroy(surface_);
  surface_ = nullptr;
  width_ = width;
  height_ = height;
  const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, width);
  const std::size_t bytes = std::size_t(std::max(0, stride)) * std::size_t(height);
  if (bytes == 0) {
    surface_ = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    return;
  }
  if (!pixels_ || bytes > pixels_.get_deleter().bytes) {
    pixels_.reset();  // the old memory goes before the new is taken
    void* mapped = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) throw std::bad_alloc();
    // Zeroed by the system; a hint only, so its failure changes nothing.
    madvise(mapped, bytes, MADV_HUGEPAGE);
    pixels_ =
        std::unique_ptr<std::uint8_t, Unmap>(static_cast<std::uint8_t*>(mapped), Unmap{bytes});
  }
  surface_ = cairo_image_surface_create_for_data(pixels_.get(), CAIRO_FORMAT_ARGB32, width, height,
                                                 stride);
}

int Surface::stride() const { return cairo_image_surface_get_stride(surface_); }

std::uint8_t* Surface::data() {
  cairo_surface_flush(surface_);
  return cairo_image_surface_get_data(surface_);
}

const std::uint8_t* Surface::data() const {
  cairo_surface_flush(surface_);
  return cairo_image_surface_get_data(surface_);
}

void Surface::clear(Color color) {
  cairo_t* cr = cairo_create(surface_);
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_set_source_rgba(cr, color.red() / 255.0, color.green() / 255.0, color.blue() / 255.0,
                        color.opacity());
  cairo_paint(cr);
  cairo_destroy(cr);
}

Color Surface::pixel(int x, int y) const {
  assert(x >= 0 && y >= 0 && x < width_ && y < height_ && "Surface::pixel out of range");
  std::uint32_t v;
  std::memcpy(&v, data() + y * stride() + x * 4, 4);
  int a = int(v >> 24);
  if (a == 0) return Color(0);
  auto un = [a](int c) { return std::min(255, (c * 255 + a / 2) / a); };
  return Color::fromARGB(a, un(int((v >> 16) & 0xff)), un(int((v >> 8) & 0xff)), un(int(v & 0xff)));
}

bool Surface::writePng(const std::string& path) const {
  return cairo_surface_write_to_png(surface_, path.c_str()) == CAIRO_STATUS_SUCCESS;
}

ImagePtr Surface::toImage() const {
  const std::uint8_t* p = data();
  std::vector<std::uint8_t> pixels(p, p + std::size_t(stride()) * height_);
  return Image::fromPixels(width_, height_, stride(), std::move(pixels));
}

namespace {

// Paths and paints ------------------------------------------------------------------------------

void appendPath(cairo_t* cr, const Path& path) {
  for (const Path::Command& c : path.commands()) {
    switch (c.verb) {
      case Path::Verb::moveTo:
        cairo_move_to(cr, c.points[0].dx, c.points[0].dy);
        break;
      case Path::Verb::lineTo:
        cairo_line_to(cr, c.points[0].dx, c.points[0].dy);
        break;
      case Path::Verb::cubicTo:
        cairo_curve_to(cr, c.points[0].dx, c.points[0].dy, c.points[1].dx, c.points[1].dy,
                       c.points[2].dx, c.points[2].dy);
        break;
      case Path::Verb::close:
        cairo_close_path(cr);
        break;
    }
  }
  cairo_set_fill_rule(cr, path.fillType() == PathFillType::evenOdd ? CAIRO_FILL_RULE_EVEN_ODD
                                                                   : CAIRO_FILL_RULE_WINDING);
}

void appendRRect(cairo_t* cr, const RRect& rrect) {
  if (rrect.isRect()) {
    cairo_rectangle(cr, rrect.rect.left, rrect.rect.top, rrect.rect.width(), rrect.rect.height());
    return;
  }
  Path p;
  p.addRRect(rrect);
  appendPath(cr, p);
}

void setColor(cairo_t* cr, Color c) {
  cairo_set_source_rgba(cr, c.red() / 255.0, c.green() / 255.0, c.blue() / 255.0, c.opacity());
}

void setSource(cairo_t* cr, const Paint& paint) {
  if (!paint.shader || paint.shader->colors.empty()) {
    setColor(cr, paint.color);
    return;
  }
  const LinearGradientShader& g = *paint.shader;
  cairo_pattern_t* pattern = cairo_pattern_create_linear(g.from.dx, g.from.dy, g.to.dx, g.to.dy);
  std::size_t n = g.colors.size();
  double alpha = paint.color.opacity();
  for (std::size_t i = 0; i < n; ++i) {
    double stop = i < g.stops.size() ? g.stops[i] : (n == 1 ? 0.0 : double(i) / double(n - 1));
    Color c = g.colors[i];
    cairo_pattern_add_color_stop_rgba(pattern, std::clamp(stop, 0.0, 1.0), c.red() / 255.0,
                                      c.green() / 255.0, c.blue() / 255.0, c.opacity() * alpha);
  }
  cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
  cairo_set_source(cr, pattern);
  cairo_pattern_destroy(pattern);
}

void setStroke(cairo_t* cr, const Paint& paint) {
  double width = paint.strokeWidth;
  if (width <= 0) {
    // A hairline: one device pixel whatever the transform.
    double dx = 1;
    double dy = 0;
    cairo_device_to_user_distance(cr, &dx, &dy);
    width = std::hypot(dx, dy);
  }
  cairo_set_line_width(cr, width);
  switch (paint.strokeCap) {
    case StrokeCap::butt:
      cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
      break;
    case StrokeCap::round:
      cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
      break;
    case StrokeCap::square:
      cairo_set_line_cap(cr, CAIRO_LINE_CAP_SQUARE);
      break;
  }
  switch (paint.strokeJoin) {
    case StrokeJoin::miter:
      cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
      break;
    case StrokeJoin::round:
      cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
      break;
    case StrokeJoin::bevel:
      cairo_set_line_join(cr, CAIRO_LINE_JOIN_BEVEL);
      break;
  }
}

// Fills or strokes the current path with `paint`.
void finishShape(cairo_t* cr, const Paint& paint) {
  cairo_set_antialias(cr, paint.isAntiAlias ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
  setSource(cr, paint);
  if (paint.style == PaintingStyle::stroke) {
    setStroke(cr, paint);
    cairo_stroke(cr);
  } else {
    cairo_fill(cr);
  }
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_DEFAULT);
}

void applyClip(cairo_t* cr, bool antiAlias) {
  cairo_set_antialias(cr, antiAlias ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
  cairo_clip(cr);
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_DEFAULT);
}

Matrix currentMatrix(cairo_t* cr) {
  cairo_matrix_t m;
  cairo_get_matrix(cr, &m);
  return {m.xx, m.yx, m.xy, m.yy, m.x0, m.y0};
}

// True when `m` scales both axes by the same positive amount and moves.
bool isUniformScaleTranslate(const Matrix& m) {
  return m.isScaleTranslate() && m.xx > 0 && std::abs(m.xx - m.yy) < 1e-9;
}

// Shadow masks ------------------------------------------------------------------------------------

// Draws a mask of `path` (already in device pixels, origin at the shape's device box corner)
// blurred by `sigma` device pixels.
BlurredMask makeMask(const Path& devicePath, Size deviceBox, double sigma) {
  return drawBlurredMask(deviceBox.width, deviceBox.height, sigma, [&](cairo_t* cr) {
    appendPath(cr, devicePath);
    cairo_fill(cr);
  });
}

std::string rrectKey(const RRect& r, double sigma) {
  char buf[256];
  std::snprintf(buf, sizeof buf, "r%.2f,%.2f|%.2f,%.2f,%.2f,%.2f,%.2f,%.2f,%.2f,%.2f|%.3f",
                r.rect.width(), r.rect.height(), r.topLeft.x, r.topLeft.y, r.topRight.x,
                r.topRight.y, r.bottomRight.x, r.bottomRight.y, r.bottomLeft.x, r.bottomLeft.y,
                sigma);
  return buf;
}

RRect scaleRRect(const RRect& r, double s) {
  auto rad = [s](Radius x) { return Radius{x.x * s, x.y * s}; };
  return {Rect{r.rect.left * s, r.rect.top * s, r.rect.right * s, r.rect.bottom * s},
          rad(r.topLeft), rad(r.topRight), rad(r.bottomRight), rad(r.bottomLeft)};
}

// The device pixels that lie whole inside `shape` under `m` (a uniform scale and move; else
// none): the two rectangles of a cross that avoids the rounded corners, each shrunk to whole
// pixels and one more pixel for safety.
cairo_region_t* wholePixelsInside(const Matrix& m, const RRect& shape) {
  cairo_region_t* region = cairo_region_create();
  if (!isUniformScaleTranslate(m)) return region;
  const Rect& r = shape.rect;
  const double left = std::max(shape.topLeft.x, shape.bottomLeft.x);
  const double right = std::max(shape.topRight.x, shape.bottomRight.x);
  const double top = std::max(shape.topLeft.y, shape.topRight.y);
  const double bottom = std::max(shape.bottomLeft.y, shape.bottomRight.y);
  for (const Rect& part : {Rect{r.left + left, r.top, r.right - right, r.bottom},
                           Rect{r.left, r.top + top, r.right, r.bottom - bottom}}) {
    const Rect device = m.transformRect(part);
    const int l = int(std::ceil(device.left)) + 1;
    const int t = int(std::ceil(device.top)) + 1;
    const int rr = int(std::floor(device.right)) - 1;
    const int b = int(std::floor(device.bottom)) - 1;
    if (rr > l && b > t) {
      cairo_rectangle_int_t box{l, t, rr - l, b - t};
      cairo_region_union_rectangle(region, &box);
    }
  }
  return region;
}

using RegionPtr = std::unique_ptr<cairo_region_t, decltype(&cairo_region_destroy)>;

// The device pixels a shadow may leave out beneath `cover` (none without one).
RegionPtr hiddenBeneath(cairo_t* cr, const std::optional<RRect>& cover) {
  return RegionPtr(cover ? wholePixelsInside(currentMatrix(cr), *cover) : nullptr,
                   &cairo_region_destroy);
}

// Makes the rectangles of `region` the current path.
void setRegionPath(cairo_t* cr, const cairo_region_t* region) {
  cairo_new_path(cr);
  for (int i = 0, n = cairo_region_num_rectangles(region); i < n; ++i) {
    cairo_rectangle_int_t box;
    cairo_region_get_rectangle(region, i, &box);
    cairo_rectangle(cr, box.x, box.y, box.width, box.height);
  }
}

// Fills `area` (device pixels, identity matrix) with the current source, except `hidden`.
void fillRegionExcept(cairo_t* cr, const cairo_rectangle_int_t& area,
                      const cairo_region_t* hidden) {
  cairo_region_t* region = cairo_region_create_rectangle(&area);
  if (hidden) cairo_region_subtract(region, hidden);
  setRegionPath(cr, region);
  cairo_fill(cr);
  cairo_region_destroy(region);
}

// Paints a blurred shape. `bounds` is the shape's box in user space; `shapeAt(scale)` gives the
// shape scaled to device pixels with its box at the origin, and `key` names it for the cache.
// `interior`, when given, is the part of the shape (relative to its box) covered more than
// three sigmas deep, as two rectangles (a cross around the corners): the mask is fully opaque
// there, so it is filled plainly, which costs far less than compositing through the mask.
void paintBlurredShape(cairo_t* cr, const Rect& bounds, Color color, double sigma,
                       const std::string& key, const std::function<Path(double)>& shapeAt,
                       std::optional<std::pair<Rect, Rect>> interior = std::nullopt,
                       const cairo_region_t* hidden = nullptr) {
  Matrix m = currentMatrix(cr);
  double scale = isUniformScaleTranslate(m) ? m.xx : 1.0;
  double deviceSigma = sigma * scale;
  const auto held = cachedBlurredMask(key + "@" + std::to_string(scale), [&] {
    return makeMask(shapeAt(scale), bounds.size() * scale, deviceSigma);
  });
  const BlurredMask& mask = *held;
  cairo_save(cr);
  setColor(cr, color);
  if (!isUniformScaleTranslate(m)) {
    cairo_mask_surface(cr, mask.surface, bounds.left - mask.pad, bounds.top - mask.pad);
    cairo_restore(cr);
    return;
  }
  // Device pixels: snap the mask to whole pixels so it is copied, not resampled.
  Offset origin = m.transformPoint(bounds.topLeft());
  cairo_identity_matrix(cr);
  double x = std::round(origin.dx);
  double y = std::round(origin.dy);
  int maskX = int(x) - mask.pad;
  int maskY = int(y) - mask.pad;
  cairo_rectangle_int_t whole{maskX, maskY, cairo_image_surface_get_width(mask.surface),
                              cairo_image_surface_get_height(mask.surface)};
  cairo_region_t* solid = cairo_region_create();
  if (interior) {
    for (const Rect& r : {interior->first, interior->second}) {
      // Whole device pixels inside, one pixel in for safety.
      int l = int(std::ceil(x + r.left * scale)) + 1;
      int t = int(std::ceil(y + r.top * scale)) + 1;
      int rr = int(std::floor(x + r.right * scale)) - 1;
      int b = int(std::floor(y + r.bottom * scale)) - 1;
      if (rr - l >= 4 && b - t >= 4) {
        cairo_rectangle_int_t box{l, t, rr - l, b - t};
        cairo_region_union_rectangle(solid, &box);
      }
    }
  }
  if (cairo_region_is_empty(solid)) {
    cairo_mask_surface(cr, mask.surface, maskX, maskY);
  } else {
    cairo_region_t* band = cairo_region_create_rectangle(&whole);
    cairo_region_subtract(band, solid);
    cairo_save(cr);
    setRegionPath(cr, band);
    cairo_clip(cr);
    cairo_mask_surface(cr, mask.surface, maskX, maskY);
    cairo_restore(cr);
    if (hidden) cairo_region_subtract(solid, hidden);
    setRegionPath(cr, solid);
    cairo_fill(cr);
    cairo_region_destroy(band);
  }
  cairo_region_destroy(solid);
  cairo_restore(cr);
}

// The part of `local` (a rounded rectangle at the origin) deeper than three sigmas inside it,
// as the two rectangles of a cross that avoids the corners.
std::pair<Rect, Rect> solidInterior(const RRect& local, double sigma) {
  double d = sigma * 3;
  double w = local.rect.width();
  double h = local.rect.height();
  double leftRadius = std::max(local.topLeft.x, local.bottomLeft.x);
  double rightRadius = std::max(local.topRight.x, local.bottomRight.x);
  double topRadius = std::max(local.topLeft.y, local.topRight.y);
  double bottomRadius = std::max(local.bottomLeft.y, local.bottomRight.y);
  return {Rect{leftRadius + d, d, w - rightRadius - d, h - d},
          Rect{d, topRadius + d, w - d, h - bottomRadius - d}};
}

// How one axis of a nine-slice shadow divides: the mask's pixels before its middle run, the
// middle run (tiled over the target's middle), and those after it. A box too short for a middle
// has its whole length in the mask ("before") and nothing tiled.
struct SliceAxis {
  // The length of the middle run: whole mask lines alike, drawn side by side as plain tiles (a
  // longer run means fewer tiles, a one-line run stretched would leave the compositing fast paths).
  static constexpr int kRun = 128;
  int small = 0;   // the small box's length, device pixels
  int before = 0;  // mask pixels before the middle run
  bool stretch = false;

  // `lead` and `trail` are the corner lengths at either end, `length` the box's, `reach` the
  // blur's (equal to the mask's margin).
  static SliceAxis of(int lead, int trail, int length, int reach) {
    int ends = lead + trail + 2 * reach;
    if (length < ends) return {length, length + 2 * reach, false};
    return {ends + kRun, reach + lead + reach, true};
  }
};

// Where the slices of a nine-slice mask go along one axis, in device pixels: target lines
// [start, midStart) come from the mask's first `before` lines, [midStart, midEnd) are covered
// with copies of its middle run of `run` lines, and [midEnd, end) take the rest. An axis without
// a middle has all of its length before it (midStart == midEnd == end, run == 0).
struct SliceSpan {
  int start, midStart, midEnd, end, before, run;

  // Placed for a mask `length` lines long whose first line goes at `start` and last before `end`.
  static SliceSpan of(int start, int end, int before, bool stretch, int length) {
    const int run = stretch ? SliceAxis::kRun : 0;
    return {start, start + before, end - (length - before - run), end, before, run};
  }
  int after(int length) const { return length - before - run; }
  // The mask line target line `t` comes from (any line of the run for the middle), -1 outside.
  int maskLine(int t) const {
    if (t < start || t >= end) return -1;
    if (t < midStart) return t - start;
    if (t < midEnd) return before;
    return before + run + (t - midEnd);
  }
};
struct SlicePlacement {
  SliceSpan x, y;
};

// Composites `color` through the nine slices of `mask` placed by `at`, leaving out `hidden`. The
// centre, where the mask is uniform, is filled plainly when the mask is opaque there, or (with
// `plainCentre`) filled with the colour at the mask's level there.
void drawNineSlices(cairo_t* cr, cairo_surface_t* mask, const SlicePlacement& at, Color color,
                    const cairo_region_t* hidden, bool plainCentre) {
  const SliceSpan& x = at.x;
  const SliceSpan& y = at.y;
  const int afterX = x.after(cairo_image_surface_get_width(mask));
  const int afterY = y.after(cairo_image_surface_get_height(mask));
  cairo_save(cr);
  cairo_identity_matrix(cr);
  setColor(cr, color);
  if (hidden && !cairo_region_is_empty(hidden)) {
    // Only what stays visible: the slices are composited through a clip of whole pixels.
    cairo_rectangle_int_t whole{x.start, y.start, x.end - x.start, y.end - y.start};
    cairo_region_t* visible = cairo_region_create_rectangle(&whole);
    cairo_region_subtract(visible, hidden);
    setRegionPath(cr, visible);
    cairo_region_destroy(visible);
    cairo_clip(cr);
  }
  // Only tiles that reach into the clip are drawn (a shadow redrawn in a strip of damage).
  double clipX1, clipY1, clipX2, clipY2;
  cairo_clip_extents(cr, &clipX1, &clipY1, &clipX2, &clipY2);
  // Covers the target box with copies of the mask part [mx, mx + mw) x [my, my + mh), side by
  // side from its top-left (the last ones cut short).
  auto tile = [&](int tx0, int tx1, int ty0, int ty1, int mx, int mw, int my, int mh) {
    if (tx1 <= tx0 || ty1 <= ty0 || mw <= 0 || mh <= 0) return;
    for (int ty = ty0; ty < ty1; ty += mh) {
      if (ty >= clipY2 || ty + mh <= clipY1) continue;
      for (int tx = tx0; tx < tx1; tx += mw) {
        if (tx >= clipX2 || tx + mw <= clipX1) continue;
        cairo_surface_t* part = cairo_surface_create_for_rectangle(
            mask, mx, my, std::min(mw, tx1 - tx), std::min(mh, ty1 - ty));
        cairo_mask_surface(cr, part, tx, ty);
        cairo_surface_destroy(part);
      }
    }
  };
  const int endX = x.before + x.run;
  const int endY = y.before + y.run;
  tile(x.start, x.midStart, y.start, y.midStart, 0, x.before, 0, y.before);       // top left
  tile(x.midStart, x.midEnd, y.start, y.midStart, x.before, x.run, 0, y.before);  // top
  tile(x.midEnd, x.end, y.start, y.midStart, endX, afterX, 0, y.before);          // top right
  tile(x.start, x.midStart, y.midStart, y.midEnd, 0, x.before, y.before, y.run);  // left
  tile(x.midEnd, x.end, y.midStart, y.midEnd, endX, afterX, y.before, y.run);     // right
  tile(x.start, x.midStart, y.midEnd, y.end, 0, x.before, endY, afterY);          // bottom left
  tile(x.midStart, x.midEnd, y.midEnd, y.end, x.before, x.run, endY, afterY);     // bottom
  tile(x.midEnd, x.end, y.midEnd, y.end, endX, afterX, endY, afterY);             // bottom right
  if (x.midEnd > x.midStart && y.midEnd > y.midStart) {
    cairo_surface_flush(mask);
    const std::uint8_t level = cairo_image_surface_get_data(
        mask)[std::size_t(y.before) * cairo_image_surface_get_stride(mask) + x.before];
    cairo_rectangle_int_t centre{x.midStart, y.midStart, x.midEnd - x.midStart,
                                 y.midEnd - y.midStart};
    if (level == 255) {
      fillRegionExcept(cr, centre, hidden);
    } else if (plainCentre) {
      if (level != 0) {
        setColor(cr, color.withAlpha((color.alpha() * level + 127) / 255));
        fillRegionExcept(cr, centre, hidden);
      }
    } else {
      tile(x.midStart, x.midEnd, y.midStart, y.midEnd, x.before, x.run, y.before, y.run);
    }
  }
  cairo_restore(cr);
}

// A rounded rectangle on whole device pixels as the nine slices see it: the box (its top-left
// rounded, its size rounded), the lengths of its corners along each side, and the blur's reach.
struct SliceBox {
  int x, y, width, height;
  int leadX, trailX, leadY, trailY;
  int reach;
  RRect local;  // the shape at the origin, radii scaled to fit, logical pixels
};

SliceBox sliceBox(const Matrix& m, const RRect& rrect, double sigma) {
  const double s = m.xx;
  SliceBox b;
  b.local = rrect.shift(-rrect.rect.topLeft()).scaleRadii();
  const RRect& local = b.local;
  b.reach = blurMargin(sigma * s);
  auto corner = [s](double a, double c) { return int(std::ceil(std::max(a, c) * s - 1e-6)); };
  const Offset origin = m.transformPoint(rrect.rect.topLeft());
  b.x = int(std::lround(origin.dx));
  b.y = int(std::lround(origin.dy));
  b.width = int(std::lround(rrect.rect.width() * s));
  b.height = int(std::lround(rrect.rect.height() * s));
  b.leadX = corner(local.topLeft.x, local.bottomLeft.x);
  b.trailX = corner(local.topRight.x, local.bottomRight.x);
  b.leadY = corner(local.topLeft.y, local.topRight.y);
  b.trailY = corner(local.bottomLeft.y, local.bottomRight.y);
  return b;
}

// The blurred mask of `box`'s shape at `width` x `height` device pixels (its box shortened or
// lengthened in its straight middle), padded by the blur's reach.
BlurredMask sliceMask(const SliceBox& box, double scale, double sigma, int width, int height) {
  RRect small = scaleRRect(box.local, scale);
  small.rect = Rect{0, 0, double(width), double(height)};
  Path p;
  p.addRRect(small);
  return makeMask(p, Size{double(width), double(height)}, sigma * scale);
}

// The small mask `box` is drawn with alone, from the cache, and where its slices go (null when
// neither axis has a middle).
std::shared_ptr<const BlurredMask> sliceMaskFor(const SliceBox& box, double s, double sigma,
                                                SlicePlacement* at) {
  const SliceAxis across = SliceAxis::of(box.leadX, box.trailX, box.width, box.reach);
  const SliceAxis down = SliceAxis::of(box.leadY, box.trailY, box.height, box.reach);
  if (!across.stretch && !down.stretch) return nullptr;
  const RRect& local = box.local;
  char key[220];
  std::snprintf(key, sizeof key, "n%.3f,%.3f|%.3f,%.3f|%.3f,%.3f|%.3f,%.3f|%.4f@%.4f|%dx%d",
                local.topLeft.x, local.topLeft.y, local.topRight.x, local.topRight.y,
                local.bottomRight.x, local.bottomRight.y, local.bottomLeft.x, local.bottomLeft.y,
                sigma, s, across.small, down.small);
  auto held =
      cachedBlurredMask(key, [&] { return sliceMask(box, s, sigma, across.small, down.small); });
  const BlurredMask& mask = *held;
  at->x = SliceSpan::of(box.x - mask.pad, box.x + box.width + mask.pad, across.before,
                        across.stretch, cairo_image_surface_get_width(mask.surface));
  at->y = SliceSpan::of(box.y - mask.pad, box.y + box.height + mask.pad, down.before, down.stretch,
                        cairo_image_surface_get_height(mask.surface));
  return held;
}

// A blurred rounded rectangle drawn in slices from one small mask per radii, blur and scale:
//
//   ┌────┬───────────┬────┐   the corners come from the mask as they are; the edges repeat the
//   │ ◜  │  ───────  │  ◝ │   mask's middle run of columns (top, bottom) or rows (left, right),
//   ├────┼───────────┼────┤   far enough from the corners to be the straight edge's profile; the
//   │ │  │   solid   │  │ │   centre is filled plainly.
//   ├────┼───────────┼────┤
//   │ ◟  │  ───────  │  ◞ │   The small mask is the rectangle shortened to its corners plus a
//   └────┴───────────┴────┘   blur reach on each side of the run, so the slices match a mask of
//                             the whole.
//
// An axis too short for a middle keeps its whole length in the mask (three slices along the
// other). The box is placed on whole device pixels (its top-left rounded, its size rounded).
// Returns false when it cannot be drawn so: a transform other than a uniform scale and move, or a
// box too small for a middle either way.
bool paintNineSliceShadow(cairo_t* cr, const RRect& rrect, Color color, double sigma,
                          const cairo_region_t* hidden) {
  Matrix m = currentMatrix(cr);
  if (!isUniformScaleTranslate(m)) return false;
  SlicePlacement at;
  const auto mask = sliceMaskFor(sliceBox(m, rrect, sigma), m.xx, sigma, &at);
  if (!mask) return false;
  drawNineSlices(cr, mask->surface, at, color, hidden, /*plainCentre=*/false);
  return true;
}

constexpr std::int64_t kMaxCombinedMaskPixels = 1024 * 1024;

// Box shadows drawn one after another in one colour (bar its alpha), as a material's elevation
// casts them, composited at once through one mask: the shadows' masks at their levels, combined
// as drawing them in turn would (1 - (1 - a)(1 - b)), in nine slices whose middle run lies in the
// straight part of every one of them. Each pixel is composited once instead of once a shadow.
// Returns false when they cannot be drawn so (see paintNineSliceShadow).
bool paintCombinedNineSliceShadows(cairo_t* cr, const std::vector<const ops::DrawBoxShadow*>& all,
                                   const cairo_region_t* hidden) {
  Matrix m = currentMatrix(cr);
  if (!isUniformScaleTranslate(m) || all.size() < 2) return false;
  const double s = m.xx;
  std::vector<SliceBox> boxes;
  int x0 = INT_MAX, y0 = INT_MAX, x3 = INT_MIN, y3 = INT_MIN;
  int sx0 = INT_MIN, sy0 = INT_MIN, sx1 = INT_MAX, sy1 = INT_MAX;
  std::int64_t eachArea = 0;
  for (const ops::DrawBoxShadow* shadow : all) {
    if (shadow->sigma <= 0 || shadow->color.withAlpha(255) != all[0]->color.withAlpha(255)) {
      return false;
    }
    SliceBox& b = boxes.emplace_back(sliceBox(m, shadow->rrect, shadow->sigma));
    if (boxes.size() > 1) {
      // Placed from the first by their differences, so that the shadows keep their places
      // relative to one another (and the mask its key) wherever the fractions of a pixel fall.
      const Rect& first = all[0]->rrect.rect;
      const Rect& r = shadow->rrect.rect;
      b.x = boxes[0].x + int(std::lround((r.left - first.left) * s));
      b.y = boxes[0].y + int(std::lround((r.top - first.top) * s));
      b.width = boxes[0].width + int(std::lround((r.width() - first.width()) * s));
      b.height = boxes[0].height + int(std::lround((r.height() - first.height()) * s));
    }
    if (b.width <= 0 || b.height <= 0) return false;
    eachArea += std::int64_t(b.width + 2 * b.reach) * (b.height + 2 * b.reach);
    x0 = std::min(x0, b.x - b.reach);
    y0 = std::min(y0, b.y - b.reach);
    x3 = std::max(x3, b.x + b.width + b.reach);
    y3 = std::max(y3, b.y + b.height + b.reach);
    // Where this shadow's edges are straight: its columns (rows) there are alike.
    sx0 = std::max(sx0, b.x + b.leadX + b.reach);
    sx1 = std::min(sx1, b.x + b.width - b.trailX - b.reach);
    sy0 = std::max(sy0, b.y + b.leadY + b.reach);
    sy1 = std::min(sy1, b.y + b.height - b.trailY - b.reach);
  }
  const bool stretchX = sx1 >= sx0;
  const bool stretchY = sy1 >= sy0;
  // Shadows far apart would be composited over the space between them: drawn in turn, they cost
  // less.
  if ((!stretchX && !stretchY) || std::int64_t(x3 - x0) * (y3 - y0) > eachArea) return false;
  // The mask is the target with its straight middle cut down to one run.
  const int cutX = stretchX ? (sx1 - sx0) - SliceAxis::kRun : 0;
  const int cutY = stretchY ? (sy1 - sy0) - SliceAxis::kRun : 0;
  const int maskWidth = x3 - x0 - cutX;
  const int maskHeight = y3 - y0 - cutY;
  // A shape nearly all corners would need a mask of most of its size.
  if (std::int64_t(maskWidth) * maskHeight > kMaxCombinedMaskPixels) return false;

  std::string key = "c";
  char part[200];
  for (std::size_t k = 0; k < all.size(); ++k) {
    const SliceBox& b = boxes[k];
    const RRect& l = b.local;
    std::snprintf(part, sizeof part, "%.3f,%.3f|%.3f,%.3f|%.3f,%.3f|%.3f,%.3f|%.4f|%d|%d,%d|%dx%d;",
                  l.topLeft.x, l.topLeft.y, l.topRight.x, l.topRight.y, l.bottomRight.x,
                  l.bottomRight.y, l.bottomLeft.x, l.bottomLeft.y, all[k]->sigma,
                  all[k]->color.alpha(), b.x - x0, b.y - y0, b.width - cutX, b.height - cutY);
    key += part;
  }
  std::snprintf(part, sizeof part, "@%.4f|%dx%d", s, maskWidth, maskHeight);
  key += part;
  const auto held = cachedBlurredMask(key, [&] {
    // What is left of the light after each shadow, in [0, 1], built from the shadows' own nine
    // slice masks (those they are drawn with alone): each pixel of the combined mask stands for
    // a target pixel, found in each shadow's slices.
    std::vector<float> through(std::size_t(maskWidth) * std::size_t(maskHeight), 1.0f);
    // The target line a mask line stands for: the run stands for the straight middle, which
    // may be shorter than the run (its first line, then, for all of it).
    auto targetOf = [](int at, int start, int straight, int cut, bool stretch) {
      if (!stretch || start + at < straight) return start + at;
      if (start + at < straight + SliceAxis::kRun) return straight;
      return start + at + cut;
    };
    std::vector<int> columns(static_cast<std::size_t>(maskWidth));
    std::vector<int> rows(static_cast<std::size_t>(maskHeight));
    for (std::size_t k = 0; k < all.size(); ++k) {
      SlicePlacement one;
      // Each has a middle along an axis where the shadows have one together.
      const auto single = sliceMaskFor(boxes[k], s, all[k]->sigma, &one);
      assert(single);
      if (!single) continue;
      cairo_surface_flush(single->surface);
      const std::uint8_t* data = cairo_image_surface_get_data(single->surface);
      const int stride = cairo_image_surface_get_stride(single->surface);
      // The shadow's mask line for each combined line (-1 where it casts nothing).
      for (int mx = 0; mx < maskWidth; ++mx) {
        columns[std::size_t(mx)] = one.x.maskLine(targetOf(mx, x0, sx0, cutX, stretchX));
      }
      for (int my = 0; my < maskHeight; ++my) {
        rows[std::size_t(my)] = one.y.maskLine(targetOf(my, y0, sy0, cutY, stretchY));
      }
      const float alpha = float(all[k]->color.alpha()) / (255.0f * 255.0f);
      for (int my = 0; my < maskHeight; ++my) {
        if (rows[std::size_t(my)] < 0) continue;
        const std::uint8_t* in = data + std::size_t(rows[std::size_t(my)]) * std::size_t(stride);
        float* out = &through[std::size_t(my) * std::size_t(maskWidth)];
        for (int mx = 0; mx < maskWidth; ++mx) {
          const int c = columns[std::size_t(mx)];
          if (c >= 0) out[mx] *= 1.0f - alpha * float(in[c]);
        }
      }
    }
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_A8, maskWidth, maskHeight);
    std::uint8_t* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (int my = 0; my < maskHeight; ++my) {
      const float* in = &through[std::size_t(my) * std::size_t(maskWidth)];
      std::uint8_t* out = data + std::size_t(my) * std::size_t(stride);
      for (int mx = 0; mx < maskWidth; ++mx) {
        out[mx] = std::uint8_t(std::clamp(1.0f - in[mx], 0.0f, 1.0f) * 255.0f + 0.5f);
      }
    }
    cairo_surface_mark_dirty(surface);
    return BlurredMask{surface, 0};
  });
  const BlurredMask& mask = *held;
  SlicePlacement at;
  at.x = stretchX ? SliceSpan{x0, sx0, sx1, x3, sx0 - x0, SliceAxis::kRun}
                  : SliceSpan{x0, x3, x3, x3, maskWidth, 0};
  at.y = stretchY ? SliceSpan{y0, sy0, sy1, y3, sy0 - y0, SliceAxis::kRun}
                  : SliceSpan{y0, y3, y3, y3, maskHeight, 0};
  drawNineSlices(cr, mask.surface, at, all[0]->color.withAlpha(255), hidden, /*plainCentre=*/true);
  return true;
}

// A shadow whose middle the next command covers with opaque paint (`cover`, in the same
// coordinates) leaves out the device pixels that command will paint over whole: what it would
// draw there is hidden, so the frame's pixels are the same.
void drawBoxShadow(cairo_t* cr, const ops::DrawBoxShadow& op,
                   const std::optional<RRect>& cover = std::nullopt) {
  if (op.sigma <= 0) {
    cairo_new_path(cr);
    appendRRect(cr, op.rrect);
    setColor(cr, op.color);
    cairo_fill(cr);
    return;
  }
  const RegionPtr hiddenPixels = hiddenBeneath(cr, cover);
  const cairo_region_t* hidden = hiddenPixels.get();
  if (paintNineSliceShadow(cr, op.rrect, op.color, op.sigma, hidden)) return;
  RRect local = op.rrect.shift(-op.rrect.rect.topLeft()).scaleRadii();
  auto interior = solidInterior(local, op.sigma);
  paintBlurredShape(
      cr, op.rrect.rect, op.color, op.sigma, rrectKey(local, op.sigma),
      [&](double scale) {
        Path p;
        p.addRRect(scaleRRect(local, scale));
        return p;
      },
      interior, hidden);
}

std::string pathKey(const Path& path, double elevation) {
  // FNV-1a over the commands: paths drawn each frame for one material hash the same.
  std::uint64_t h = 1469598103934665603ull;
  auto mix = [&h](const void* data, std::size_t n) {
    auto* b = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;
  };
  Rect bounds = path.getBounds();
  for (const Path::Command& c : path.commands()) {
    mix(&c.verb, sizeof c.verb);
    for (const Offset& p : c.points) {
      Offset rel = p - bounds.topLeft();
      mix(&rel, sizeof rel);
    }
  }
  return "p" + std::to_string(h) + "|" + std::to_string(elevation);
}

// A material shadow: a soft ambient shadow all round and a key-light shadow below. As with a box
// shadow, what `cover` paints over whole is left out.
void drawShadow(cairo_t* cr, const ops::DrawShadow& op,
                const std::optional<RRect>& cover = std::nullopt) {
  Rect bounds = op.path->getBounds();
  Path local = op.path->shift(-bounds.topLeft());
  auto shapeAt = [&local](double scale) {
    Path p;
    for (const Path::Command& c : local.commands()) {
      Path::Command s = c;
      for (Offset& pt : s.points) pt = pt * scale;
      switch (s.verb) {
        case Path::Verb::moveTo:
          p.moveTo(s.points[0].dx, s.points[0].dy);
          break;
        case Path::Verb::lineTo:
          p.lineTo(s.points[0].dx, s.points[0].dy);
          break;
        case Path::Verb::cubicTo:
          p.cubicTo(s.points[0].dx, s.points[0].dy, s.points[1].dx, s.points[1].dy, s.points[2].dx,
                    s.points[2].dy);
          break;
        case Path::Verb::close:
          p.close();
          break;
      }
    }
    return p;
  };
  std::string key = pathKey(local, op.elevation);
  double a = op.color.opacity();
  Color ambient = op.color.withOpacity(std::min(1.0, a * 0.12));
  Color spot = op.color.withOpacity(std::min(1.0, a * 0.22));
  std::optional<std::pair<Rect, Rect>> ambientInterior;
  std::optional<std::pair<Rect, Rect>> spotInterior;
  if (op.rrect) {
    RRect shape = op.rrect->shift(-op.rrect->rect.topLeft()).scaleRadii();
    ambientInterior = solidInterior(shape, op.elevation * 0.5);
    spotInterior = solidInterior(shape, op.elevation * 0.6);
  }
  const Offset spotOffset{0, op.elevation * 0.5};
  const RegionPtr hiddenPixels = hiddenBeneath(cr, cover);
  const cairo_region_t* hidden = hiddenPixels.get();
  if (!op.rrect || !paintNineSliceShadow(cr, *op.rrect, ambient, op.elevation * 0.5, hidden)) {
    paintBlurredShape(cr, bounds, ambient, op.elevation * 0.5, key + "a", shapeAt, ambientInterior,
                      hidden);
  }
  if (!op.rrect ||
      !paintNineSliceShadow(cr, op.rrect->shift(spotOffset), spot, op.elevation * 0.6, hidden)) {
    paintBlurredShape(cr, bounds.shift(spotOffset), spot, op.elevation * 0.6, key + "s", shapeAt,
                      spotInterior, hidden);
  }
}

// Images ----------------------------------------------------------------------------------------

// Where an image made for its drawn size goes on whole device pixels, when the whole image is
// drawn axis-aligned within a pixel of its own size: its top-left pixel, and the pixels it may
// cover (those the drawing was planned to touch).
struct SnappedPlace {
  int left = 0;
  int top = 0;
  PixelRect clip;
};
std::optional<SnappedPlace> snappedPlace(cairo_t* cr, const ops::DrawImageRect& op) {
  const Image& image = *op.image;
  if (!image.traits().snapsToPixels ||
      op.src != Rect{0, 0, double(image.width()), double(image.height())}) {
    return std::nullopt;
  }
  cairo_matrix_t m;
  cairo_get_matrix(cr, &m);
  if (m.xy != 0 || m.yx != 0 || m.xx <= 0 || m.yy <= 0) return std::nullopt;
  const Rect device{m.x0 + op.dst.left * m.xx, m.y0 + op.dst.top * m.yy, m.x0 + op.dst.right * m.xx,
                    m.y0 + op.dst.bottom * m.yy};
  if (std::abs(device.width() - image.width()) >= 1 ||
      std::abs(device.height() - image.height()) >= 1) {
    return std::nullopt;
  }
  SnappedPlace place{int(std::lround(device.left)), int(std::lround(device.top))};
  place.clip =
      PixelRect{place.left, place.top, place.left + image.width(), place.top + image.height()}
          .intersect(PixelRect::roundOut(device));
  return place;
}

void drawImageRect(cairo_t* cr, const ops::DrawImageRect& op) {
  const Image& image = *op.image;
  if (image.width() <= 0 || image.height() <= 0 || op.src.isEmpty() || op.dst.isEmpty()) return;
  cairo_surface_t* surface = cairo_image_surface_create_for_data(
      const_cast<unsigned char*>(image.data()), CAIRO_FORMAT_ARGB32, image.width(), image.height(),
      image.stride());
  if (const std::optional<SnappedPlace> place = snappedPlace(cr, op)) {
    // A copy on whole pixels: nothing resampled.
    cairo_save(cr);
    cairo_identity_matrix(cr);
    cairo_new_path(cr);
    cairo_rectangle(cr, place->clip.left, place->clip.top, place->clip.width(),
                    place->clip.height());
    cairo_clip(cr);
    cairo_set_source_surface(cr, surface, place->left, place->top);
    cairo_paint_with_alpha(cr, op.paint.color.opacity());
    cairo_restore(cr);
    cairo_surface_destroy(surface);
    return;
  }
  cairo_pattern_t* pattern = cairo_pattern_create_for_surface(surface);
  // The pattern matrix maps user space (dst) to image space (src).
  cairo_matrix_t m;
  double sx = op.src.width() / op.dst.width();
  double sy = op.src.height() / op.dst.height();
  cairo_matrix_init(&m, sx, 0, 0, sy, op.src.left - op.dst.left * sx, op.src.top - op.dst.top * sy);
  cairo_pattern_set_matrix(pattern, &m);
  cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
  switch (op.paint.filterQuality) {
    case FilterQuality::none:
      cairo_pattern_set_filter(pattern, CAIRO_FILTER_NEAREST);
      break;
    case FilterQuality::low:
      cairo_pattern_set_filter(pattern, CAIRO_FILTER_BILINEAR);
      break;
    case FilterQuality::medium:
      cairo_pattern_set_filter(pattern, CAIRO_FILTER_GOOD);
      break;
    case FilterQuality::high:
      cairo_pattern_set_filter(pattern, CAIRO_FILTER_BEST);
      break;
  }
  cairo_save(cr);
  cairo_new_path(cr);
  cairo_rectangle(cr, op.dst.left, op.dst.top, op.dst.width(), op.dst.height());
  cairo_clip(cr);
  cairo_set_source(cr, pattern);
  cairo_paint_with_alpha(cr, op.paint.color.opacity());
  cairo_restore(cr);
  cairo_pattern_destroy(pattern);
  cairo_surface_destroy(surface);
}

// Layers ----------------------------------------------------------------------------------------

// The most bytes one layer's raster may hold, as sized for the surface (sizeRasterCaches).
std::size_t& largestLayerRaster() {
  static std::size_t bytes =
      rasterCacheBudgetsFor(kPhoneSurfaceWidth, kPhoneSurfaceHeight).largestLayerRaster;
  return bytes;
}

void replay(const DisplayList& list, cairo_t* cr, bool asPlanned);

// The raster's top-left pixel relative to the whole pixel at or before the layer's origin, and
// its size, for content bounds `b` at scale `s` moved by `phase`.
struct RasterGeometry {
  Offset origin;
  int width = 0;
  int height = 0;
};
RasterGeometry rasterGeometry(const Rect& b, double s, Offset phase) {
  Offset origin{std::floor(b.left * s + phase.dx), std::floor(b.top * s + phase.dy)};
  return {origin, int(std::ceil(b.right * s + phase.dx) - origin.dx),
          int(std::ceil(b.bottom * s + phase.dy) - origin.dy)};
}

// Where a raster made at `phase` goes for a layer whose origin `m` puts at a device point: the
// whole pixel that brings its content nearest.
Offset rasterPlace(const Matrix& m, Offset phase, Offset origin) {
  return {std::round(m.x0 - phase.dx) + origin.dx, std::round(m.y0 - phase.dy) + origin.dy};
}

// Saves `cr` and takes the device pixels `hidden` out of its clip, unless that leaves nothing
// (then `cr` is as it was, and the answer is false).
bool saveClippingOut(cairo_t* cr, const std::vector<PixelRect>& hidden) {
  cairo_save(cr);
  cairo_matrix_t m;
  cairo_get_matrix(cr, &m);
  cairo_identity_matrix(cr);
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  cairo_clip_extents(cr, &x1, &y1, &x2, &y2);
  const PixelRect extents = PixelRect::roundOut({x1, y1, x2, y2});
  const cairo_rectangle_int_t whole{extents.left, extents.top, extents.width(), extents.height()};
  cairo_region_t* left = cairo_region_create_rectangle(&whole);
  for (const PixelRect& r : hidden) {
    const cairo_rectangle_int_t cut{r.left, r.top, r.width(), r.height()};
    cairo_region_subtract_rectangle(left, &cut);
  }
  const int parts = cairo_region_num_rectangles(left);
  if (extents.isEmpty() || parts == 0) {
    cairo_region_destroy(left);
    cairo_restore(cr);
    return false;
  }
  cairo_rectangle_int_t first;
  cairo_region_get_rectangle(left, 0, &first);
  if (parts > 1 || first.width != whole.width || first.height != whole.height) {
    cairo_new_path(cr);
    for (int i = 0; i < parts; ++i) {
      cairo_rectangle_int_t r;
      cairo_region_get_rectangle(left, i, &r);
      cairo_rectangle(cr, r.x, r.y, r.width, r.height);
    }
    cairo_clip(cr);
  }
  cairo_region_destroy(left);
  cairo_set_matrix(cr, &m);
  return true;
}

void drawLayerContent(cairo_t* cr, const ops::DrawLayer& op, bool asPlanned, double alpha);

std::mutex& layerRasterMutex() {
  static auto* mutex = new std::mutex();
  return *mutex;
}
// Pango draws for one thread at a time.
std::mutex& textMutex() {
  static auto* mutex = new std::mutex();
  return *mutex;
}

// Draws a layer at `alpha` opacity: its raster faded, or its commands in a group composited at
// that opacity (the same pixels a group around the layer would give). As planned, it leaves out
// what the compositor found hidden beneath what the frame draws after it.
void drawLayer(cairo_t* cr, const ops::DrawLayer& op, bool asPlanned, double alpha = 1.0) {
  const PictureLayer::CompositorState& state = op.layer->compositorState();
  if (!asPlanned || state.hiddenFrame != state.lastFrame || state.hidden.empty()) {
    drawLayerContent(cr, op, asPlanned, alpha);
    return;
  }
  if (!saveClippingOut(cr, state.hidden)) return;
  drawLayerContent(cr, op, asPlanned, alpha);
  cairo_restore(cr);
}

// Whether two scales or places are the same for a raster: the compositor's transforms and
// Cairo's, multiplied in another order, may differ in their last bits.
bool near(double a, double b) { return std::abs(a - b) < 1e-9; }
bool near(Offset a, Offset b) { return near(a.dx, b.dx) && near(a.dy, b.dy); }

// The raster to draw `layer` (content `list`) with through `m`, made, or dropped when it no
// longer fits, as the compositor planned (`asPlanned`) or as the raster step decides on its own;
// null when the layer is replayed. A thread drawing beside others makes none (the compositor
// makes them before): it replays a layer whose raster is not ready.
const PictureLayer::RasterCache* rasterFor(PictureLayer& layer, const DisplayList& list,
                                           const Matrix& m, bool asPlanned) {
  const bool cacheable = canRasterLayer(list, m);
  const PictureLayer::RasterCache* cache = layer.rasterCache();
  bool fromRaster;
  Offset phase;
  if (asPlanned) {
    // As the compositor planned; a raster shows the content at the layer's exact place.
    const PictureLayer::CompositorState& state = layer.compositorState();
    fromRaster = cacheable && state.fromRaster;
    phase = pixelPhase(m);
    const bool placedAsMade = cache && (near(cache->phase, phase) || state.snapped);
    if (cache && (!cacheable || (fromRaster && (!near(cache->scale, m.xx) || !placedAsMade)))) {
      layer.dropRasterCache();
      cache = nullptr;
    }
  } else {
    // On its own the raster step keeps rasters on whole pixels: content drawn once is replayed;
    // content seen again is kept as a raster and blitted.
    if (cache && (!cacheable || cache->scale != m.xx)) {
      layer.dropRasterCache();
      cache = nullptr;
    }
    layer.noteDrawn();
    fromRaster = cacheable && (cache || layer.timesDrawn() >= 2);
  }
  if (!fromRaster) return nullptr;
  if (cache || drawsConcurrently()) return cache;
  const double s = m.xx;
  RasterGeometry g = rasterGeometry(list.bounds(), s, phase);
  PictureLayer::makeRoomForRaster(
      std::size_t(cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, g.width)) *
      std::size_t(g.height));
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, g.width, g.height);
  cairo_t* sub = cairo_create(surface);
  cairo_translate(sub, phase.dx - g.origin.dx, phase.dy - g.origin.dy);
  cairo_scale(sub, s, s);
  replay(list, sub, asPlanned);
  cairo_destroy(sub);
  cairo_surface_flush(surface);
  layer.setRasterCache(surface, s, g.origin, phase);
  return layer.rasterCache();
}

void drawLayerContent(cairo_t* cr, const ops::DrawLayer& op, bool asPlanned, double alpha) {
  PictureLayer& layer = *op.layer;
  const auto& list = layer.displayList();
  if (!list || list->isEmpty()) return;
  Matrix m = currentMatrix(cr);
  m.translate(op.offset.dx, op.offset.dy);
  // Threads drawing one frame together take up and drop rasters one at a time.
  std::unique_lock rasterLock(layerRasterMutex(), std::defer_lock);
  if (drawsConcurrently()) rasterLock.lock();
  const PictureLayer::RasterCache* cache = rasterFor(layer, *list, m, asPlanned);
  const bool fromRaster = cache != nullptr;
  if (fromRaster) {
    layer.touchRasterCache();
    Offset at = rasterPlace(m, cache->phase, cache->origin);
    // Held while drawn: another thread may drop the raster meanwhile.
    cairo_surface_t* raster = drawsConcurrently() ? viewOfShared(cache->surface)
                                                  : cairo_surface_reference(cache->surface);
    if (rasterLock.owns_lock()) rasterLock.unlock();
    cairo_save(cr);
    cairo_identity_matrix(cr);
    cairo_set_source_surface(cr, raster, at.dx, at.dy);
    if (alpha >= 1.0) {
      cairo_paint(cr);
    } else {
      cairo_paint_with_alpha(cr, alpha);
    }
    cairo_restore(cr);
    cairo_surface_destroy(raster);
    return;
  }
  if (rasterLock.owns_lock()) rasterLock.unlock();
  cairo_save(cr);
  cairo_translate(cr, op.offset.dx, op.offset.dy);
  if (alpha >= 1.0) {
    replay(*list, cr, asPlanned);
  } else {
    cairo_push_group(cr);
    replay(*list, cr, asPlanned);
    cairo_pop_group_to_source(cr);
    cairo_paint_with_alpha(cr, alpha);
  }
  cairo_restore(cr);
}

// Replay ----------------------------------------------------------------------------------------

struct Replayer {
  cairo_t* cr;
  bool asPlanned;
  // One per open save: a plain save, a group composited at `value` opacity, or a group folded
  // into the one command it holds (`value` is the opacity in effect before it).
  struct OpenSave {
    enum Kind { plain, group, folded } kind;
    double value;
  };
  std::vector<OpenSave> saves;
  // The opacity of folded groups, applied to the paint of the command they hold.
  double alpha = 1.0;
  // Set before a saveLayer whose group holds a single plain shape or picture: that command is
  // drawn at the group's opacity instead, which gives the same pixels without a group.
  bool foldNextGroup = false;

  Paint faded(const Paint& paint) const {
    if (alpha >= 1.0) return paint;
    Paint p = paint;
    p.color = p.color.withOpacity(p.color.opacity() * alpha);
    return p;
  }

  void operator()(const ops::Save&) {
    cairo_save(cr);
    saves.push_back({OpenSave::plain, 0});
  }
  void operator()(const ops::SaveLayer& op) {
    cairo_save(cr);
    if (op.bounds) {
      cairo_new_path(cr);
      cairo_rectangle(cr, op.bounds->left, op.bounds->top, op.bounds->width(), op.bounds->height());
      cairo_clip(cr);
    }
    if (foldNextGroup) {
      foldNextGroup = false;
      saves.push_back({OpenSave::folded, alpha});
      alpha *= op.opacity;
      return;
    }
    cairo_push_group(cr);
    saves.push_back({OpenSave::group, op.opacity});
  }
  void operator()(const ops::Restore&) {
    if (saves.empty()) return;
    const OpenSave open = saves.back();
    saves.pop_back();
    if (open.kind == OpenSave::group) {
      cairo_pop_group_to_source(cr);
      cairo_paint_with_alpha(cr, open.value);
    } else if (open.kind == OpenSave::folded) {
      alpha = open.value;
    }
    cairo_restore(cr);
  }
  void operator()(const ops::Transform& op) {
    cairo_matrix_t m;
    cairo_matrix_init(&m, op.matrix.xx, op.matrix.yx, op.matrix.xy, op.matrix.yy, op.matrix.x0,
                      op.matrix.y0);
    cairo_transform(cr, &m);
  }
  void operator()(const ops::ClipRect& op) {
    cairo_new_path(cr);
    cairo_rectangle(cr, op.rect.left, op.rect.top, op.rect.width(), op.rect.height());
    applyClip(cr, op.antiAlias);
  }
  void operator()(const ops::ClipRRect& op) {
    cairo_new_path(cr);
    appendRRect(cr, op.rrect);
    applyClip(cr, op.antiAlias);
  }
  void operator()(const ops::ClipPath& op) {
    cairo_new_path(cr);
    appendPath(cr, *op.path);
    applyClip(cr, op.antiAlias);
  }
  void operator()(const ops::DrawColor& op) {
    setColor(cr, op.color.withOpacity(op.color.opacity() * alpha));
    cairo_paint(cr);
  }
  void operator()(const ops::DrawRect& op) {
    cairo_new_path(cr);
    cairo_rectangle(cr, op.rect.left, op.rect.top, op.rect.width(), op.rect.height());
    finishShape(cr, faded(op.paint));
  }
  void operator()(const ops::DrawRRect& op) {
    cairo_new_path(cr);
    appendRRect(cr, op.rrect);
    finishShape(cr, faded(op.paint));
  }
  void operator()(const ops::DrawDRRect& op) {
    cairo_new_path(cr);
    appendRRect(cr, op.outer);
    appendRRect(cr, op.inner);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    finishShape(cr, faded(op.paint));
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
  }
  void operator()(const ops::DrawOval& op) {
    cairo_new_path(cr);
    Path p;
    p.addOval(op.oval);
    appendPath(cr, p);
    finishShape(cr, faded(op.paint));
  }
  void operator()(const ops::DrawLine& op) {
    cairo_new_path(cr);
    cairo_move_to(cr, op.p1.dx, op.p1.dy);
    cairo_line_to(cr, op.p2.dx, op.p2.dy);
    Paint stroke = op.paint;
    stroke.style = PaintingStyle::stroke;
    finishShape(cr, faded(stroke));
  }
  void operator()(const ops::DrawPath& op) {
    cairo_new_path(cr);
    appendPath(cr, *op.path);
    finishShape(cr, faded(op.paint));
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
  }
  // Whether `rect` (user space) can show inside the current clip; the costly commands (text,
  // images, layers) are skipped when it cannot, as for content scrolled out of a viewport.
  bool visible(const Rect& rect) const {
    double x1, y1, x2, y2;
    cairo_clip_extents(cr, &x1, &y1, &x2, &y2);
    return rect.overlaps(Rect{x1, y1, x2, y2});
  }
  void operator()(const ops::DrawImageRect& op) {
    if (!visible(op.dst)) return;
    if (alpha >= 1.0) {
      drawImageRect(cr, op);
      return;
    }
    ops::DrawImageRect fadedOp = op;
    fadedOp.paint = faded(op.paint);
    drawImageRect(cr, fadedOp);
  }
  void operator()(const ops::DrawParagraph& op) {
    if (!visible(op.paragraph->paintBounds().shift(op.offset))) return;
    cairo_new_path(cr);
    std::unique_lock textLock(textMutex(), std::defer_lock);
    if (drawsConcurrently()) textLock.lock();
    op.paragraph->paint(cr, op.offset);
  }
  void operator()(const ops::DrawBoxShadow& op) { drawBoxShadow(cr, op); }
  void operator()(const ops::DrawShadow& op) { drawShadow(cr, op); }
  void operator()(const ops::DrawLayer& op) {
    const auto& list = op.layer->displayList();
    if (!list || list->isEmpty()) return;
    // A list that draws layers keeps the bounds they had when it was recorded; they may have
    // grown since, so only a list of its own commands is culled.
    if (list->containsLayers() || visible(list->bounds().shift(op.offset))) {
      drawLayer(cr, op, asPlanned, alpha);
    }
  }
};

// The shape that the first command after `from` which is not a shadow paints whole with
// opaque paint, when it is a filled rectangle or rounded rectangle: the shadows before it are
// hidden beneath its middle.
std::optional<RRect> opaqueCoverAfter(const std::vector<DisplayListOp>& ops, std::size_t from) {
  std::size_t i = from;
  while (i < ops.size() && (std::holds_alternative<ops::DrawBoxShadow>(ops[i]) ||
                            std::holds_alternative<ops::DrawShadow>(ops[i]))) {
    ++i;
  }
  if (i == ops.size()) return std::nullopt;
  auto opaque = [](const Paint& p) {
    return p.style == PaintingStyle::fill && !p.shader && p.color.alpha() == 255;
  };
  if (const auto* r = std::get_if<ops::DrawRRect>(&ops[i]); r && opaque(r->paint)) {
    return r->rrect.scaleRadii();
  }
  if (const auto* r = std::get_if<ops::DrawRect>(&ops[i]); r && opaque(r->paint)) {
    return RRect{r->rect};
  }
  return std::nullopt;
}

// Whether the group that ops[at] (a saveLayer) opens holds exactly one command that draws, a
// plain shape, a picture or a layer of commands only, with saves, moves and clips around it:
// drawn at the group's opacity on its own (a layer's raster faded, or its commands grouped), it
// gives the pixels of the group.
bool groupFoldsIntoItsCommand(const std::vector<DisplayListOp>& ops, std::size_t at) {
  int depth = 0;
  int drawing = 0;
  for (std::size_t j = at + 1; j < ops.size(); ++j) {
    const DisplayListOp& op = ops[j];
    if (std::holds_alternative<ops::Save>(op)) {
      ++depth;
    } else if (std::holds_alternative<ops::Restore>(op)) {
      if (depth == 0) return drawing == 1;
      --depth;
    } else if (std::holds_alternative<ops::Transform>(op) ||
               std::holds_alternative<ops::ClipRect>(op) ||
               std::holds_alternative<ops::ClipRRect>(op) ||
               std::holds_alternative<ops::ClipPath>(op)) {
      continue;
    } else if (std::holds_alternative<ops::DrawRect>(op) ||
               std::holds_alternative<ops::DrawRRect>(op) ||
               std::holds_alternative<ops::DrawDRRect>(op) ||
               std::holds_alternative<ops::DrawOval>(op) ||
               std::holds_alternative<ops::DrawLine>(op) ||
               std::holds_alternative<ops::DrawPath>(op) ||
               std::holds_alternative<ops::DrawImageRect>(op)) {
      if (++drawing > 1) return false;
    } else if (const auto* layer = std::get_if<ops::DrawLayer>(&op)) {
      const auto& list = layer->layer->displayList();
      if (list && list->containsLayers()) return false;
      if (++drawing > 1) return false;
    } else {
      return false;
    }
  }
  return false;
}

// Whether ops[i] draws (rather than structures the list) with bounds recorded in the list's own
// coordinates that may be culled: a list that draws layers keeps the bounds they had when it was
// recorded, and they may have grown since.
bool cullable(const DisplayListOp& op) {
  return !std::holds_alternative<ops::Save>(op) && !std::holds_alternative<ops::SaveLayer>(op) &&
         !std::holds_alternative<ops::Restore>(op) && !std::holds_alternative<ops::Transform>(op) &&
         !std::holds_alternative<ops::ClipRect>(op) &&
         !std::holds_alternative<ops::ClipRRect>(op) &&
         !std::holds_alternative<ops::ClipPath>(op) && !std::holds_alternative<ops::DrawLayer>(op);
}

void replay(const DisplayList& list, cairo_t* cr, bool asPlanned) {
  Replayer replayer{cr, asPlanned};
  const std::vector<DisplayListOp>& ops = list.ops();
  const std::vector<Rect>& bounds = list.opBounds();
  // The clip in the list's own coordinates: a command wholly outside it draws nothing (the list
  // redrawn in a damaged strip skips the rest). A margin keeps the anti-aliased fringe that may
  // reach a little past a command's recorded bounds.
  double x1, y1, x2, y2;
  cairo_clip_extents(cr, &x1, &y1, &x2, &y2);
  const Rect clip = Rect{x1, y1, x2, y2}.inflate(4);
  for (std::size_t i = 0; i < ops.size(); ++i) {
    if (std::holds_alternative<ops::DrawBoxShadow>(ops[i])) {
      // Box shadows in a row are drawn at once where they can be.
      std::vector<const ops::DrawBoxShadow*> run;
      bool shows = false;
      for (std::size_t j = i; j < ops.size(); ++j) {
        const auto* shadow = std::get_if<ops::DrawBoxShadow>(&ops[j]);
        if (!shadow) break;
        run.push_back(shadow);
        shows = shows || bounds[j].overlaps(clip);
      }
      if (!shows) {
        i += run.size() - 1;
        continue;
      }
      if (run.size() > 1) {
        const RegionPtr hidden = hiddenBeneath(cr, opaqueCoverAfter(ops, i + run.size()));
        if (paintCombinedNineSliceShadows(cr, run, hidden.get())) {
          i += run.size() - 1;
          continue;
        }
      }
    }
    if (cullable(ops[i]) && !bounds[i].overlaps(clip)) continue;
    if (std::holds_alternative<ops::SaveLayer>(ops[i])) {
      replayer.foldNextGroup = groupFoldsIntoItsCommand(ops, i);
    }
    if (const auto* shadow = std::get_if<ops::DrawBoxShadow>(&ops[i])) {
      drawBoxShadow(cr, *shadow, opaqueCoverAfter(ops, i + 1));
    } else if (const auto* material = std::get_if<ops::DrawShadow>(&ops[i])) {
      drawShadow(cr, *material, opaqueCoverAfter(ops, i + 1));
    } else {
      std::visit(replayer, ops[i]);
    }
  }
  // Close anything the list left open.
  while (!replayer.saves.empty()) replayer(ops::Restore{});
}

}  // namespace

namespace {
// Far outside any surface, but well inside int.
double clampToPixels(double v) {
  static constexpr double kLimit = 1 << 28;
  return std::clamp(v, -kLimit, kLimit);
}
}  // namespace

PixelRect PixelRect::roundOut(const Rect& r) {
  return {int(std::floor(clampToPixels(r.left))), int(std::floor(clampToPixels(r.top))),
          int(std::ceil(clampToPixels(r.right))), int(std::ceil(clampToPixels(r.bottom)))};
}

PixelRect PixelRect::roundIn(const Rect& r) {
  return {int(std::ceil(clampToPixels(r.left))), int(std::ceil(clampToPixels(r.top))),
          int(std::floor(clampToPixels(r.right))), int(std::floor(clampToPixels(r.bottom)))};
}

void replayDisplayList(const DisplayList& list, cairo_t* cr, bool asPlanned) {
  cairo_save(cr);
  replay(list, cr, asPlanned);
  cairo_restore(cr);
}

void prepareLayerRaster(PictureLayer& layer, const Matrix& deviceTransform) {
  const auto& list = layer.displayList();
  if (list && !list->isEmpty()) rasterFor(layer, *list, deviceTransform, /*asPlanned=*/true);
}

bool canRasterLayer(const DisplayList& list, const Matrix& m) {
  const Rect& b = list.bounds();
  return isUniformScaleTranslate(m) && !list.containsLayers() && !b.isEmpty() &&
         b.width() * b.height() * m.xx * m.xx * 4 <= double(largestLayerRaster());
}

Offset pixelPhase(const Matrix& m) { return {m.x0 - std::floor(m.x0), m.y0 - std::floor(m.y0)}; }

PixelRect layerRasterRect(const DisplayList& list, const Matrix& m, Offset phase) {
  RasterGeometry g = rasterGeometry(list.bounds(), m.xx, phase);
  Offset at = rasterPlace(m, phase, g.origin);
  return {int(at.dx), int(at.dy), int(at.dx) + g.width, int(at.dy) + g.height};
}

void rasterize(const DisplayList& list, Surface& surface, double devicePixelRatio,
               Color background) {
  surface.clear(background);
  cairo_t* cr = cairo_create(surface.cairoSurface());
  cairo_scale(cr, devicePixelRatio, devicePixelRatio);
  replay(list, cr, false);
  cairo_destroy(cr);
}

std::size_t shadowMaskCacheSize() { return blurredMaskCacheSize(); }
std::size_t shadowMaskCacheBytes() { return blurredMaskCacheBytes(); }
void clearShadowMaskCache() { clearBlurredMaskCache(); }

RasterCacheBudgets rasterCacheBudgetsFor(int surfaceWidth, int surfaceHeight) {
  const std::size_t surface =
      std::size_t(std::max(1, surfaceWidth)) * std::size_t(std::max(1, surfaceHeight)) * 4;
  constexpr std::size_t kMiB = 1 << 20;
  // Layer rasters hold about a screen of content plus the parts of layers that reach past its
  // edges; masks are 8-bit and small (nine slices per radius and blur); text layouts are not
  // pixels but grow with the text on screen. A layer larger than the surface (a page's
  // background with the shadows reaching past its edges) is drawn again rather than kept: its
  // raster would hold more than a surface's worth of memory, and composite as many pixels as
  // drawing its fills does.
  return {
      .shadowMasks = std::max(kMiB, surface / 4),
      .layerRasters = std::max(4 * kMiB, surface * 2),
      .textLayouts = std::max(2 * kMiB, surface / 4),
      .largestLayerRaster = surface,
  };
}

void sizeRasterCaches(int surfaceWidth, int surfaceHeight) {
  RasterCacheBudgets budgets = rasterCacheBudgetsFor(surfaceWidth, surfaceHeight);
  setBlurredMaskCacheBudget(budgets.shadowMasks);
  PictureLayer::setRasterCacheBudget(budgets.layerRasters);
  TextPainter::setLayoutCacheBudget(budgets.textLayouts);
  largestLayerRaster() = budgets.largestLayerRaster;
}

}  // namespace ui
