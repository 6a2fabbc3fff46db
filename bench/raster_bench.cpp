// Frame costs of the raster step at 390 × 844 logical pixels and device pixel ratio 3
// (1170 × 2532 pixels), each reported as a multiple of one full-surface blit measured in the same
// run (counter "x_blit"):
//   BM_Blit            the baseline: one opaque copy of a full surface
//   BM_FullRepaint     a list screen's display list replayed: shadows, rounded cards, texts,
//                      image boxes
//   BM_ScrollComposite the same screen with each card in a cached layer, moved by a scroll
#include <benchmark/benchmark.h>
#include <cairo.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

#include "ui/painting/decoration.h"
#include "ui/painting/display_list.h"
#include "ui/painting/layer.h"
#include "ui/painting/raster.h"
#include "ui/painting/text_painter.h"

namespace {

constexpr double kDpr = 3.0;
constexpr int kWidth = 1170;
constexpr int kHeight = 2532;
constexpr double kCardHeight = 120;
constexpr double kCardGap = 12;

using Clock = std::chrono::steady_clock;

ui::ImagePtr makeThumbnail() {
  const int side = 240;
  std::vector<std::uint8_t> pixels(side * side * 4);
  for (int y = 0; y < side; ++y) {
    for (int x = 0; x < side; ++x) {
      std::uint8_t* p = &pixels[(y * side + x) * 4];
      p[0] = std::uint8_t(x);
      p[1] = std::uint8_t(y);
      p[2] = 160;
      p[3] = 255;
    }
  }
  return ui::Image::fromPixels(side, side, side * 4, std::move(pixels));
}

// One card at the origin: shadowed rounded box, an image box and two texts.
void paintCard(ui::Canvas& canvas, int index, const ui::ImagePtr& thumbnail) {
  ui::Rect card = ui::Rect::fromLTWH(0, 0, 358, kCardHeight);
  ui::BoxDecoration{.color = ui::colors::kWhite,
                    .borderRadius = ui::BorderRadius::circular(12),
                    .boxShadow = {ui::BoxShadow{ui::Color(0x33000000), {0, 2}, 1, -1},
                                  ui::BoxShadow{ui::Color(0x24000000), {0, 1}, 1, 0},
                                  ui::BoxShadow{ui::Color(0x1F000000), {0, 1}, 3, 0}}}
      .paint(canvas, card);
  canvas.save();
  canvas.clipRRect(
      ui::RRect::fromRectAndRadius(ui::Rect::fromLTWH(12, 12, 96, 96), ui::Radius::circular(8)));
  canvas.drawImageRect(thumbnail, ui::Rect::fromLTWH(0, 0, 240, 240),
                       ui::Rect::fromLTWH(12, 12, 96, 96), ui::Paint{});
  canvas.restore();
  ui::TextPainter title(ui::TextSpan{.text = "Assessment " + std::to_string(index),
                                     .style = ui::TextStyle{.color = ui::Color(0xDD000000),
                                                            .fontSize = 16,
                                                            .fontWeight = ui::FontWeight::w600,
                                                            .fontFamily = "Montserrat"}});
  title.layout(0, 230);
  title.paint(canvas, {120, 20});
  ui::TextPainter subtitle(ui::TextSpan{
      .text = "Shoulder mobility, both sides, with a short video for each exercise",
      .style = ui::TextStyle{
          .color = ui::Color(0x8A000000), .fontSize = 13, .fontFamily = "Montserrat"}});
  subtitle.setMaxLines(2);
  subtitle.setEllipsis("\u2026");
  subtitle.layout(0, 230);
  subtitle.paint(canvas, {120, 48});
}

std::shared_ptr<const ui::DisplayList> fullScreen(const ui::ImagePtr& thumbnail) {
  ui::Canvas canvas;
  canvas.drawColor(ui::Color(0xFFFAFAFA));
  for (int i = 0; i * (kCardHeight + kCardGap) < 844; ++i) {
    canvas.save();
    canvas.translate(16, 8 + i * (kCardHeight + kCardGap));
    paintCard(canvas, i, thumbnail);
    canvas.restore();
  }
  return canvas.finish();
}

// The median time of one blit of a full opaque surface, measured once.
double blitSeconds() {
  static double seconds = [] {
    ui::Surface source(kWidth, kHeight);
    source.clear(ui::Color(0xFF336699));
    ui::Surface target(kWidth, kHeight);
    std::vector<double> runs;
    for (int i = 0; i < 41; ++i) {
      auto start = Clock::now();
      cairo_t* cr = cairo_create(target.cairoSurface());
      cairo_set_source_surface(cr, source.cairoSurface(), 0, 0);
      cairo_paint(cr);
      cairo_destroy(cr);
      cairo_surface_flush(target.cairoSurface());
      runs.push_back(std::chrono::duration<double>(Clock::now() - start).count());
    }
    std::nth_element(runs.begin(), runs.begin() + runs.size() / 2, runs.end());
    return runs[runs.size() / 2];
  }();
  return seconds;
}

void reportRatio(benchmark::State& state, double totalSeconds) {
  double perFrame = totalSeconds / double(state.iterations());
  state.counters["x_blit"] = perFrame / blitSeconds();
  state.counters["ms_per_frame"] = perFrame * 1e3;
}

void BM_Blit(benchmark::State& state) {
  ui::Surface source(kWidth, kHeight);
  source.clear(ui::Color(0xFF336699));
  ui::Surface target(kWidth, kHeight);
  double total = 0;
  for (auto _ : state) {
    auto start = Clock::now();
    cairo_t* cr = cairo_create(target.cairoSurface());
    cairo_set_source_surface(cr, source.cairoSurface(), 0, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_flush(target.cairoSurface());
    total += std::chrono::duration<double>(Clock::now() - start).count();
  }
  reportRatio(state, total);
}
BENCHMARK(BM_Blit)->Unit(benchmark::kMillisecond);

void BM_FullRepaint(benchmark::State& state) {
  auto thumbnail = makeThumbnail();
  auto list = fullScreen(thumbnail);
  ui::Surface target(kWidth, kHeight);
  ui::rasterize(*list, target, kDpr);  // warms the shadow mask and glyph caches
  double total = 0;
  for (auto _ : state) {
    auto start = Clock::now();
    ui::rasterize(*list, target, kDpr);
    total += std::chrono::duration<double>(Clock::now() - start).count();
  }
  reportRatio(state, total);
}
BENCHMARK(BM_FullRepaint)->Unit(benchmark::kMillisecond);

void BM_ScrollComposite(benchmark::State& state) {
  auto thumbnail = makeThumbnail();
  // Every card of a long list in its own layer, as repaint boundaries leave them.
  std::vector<std::shared_ptr<ui::PictureLayer>> cards;
  for (int i = 0; i < 100; ++i) {
    ui::Canvas canvas;
    paintCard(canvas, i, thumbnail);
    auto layer = std::make_shared<ui::PictureLayer>();
    layer->setDisplayList(canvas.finish());
    cards.push_back(layer);
  }
  ui::Surface target(kWidth, kHeight);
  double scroll = 0;
  auto frame = [&] {
    // What a scroll frame records: the background and the visible cards' layers, moved.
    ui::Canvas canvas;
    canvas.drawColor(ui::Color(0xFFFAFAFA));
    double stride = kCardHeight + kCardGap;
    int first = int(scroll / stride);
    for (int i = first; i < int(cards.size()) && i * stride - scroll < 844; ++i) {
      canvas.drawLayer(cards[i], {16, 8 + i * stride - scroll});
    }
    ui::rasterize(*canvas.finish(), target, kDpr);
    scroll += 7.0 / kDpr;
    if (scroll > 50 * stride) scroll = 0;
  };
  for (int i = 0; i < 3; ++i) frame();  // layers seen twice get cached rasters
  double total = 0;
  for (auto _ : state) {
    auto start = Clock::now();
    frame();
    total += std::chrono::duration<double>(Clock::now() - start).count();
  }
  reportRatio(state, total);
}
BENCHMARK(BM_ScrollComposite)->Unit(benchmark::kMillisecond);

}  // namespace
