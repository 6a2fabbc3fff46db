// Frame costs of the raster step at 390 × 844 logical pixels and device pixel ratio 3
// (1170 × 2532 pixels), each reported as a multiple of one full-surface blit measured in the same
// run (counter "x_blit"):
//   BM_Blit            the baseline: one opaque copy of a full surface
//   BM_FullRepaint     a list screen's display list replayed: shadows, rounded cards, texts,
//                      image boxes
//   BM_ScrollComposite the same screen with each card in a cached layer, moved by a scroll
//   BM_RenderTreeScrollFrame  a scroll frame of a render tree (viewport, lazy list of 100 cards
//                      behind repaint boundaries): layout, paint and raster
//   BM_RenderTreeRepaintFrame the same tree with every card repainted
#include <benchmark/benchmark.h>
#include <cairo.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <memory>
#include <vector>

#include "ui/painting/decoration.h"
#include "ui/painting/display_list.h"
#include "ui/painting/layer.h"
#include "ui/painting/raster.h"
#include "ui/painting/text_painter.h"
#include "ui/rendering/proxy_box.h"
#include "ui/rendering/render_flex.h"
#include "ui/rendering/render_image.h"
#include "ui/rendering/render_paragraph.h"
#include "ui/rendering/render_view.h"
#include "ui/rendering/shifted_box.h"
#include "ui/rendering/sliver_multi_box_adaptor.h"
#include "ui/rendering/viewport.h"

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

// Card subtrees for a lazy list, built as the widgets layer's list element builds them.
class CardManager : public ui::RenderSliverBoxChildManager {
 public:
  explicit CardManager(ui::ImagePtr thumbnail) : thumbnail_(std::move(thumbnail)) {}
  ui::RenderSliverMultiBoxAdaptor* sliver = nullptr;
  std::map<ui::RenderBox*, std::vector<std::unique_ptr<ui::RenderObject>>> cards;

  void createChild(int index, ui::RenderBox* after) override {
    std::vector<std::unique_ptr<ui::RenderObject>> nodes;
    auto make = [&nodes](auto owned) {
      auto* raw = owned.get();
      nodes.push_back(std::move(owned));
      return raw;
    };
    auto* image = make(std::make_unique<ui::RenderClipRRect>(
        ui::BorderRadius::circular(8), ui::Clip::antiAlias,
        make(std::make_unique<ui::RenderImage>(thumbnail_, 96.0, 96.0, 1.0, ui::BoxFit::cover))));
    auto* texts = make(
        std::make_unique<ui::RenderFlex>(ui::Axis::vertical, ui::MainAxisAlignment::start,
                                         ui::MainAxisSize::min, ui::CrossAxisAlignment::start));
    texts->add(make(std::make_unique<ui::RenderParagraph>(
        ui::TextSpan{.text = "Assessment " + std::to_string(index),
                     .style = ui::TextStyle{.color = ui::Color(0xDD000000),
                                            .fontSize = 16,
                                            .fontWeight = ui::FontWeight::w600,
                                            .fontFamily = "Montserrat"}})));
    texts->add(make(std::make_unique<ui::RenderParagraph>(
        ui::TextSpan{.text = "Shoulder mobility, both sides, with a short video for each exercise",
                     .style = ui::TextStyle{.color = ui::Color(0x8A000000),
                                            .fontSize = 13,
                                            .fontFamily = "Montserrat"}},
        ui::TextAlign::start, ui::TextDirection::ltr, true, ui::TextOverflow::ellipsis, 1.0, 2)));
    auto* row = make(std::make_unique<ui::RenderFlex>(ui::Axis::horizontal));
    row->add(image);
    row->add(make(std::make_unique<ui::RenderConstrainedBox>(
        ui::BoxConstraints::tightFor(12, std::nullopt))));
    row->add(texts);
    ui::RenderFlex::setFlex(texts, 1);
    auto* card = make(std::make_unique<ui::RenderDecoratedBox>(
        ui::BoxDecoration{.color = ui::colors::kWhite,
                          .borderRadius = ui::BorderRadius::circular(12),
                          .boxShadow = {ui::BoxShadow{ui::Color(0x33000000), {0, 2}, 1, -1},
                                        ui::BoxShadow{ui::Color(0x24000000), {0, 1}, 1, 0},
                                        ui::BoxShadow{ui::Color(0x1F000000), {0, 1}, 3, 0}}},
        ui::DecorationPosition::background,
        make(std::make_unique<ui::RenderPadding>(ui::EdgeInsets::all(12), row))));
    auto* boundary = make(std::make_unique<ui::RenderRepaintBoundary>(
        make(std::make_unique<ui::RenderPadding>(ui::EdgeInsets::only(0, 0, 0, kCardGap), card))));
    sliver->insert(boundary, after);
    cards[boundary] = std::move(nodes);
  }
  void removeChild(ui::RenderBox* child) override {
    sliver->remove(child);
    cards.erase(child);
  }
  std::optional<int> childCount() const override { return 100; }

 private:
  ui::ImagePtr thumbnail_;
};

// A list screen as a render tree: a view, a viewport and a lazy list of cards.
struct ListScreen {
  ui::PipelineOwner owner;
  ui::RenderView view{ui::Size{390, 844}, kDpr};
  ui::FixedViewportOffset offset;
  ui::RenderViewport viewport{&offset};
  CardManager manager{makeThumbnail()};
  ui::RenderSliverList list{&manager};
  ui::RenderSliverPadding padding{ui::EdgeInsets::all(16), &list};
  ui::Surface surface{kWidth, kHeight};

  ListScreen() {
    manager.sliver = &list;
    viewport.add(&padding);
    view.setChild(&viewport);
    owner.setRootNode(&view);
  }
  ~ListScreen() { view.setChild(nullptr); }
  void frame() {
    view.prepareFrame();
    ui::rasterize(*view.frame(), surface, kDpr, ui::Color(0xFFFAFAFA));
  }
};

void BM_RenderTreeScrollFrame(benchmark::State& state) {
  ListScreen screen;
  double pixels = 0;
  auto step = [&] {
    pixels += 7.0 / kDpr;
    if (pixels > 5000) pixels = 0;
    screen.offset.jumpTo(pixels, ui::ScrollDirection::reverse);
    screen.frame();
  };
  for (int i = 0; i < 3; ++i) step();
  double total = 0;
  for (auto _ : state) {
    auto start = Clock::now();
    step();
    total += std::chrono::duration<double>(Clock::now() - start).count();
  }
  reportRatio(state, total);
}
BENCHMARK(BM_RenderTreeScrollFrame)->Unit(benchmark::kMillisecond);

void BM_RenderTreeRepaintFrame(benchmark::State& state) {
  ListScreen screen;
  screen.frame();
  double total = 0;
  for (auto _ : state) {
    auto start = Clock::now();
    for (auto& [boundary, nodes] : screen.manager.cards) boundary->markNeedsPaint();
    screen.frame();
    total += std::chrono::duration<double>(Clock::now() - start).count();
  }
  reportRatio(state, total);
}
BENCHMARK(BM_RenderTreeRepaintFrame)->Unit(benchmark::kMillisecond);

}  // namespace
