#include "ui/painting/compositor.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ui/painting/display_list.h"
#include "ui/painting/image.h"
#include "ui/painting/layer.h"
#include "ui/painting/text_painter.h"

namespace ui {
namespace {

constexpr Color kRed{0xFFE53935};
constexpr Color kBlue{0xFF1E88E5};

std::shared_ptr<PictureLayer> squareLayer(Color color, double side = 20) {
  auto layer = std::make_shared<PictureLayer>();
  Canvas canvas;
  canvas.drawRRect(RRect::fromRectAndRadius(Rect::fromLTWH(0, 0, side, side), Radius::circular(4)),
                   Paint::fill(color));
  layer->setDisplayList(canvas.finish());
  return layer;
}

bool covers(const PixelRect& outer, const PixelRect& inner) { return outer.contains(inner); }

// How the compositor's surface differs from `list` drawn afresh on a clear surface, each layer as
// the compositor planned it (from its raster or replayed): the largest channel difference, and
// how many pixels differ by more than one.
struct Difference {
  int worst = 0;
  int pixels = 0;
};
Difference differenceFromFullRepaint(const Compositor& compositor, const DisplayList& list,
                                     double dpr) {
  const Surface& kept = *compositor.surface();
  Surface full(kept.width(), kept.height());
  full.clear(colors::kWhite);
  cairo_t* cr = cairo_create(full.cairoSurface());
  cairo_scale(cr, dpr, dpr);
  replayDisplayList(list, cr, /*asPlanned=*/true);
  cairo_destroy(cr);
  Difference d;
  for (int y = 0; y < kept.height(); ++y) {
    for (int x = 0; x < kept.width(); ++x) {
      Color a = kept.pixel(x, y);
      Color b = full.pixel(x, y);
      int worst = std::max({std::abs(a.red() - b.red()), std::abs(a.green() - b.green()),
                            std::abs(a.blue() - b.blue()), std::abs(a.alpha() - b.alpha())});
      d.worst = std::max(d.worst, worst);
      d.pixels += worst > 1;
    }
  }
  return d;
}

TEST(CompositorTest, DamageIsTheOldAndNewPlaceOfWhatChangedOrMoved) {
  auto layer = squareLayer(kBlue);
  Color boxColor = kRed;
  Offset layerAt{100, 100};
  // The frame is recorded anew each time, as a repainted parent is.
  auto frame = [&] {
    Canvas canvas;
    canvas.drawRect(Rect::fromLTWH(10, 10, 40, 40), Paint::fill(boxColor));
    canvas.drawLayer(layer, layerAt);
    return canvas.finish();
  };
  Compositor compositor;
  compositor.drawFrame(frame(), 200, 200, 1.0, colors::kWhite);
  EXPECT_EQ(compositor.damageBounds(), (PixelRect{0, 0, 200, 200})) << "a new surface is drawn";

  compositor.drawFrame(frame(), 200, 200, 1.0, colors::kWhite);
  EXPECT_TRUE(compositor.damage().empty()) << "the same commands recorded again change nothing";

  const PixelRect box{10, 10, 50, 50};
  const PixelRect oldSquare{100, 100, 120, 120};
  const PixelRect newSquare{100, 130, 120, 150};
  layerAt = {100, 130};
  auto moved = frame();
  compositor.drawFrame(moved, 200, 200, 1.0, colors::kWhite);
  EXPECT_TRUE(covers(compositor.damageBounds(), oldSquare.unite(newSquare)));
  EXPECT_TRUE(covers(oldSquare.unite(newSquare).inflate(4), compositor.damageBounds()));
  EXPECT_TRUE(compositor.damageBounds().intersect(box).isEmpty());
  EXPECT_EQ(differenceFromFullRepaint(compositor, *moved, 1.0).worst, 0);

  boxColor = kBlue;
  auto recoloured = frame();
  compositor.drawFrame(recoloured, 200, 200, 1.0, colors::kWhite);
  EXPECT_TRUE(covers(compositor.damageBounds(), box));
  EXPECT_TRUE(covers(box.inflate(4), compositor.damageBounds()));
  EXPECT_EQ(differenceFromFullRepaint(compositor, *recoloured, 1.0).worst, 0);

  // New content of a layer that stays: only its place.
  Canvas content;
  content.drawRect(Rect::fromLTWH(0, 0, 20, 20), Paint::fill(kRed));
  layer->setDisplayList(content.finish());
  auto repainted = frame();
  compositor.drawFrame(repainted, 200, 200, 1.0, colors::kWhite);
  EXPECT_TRUE(covers(compositor.damageBounds(), newSquare));
  EXPECT_TRUE(covers(newSquare.inflate(4), compositor.damageBounds()));
  EXPECT_EQ(differenceFromFullRepaint(compositor, *repainted, 1.0).worst, 0);

  // A new size or scale draws everything.
  compositor.drawFrame(repainted, 200, 220, 1.0, colors::kWhite);
  EXPECT_EQ(compositor.damageBounds(), (PixelRect{0, 0, 200, 220}));
  compositor.drawFrame(repainted, 400, 440, 2.0, colors::kWhite);
  EXPECT_EQ(compositor.damageBounds(), (PixelRect{0, 0, 400, 440}));
}

TEST(CompositorTest, ALayerThatKeepsItsContentWhileMovingComesFromItsRaster) {
  auto layer = squareLayer(kBlue, 30);
  Compositor compositor;
  for (int i = 0; i < 6; ++i) {
    Canvas canvas;
    canvas.drawLayer(layer, {20, 20.0 + i * 7});
    auto list = canvas.finish();
    compositor.drawFrame(list, 120, 160, 2.0, colors::kWhite);
    EXPECT_EQ(layer->hasRasterCache(), i >= 2) << "frame " << i;
    EXPECT_EQ(differenceFromFullRepaint(compositor, *list, 2.0).worst, 0) << "frame " << i;
  }
}

TEST(CompositorTest, DamageIsClearedUnlessTheFirstCommandPaintsTheWholeSurface) {
  // The background rect covers the whole surface, or only its left half; the square moves
  // from the right half into the left, so its old place must be cleared in the second case.
  for (bool wholeBackground : {true, false}) {
    SCOPED_TRACE(wholeBackground ? "whole background" : "half background");
    Compositor compositor;
    for (double squareX : {150.0, 20.0}) {
      Canvas canvas;
      // Square corners, as a material's background records it.
      canvas.drawRRect(RRect{Rect::fromLTWH(0, 0, wholeBackground ? 200 : 100, 100)},
                       Paint::fill(kBlue));
      canvas.drawRect(Rect::fromLTWH(squareX, 40, 20, 20), Paint::fill(kRed));
      auto list = canvas.finish();
      compositor.drawFrame(list, 200, 100, 1.0, colors::kWhite);
      EXPECT_EQ(differenceFromFullRepaint(compositor, *list, 1.0).worst, 0);
    }
    EXPECT_EQ(compositor.surface()->pixel(160, 50), wholeBackground ? kBlue : colors::kWhite);
  }
}

// The largest channel difference between two surfaces of one size.
int worstDifference(const Surface& a, const Surface& b) {
  int worst = 0;
  for (int y = 0; y < a.height(); ++y) {
    for (int x = 0; x < a.width(); ++x) {
      Color p = a.pixel(x, y);
      Color q = b.pixel(x, y);
      worst = std::max({worst, std::abs(p.red() - q.red()), std::abs(p.green() - q.green()),
                        std::abs(p.blue() - q.blue()), std::abs(p.alpha() - q.alpha())});
    }
  }
  return worst;
}

TEST(CompositorTest, ALayerMovingByFractionsOfAPixelIsPlacedOnWholePixelsUntilItKeepsStill) {
  auto layer = squareLayer(kBlue, 30);
  auto frameAt = [](const std::shared_ptr<PictureLayer>& l, double y) {
    Canvas canvas;
    canvas.drawLayer(l, {20, y});
    return canvas.finish();
  };
  // The content replayed afresh at `y` (logical), as a layer seen for the first time is.
  auto replayedAt = [&](double y) {
    auto fresh = std::make_shared<PictureLayer>();
    fresh->setDisplayList(layer->displayList());
    auto reference = std::make_unique<Compositor>();
    reference->drawFrame(frameAt(fresh, y), 120, 160, 2.0, colors::kWhite);
    return reference;
  };
  Compositor compositor;
  // Moved by whole pixels until it comes from its raster.
  for (int i = 0; i < 4; ++i) {
    compositor.drawFrame(frameAt(layer, 17 + i), 120, 160, 2.0, colors::kWhite);
  }
  ASSERT_TRUE(layer->hasRasterCache());
  ASSERT_FALSE(compositor.needsSettlingFrame());

  // Device y 40.6, 41.1, 41.8, 42.3: each frame at another fraction of a pixel.
  for (double y : {20.3, 20.55, 20.9, 21.15}) {
    SCOPED_TRACE(y);
    compositor.drawFrame(frameAt(layer, y), 120, 160, 2.0, colors::kWhite);
    EXPECT_TRUE(compositor.needsSettlingFrame());
    // The raster made on a whole pixel, put on the nearest one.
    const double snapped = std::round(y * 2) / 2;
    EXPECT_EQ(worstDifference(*compositor.surface(), *replayedAt(snapped)->surface()), 0);
  }
  // Kept still: made again at its exact place.
  compositor.drawFrame(frameAt(layer, 21.15), 120, 160, 2.0, colors::kWhite);
  EXPECT_FALSE(compositor.needsSettlingFrame());
  EXPECT_FALSE(compositor.damage().empty());
  EXPECT_EQ(worstDifference(*compositor.surface(), *replayedAt(21.15)->surface()), 0);
  compositor.drawFrame(frameAt(layer, 21.15), 120, 160, 2.0, colors::kWhite);
  EXPECT_TRUE(compositor.damage().empty());
}

// A frame of several kinds of content, changed step by step; every frame must show what a full
// repaint shows.
struct Scene {
  std::shared_ptr<PictureLayer> card = squareLayer(kBlue, 40);
  std::shared_ptr<PictureLayer> inner = squareLayer(kRed, 16);
  std::shared_ptr<PictureLayer> container = std::make_shared<PictureLayer>();
  std::shared_ptr<const ParagraphLayout> title;
  double scroll = 0;
  double opacity = 0.5;
  bool swapped = false;
  bool clipped = true;
  Color header = Color(0xFF43A047);

  Scene() {
    TextPainter painter(TextSpan{
        .text = "Retained",
        .style = TextStyle{.color = colors::kBlack, .fontSize = 14, .fontFamily = "Montserrat"}});
    painter.layout(0, 200);
    title = painter.paragraph();
    repaintContainer();
  }
  // A layer that draws another layer, as a route draws its list items.
  void repaintContainer() {
    Canvas canvas;
    canvas.drawRect(Rect::fromLTWH(0, 0, 60, 60), Paint::fill(Color(0xFFFFF59D)));
    canvas.drawLayer(inner, {22, 22});
    container->setDisplayList(canvas.finish());
  }
  std::shared_ptr<const DisplayList> record() const {
    Canvas canvas;
    canvas.drawColor(Color(0xFFFAFAFA));
    canvas.save();
    if (clipped) canvas.clipRect(Rect::fromLTWH(0, 40, 200, 160));
    for (int i = 0; i < 4; ++i) canvas.drawLayer(card, {10.0 + i * 45, 60 - scroll + i * 30});
    canvas.restore();
    canvas.drawLayer(container, {120, 120});
    // Two overlapping squares whose order may swap: same commands, other pixels.
    Rect a = Rect::fromLTWH(20, 150, 30, 30);
    Rect b = Rect::fromLTWH(35, 160, 30, 30);
    canvas.drawRect(swapped ? b : a, Paint::fill(swapped ? kBlue : kRed));
    canvas.drawRect(swapped ? a : b, Paint::fill(swapped ? kRed : kBlue));
    canvas.saveLayer(std::nullopt, opacity);
    canvas.drawRect(Rect::fromLTWH(0, 0, 200, 36), Paint::fill(header));
    canvas.drawParagraph(title, {8, 8});
    canvas.restore();
    return canvas.finish();
  }
};

TEST(CompositorTest, EveryFrameShowsWhatAFullRepaintShows) {
  Scene scene;
  std::vector<std::pair<std::string, std::function<void()>>> steps = {
      {"first frame", [] {}},
      {"nothing changes", [] {}},
      {"scroll", [&] { scene.scroll += 9; }},
      {"scroll again", [&] { scene.scroll += 9; }},
      {"scroll once more (rasters now)", [&] { scene.scroll += 5; }},
      {"swap the order of two shapes", [&] { scene.swapped = true; }},
      {"fade the header group", [&] { scene.opacity = 0.8; }},
      {"recolour inside the group", [&] { scene.header = Color(0xFF8E24AA); }},
      {"repaint a layer inside another layer",
       [&] {
         Canvas canvas;
         canvas.drawOval(Rect::fromLTWH(0, 0, 16, 16), Paint::fill(Color(0xFF00897B)));
         scene.inner->setDisplayList(canvas.finish());
       }},
      {"drop the clip", [&] { scene.clipped = false; }},
      {"repaint the container", [&] { scene.repaintContainer(); }},
  };
  Compositor compositor;
  for (auto& [name, change] : steps) {
    SCOPED_TRACE(name);
    change();
    auto list = scene.record();
    compositor.drawFrame(list, 400, 420, 2.0, colors::kWhite);
    // Cairo shades an anti-aliased edge that a damage rectangle cuts a little differently (a few
    // levels) in the pixel on the cut: allowed for a handful of pixels; stale content would be
    // far more and far off.
    Difference d = differenceFromFullRepaint(compositor, *list, 2.0);
    EXPECT_LE(d.worst, 8);
    EXPECT_LE(d.pixels, 4);
    if (name == "nothing changes") {
      EXPECT_TRUE(compositor.damage().empty());
    }
  }
}

// A screen's worth of cards as the list screens draw them: elevation and box shadows (combined
// and alone), rounded fills, text, a picture, a faded group, and layers kept as rasters.
struct BandedScreen {
  std::vector<std::shared_ptr<PictureLayer>> cards;
  std::shared_ptr<const ParagraphLayout> label;
  ImagePtr picture;

  explicit BandedScreen(bool withPicture) {
    TextPainter painter(TextSpan{
        .text = "Squat to a chair, and back up",
        .style = TextStyle{.color = colors::kBlack, .fontSize = 15, .fontFamily = "Montserrat"}});
    painter.layout(0, 300);
    label = painter.paragraph();
    std::vector<std::uint8_t> pixels(std::size_t(40) * 30 * 4);
    for (std::size_t i = 0; i < pixels.size(); i += 4) {
      pixels[i] = std::uint8_t(i * 7);
      pixels[i + 1] = std::uint8_t(i / 3);
      pixels[i + 2] = 0x80;
      pixels[i + 3] = 0xFF;
    }
    picture = Image::fromPixels(40, 30, 40 * 4, std::move(pixels));
    for (int i = 0; i < 6; ++i) {
      auto card = std::make_shared<PictureLayer>();
      Canvas canvas;
      const RRect box =
          RRect::fromRectAndRadius(Rect::fromLTWH(0, 0, 340, 90), Radius::circular(12));
      canvas.drawShadow(box, Color(0xFF000000), 2.0 + i, false);
      canvas.drawRRect(box, Paint::fill(colors::kWhite));
      canvas.drawParagraph(label, {16, 12});
      if (withPicture) {
        canvas.drawImageRect(picture, Rect::fromLTWH(0, 0, 40, 30), Rect::fromLTWH(270, 30, 56, 42),
                             Paint::fill(colors::kWhite));
      }
      card->setDisplayList(canvas.finish());
      cards.push_back(card);
    }
  }
  std::shared_ptr<const DisplayList> record(double scroll) const {
    Canvas canvas;
    canvas.drawColor(Color(0xFFF3F1EE));
    const RRect sheet =
        RRect::fromRectAndRadius(Rect::fromLTWH(8, 60, 364, 700), Radius::circular(24));
    canvas.drawBoxShadow(sheet, Color(0x33000000), 6);
    canvas.drawBoxShadow(sheet.shift({0, 4}), Color(0x1F000000), 10);
    canvas.drawRRect(sheet, Paint::fill(Color(0xFFFAFAFA)));
    canvas.save();
    canvas.clipRect(Rect::fromLTWH(0, 80, 380, 680));
    for (std::size_t i = 0; i < cards.size(); ++i) {
      canvas.drawLayer(cards[i], {20, 100 - scroll + double(i) * 110});
    }
    canvas.restore();
    canvas.saveLayer(std::nullopt, 0.7);
    canvas.drawRect(Rect::fromLTWH(0, 0, 380, 56), Paint::fill(Color(0xFF3949AB)));
    canvas.drawParagraph(label, {16, 18});
    canvas.restore();
    return canvas.finish();
  }
};

TEST(CompositorTest, AFrameDrawnInBandsOnSeveralThreadsShowsWhatOneThreadDraws) {
  for (bool withPicture : {false, true}) {
    SCOPED_TRACE(withPicture ? "with a picture" : "without a picture");
    BandedScreen screen(withPicture);
    Compositor one(1);
    Compositor four(4);
    // Drawn in full each time: first every card replayed, then (from the fourth frame) from the
    // rasters made before the threads draw, at whole pixels and at a fraction of one.
    for (double scroll : {0.0, 0.0, 0.0, 0.0, 12.0, 12.4}) {
      SCOPED_TRACE(scroll);
      const auto list = screen.record(scroll);
      for (Compositor* c : {&one, &four}) {
        c->invalidate();
        c->drawFrame(list, 1140, 2400, 3.0, colors::kWhite);
      }
      // Pixman resamples a picture through other code for a part of it than for all of it,
      // which may round a level or two apart, as where damage cuts a picture; all else is exact.
      EXPECT_LE(worstDifference(*one.surface(), *four.surface()), withPicture ? 2 : 0);
    }
    EXPECT_TRUE(screen.cards[0]->hasRasterCache());
  }
}

// A scrolled list under a pinned header, as the list screens draw it: cards that are layers,
// commands drawn straight into the scrolled content, and a header that stays.
struct ScrolledList {
  std::vector<std::shared_ptr<PictureLayer>> cards;
  std::shared_ptr<const ParagraphLayout> label;
  double scroll = 0;
  double headerHeight = 40;
  Color marker = kRed;
  bool floatingDot = false;
  double viewportLeft = 0;  // the viewport's sides: the whole width, or inset
  double viewportWidth = 160;

  ScrolledList() {
    for (int i = 0; i < 8; ++i) cards.push_back(squareLayer(i % 2 ? kBlue : kRed, 50));
    TextPainter painter(TextSpan{
        .text = "Row",
        .style = TextStyle{.color = colors::kBlack, .fontSize = 12, .fontFamily = "Montserrat"}});
    painter.layout(0, 100);
    label = painter.paragraph();
  }
  std::shared_ptr<const DisplayList> record() const {
    Canvas canvas;
    canvas.drawRect(Rect::fromLTWH(0, 0, 160, 240), Paint::fill(Color(0xFFFAFAFA)));
    canvas.save();
    canvas.clipRect(Rect::fromLTWH(viewportLeft, 20, viewportWidth, 200));
    canvas.save();
    canvas.translate(0, 20 + headerHeight - scroll);
    for (int i = 0; i < 8; ++i) {
      canvas.drawLayer(cards[std::size_t(i)], {10, 10.0 + i * 60});
      canvas.drawParagraph(label, {70, 25.0 + i * 60});
      canvas.drawRRect(
          RRect::fromRectAndRadius(Rect::fromLTWH(130, 20.0 + i * 60, 16, 16), Radius::circular(8)),
          Paint::fill(i == 3 ? marker : Color(0xFF757575)));
    }
    canvas.restore();
    if (floatingDot) canvas.drawOval(Rect::fromLTWH(70, 110, 20, 20), Paint::fill(kBlue));
    // The header's shadow falls on the cards moving beneath it.
    const RRect header =
        RRect::fromRectAndRadius(Rect::fromLTWH(0, 20, 160, headerHeight), Radius::circular(6));
    canvas.drawBoxShadow(header.shift({0, 4}), Color(0x66000000), 6);
    canvas.drawRRect(header, Paint::fill(Color(0xFF43A047)));
    canvas.restore();
    return canvas.finish();
  }
};

std::int64_t pixelsIn(const std::vector<PixelRect>& rects) {
  std::int64_t n = 0;
  for (const PixelRect& r : rects) n += std::int64_t(r.width()) * r.height();
  return n;
}

TEST(CompositorTest, WhatMovesBeneathAnOpaqueFillThatStaysIsNotDrawnAgain) {
  auto layer = squareLayer(kBlue);
  Offset at{40, 40};
  auto frame = [&] {
    Canvas canvas;
    canvas.drawLayer(layer, at);
    canvas.drawRect(Rect::fromLTWH(20, 20, 100, 100), Paint::fill(kRed));
    canvas.drawRect(Rect::fromLTWH(130, 20, 50, 50), Paint::fill(Color(0x8043A047)));
    return canvas.finish();
  };
  Compositor compositor;
  compositor.drawFrame(frame(), 200, 200, 1.0, colors::kWhite);
  at = {60, 70};
  compositor.drawFrame(frame(), 200, 200, 1.0, colors::kWhite);
  EXPECT_TRUE(compositor.damage().empty()) << "hidden before and after";

  at = {110, 70};  // half out from under the cover
  auto out = frame();
  compositor.drawFrame(out, 200, 200, 1.0, colors::kWhite);
  EXPECT_TRUE(covers(PixelRect{120, 68, 132, 92}, compositor.damageBounds()));
  EXPECT_EQ(differenceFromFullRepaint(compositor, *out, 1.0).worst, 0);

  at = {140, 30};  // beneath a translucent fill: shows through, so drawn again
  auto beneath = frame();
  compositor.drawFrame(beneath, 200, 200, 1.0, colors::kWhite);
  EXPECT_TRUE(covers(compositor.damageBounds(), PixelRect{140, 30, 160, 50}));
  EXPECT_EQ(differenceFromFullRepaint(compositor, *beneath, 1.0).worst, 0);
}

TEST(CompositorTest, WhatMovesBeneathALayerThatStartsWithAnOpaqueFillIsNotDrawnAgain) {
  // A bar as a layer: a white background, then text on it.
  auto bar = std::make_shared<PictureLayer>();
  {
    Canvas canvas;
    canvas.drawRect(Rect::fromLTWH(0, 0, 200, 40), Paint::fill(colors::kWhite));
    canvas.drawOval(Rect::fromLTWH(90, 10, 20, 20), Paint::fill(kBlue));
    bar->setDisplayList(canvas.finish());
  }
  auto square = squareLayer(kRed);
  double y = 155;
  auto frame = [&] {
    Canvas canvas;
    canvas.drawLayer(square, {40, y});
    canvas.drawLayer(bar, {0, 150});
    return canvas.finish();
  };
  Compositor compositor;
  compositor.drawFrame(frame(), 200, 200, 1.0, colors::kWhite);
  y = 165;
  compositor.drawFrame(frame(), 200, 200, 1.0, colors::kWhite);
  EXPECT_TRUE(compositor.damage().empty()) << "beneath the bar before and after";
  y = 135;
  auto out = frame();
  compositor.drawFrame(out, 200, 200, 1.0, colors::kWhite);
  EXPECT_TRUE(covers(PixelRect{36, 131, 64, 150}, compositor.damageBounds()));
  EXPECT_EQ(differenceFromFullRepaint(compositor, *out, 1.0).worst, 0);
}

TEST(CompositorTest, ALayerLeavesOutWhatAnOpaqueLayerDrawnAfterItHides) {
  // A page (a layer that starts with an opaque fill), and over it a picture layer and a bar whose
  // contents change frame after frame. The page is drawn only where neither hides it, yet every
  // frame shows what a plain repaint shows.
  auto picture = [](std::uint8_t shade, bool opaque) {
    std::vector<std::uint8_t> pixels(40 * 24 * 4);
    for (std::size_t i = 0; i < pixels.size(); i += 4) {
      pixels[i] = std::uint8_t(shade + i % 97);  // premultiplied BGRA, opaque
      pixels[i + 1] = shade;
      pixels[i + 2] = 0x30;
      pixels[i + 3] = 0xFF;
    }
    return Image::fromPixels(40, 24, 40 * 4, std::move(pixels), 40, 24, {.opaque = opaque});
  };
  auto page = std::make_shared<PictureLayer>();
  {
    Canvas canvas;
    canvas.drawRect(Rect::fromLTWH(0, 0, 200, 200), Paint::fill(Color(0xFFFFF59D)));
    canvas.drawOval(Rect::fromLTWH(10, 20, 150, 120), Paint::fill(kBlue));
    page->setDisplayList(canvas.finish());
  }
  auto video = std::make_shared<PictureLayer>();
  auto bar = std::make_shared<PictureLayer>();
  auto frame = [&](int step, bool opaque) {
    Canvas picture_;
    picture_.drawImageRect(picture(std::uint8_t(step * 40), opaque), Rect::fromLTWH(0, 0, 40, 24),
                           Rect::fromLTWH(20.3, 30.7, 100, 60), Paint{});
    video->setDisplayList(picture_.finish());
    Canvas bar_;
    bar_.drawRect(Rect::fromLTWH(0, 0, 200, 40), Paint::fill(colors::kWhite));
    bar_.drawOval(Rect::fromLTWH(90 + step, 10, 20, 20), Paint::fill(kRed));
    bar->setDisplayList(bar_.finish());
    Canvas canvas;
    canvas.drawLayer(page, {0, 0});
    canvas.drawLayer(video, {0, 0});
    canvas.drawLayer(bar, {0, 160});
    return canvas.finish();
  };
  for (bool opaque : {true, false}) {
    SCOPED_TRACE(opaque ? "an opaque picture" : "a picture that may be translucent");
    Compositor compositor;
    for (int step = 0; step < 5; ++step) {
      SCOPED_TRACE(step);
      auto list = frame(step, opaque);
      compositor.drawFrame(list, 400, 400, 2.0, colors::kWhite);
      Surface plain(400, 400);
      rasterize(*list, plain, 2.0, colors::kWhite);
      // (Drawn in pieces, a filtered edge may round a level or two otherwise.)
      EXPECT_LE(worstDifference(*compositor.surface(), plain), 2);
      if (step == 0) continue;
      // The picture is 200 x 120 device pixels at (40.6, 61.4): it hides all but two pixels at
      // each edge (where it or its layer's raster may land a pixel off). The bar hides all of
      // the page it is drawn over.
      const std::vector<PixelRect>& hidden = page->compositorState().hidden;
      const bool hiddenByPicture =
          std::find(hidden.begin(), hidden.end(), PixelRect{43, 64, 238, 179}) != hidden.end();
      EXPECT_EQ(hiddenByPicture, opaque);
      EXPECT_EQ(hidden.size(), opaque ? 2u : 1u);
      for (const PixelRect& r : hidden) {
        EXPECT_TRUE((r == PixelRect{43, 64, 238, 179}) || r.top >= 320);
      }
    }
  }
}

TEST(CompositorTest, ALayerKeptStillButDrawnAgainFrameAfterFrameComesFromItsRaster) {
  // A translucent band that stays while a square moves beneath it.
  auto band = std::make_shared<PictureLayer>();
  {
    Canvas canvas;
    canvas.drawRect(Rect::fromLTWH(0, 0, 120, 30), Paint::fill(Color(0x8043A047)));
    band->setDisplayList(canvas.finish());
  }
  auto square = squareLayer(kRed);
  Compositor compositor;
  for (int i = 0; i < 8; ++i) {
    SCOPED_TRACE(i);
    Canvas canvas;
    canvas.drawLayer(square, {10.0 + i * 5, 45});
    canvas.drawLayer(band, {0, 40});
    auto list = canvas.finish();
    compositor.drawFrame(list, 120, 100, 2.0, colors::kWhite);
    EXPECT_EQ(band->hasRasterCache(), i >= 3);
    // Taking the raster up draws nothing again: only where the square was and is.
    if (i > 0) {
      EXPECT_LT(compositor.damageBounds().width(), 120);
    }
    Difference d = differenceFromFullRepaint(compositor, *list, 2.0);
    EXPECT_LE(d.worst, 1);
  }
}

TEST(CompositorTest, AScrollShiftsTheKeptPixelsAndDrawsOnlyWhatTheShiftCannotAccountFor) {
  // Whole rows of the surface move as one block; a viewport inset from the sides, row by row.
  for (const auto& [left, width] : {std::pair{0.0, 160.0}, std::pair{10.0, 140.0}}) {
    SCOPED_TRACE(left);
    ScrolledList list;
    list.viewportLeft = left;
    list.viewportWidth = width;
    Compositor compositor;
    constexpr double kDpr = 2;
    const PixelRect viewport{int(left * kDpr), 40, int((left + width) * kDpr), 440};
    const PixelRect below{viewport.left, 120, viewport.right, 440};  // below the header
    struct Step {
      std::string name;
      std::function<void()> change;
      std::optional<bool> shifts;  // unset: either may be right
    };
    std::vector<Step> steps = {
        {"first frame", [] {}, false},
        {"settle", [] {}, false},
        {"settle again", [] {}, false},
        {"first scroll (the cards turn to rasters)", [&] { list.scroll += 10; }, std::nullopt},
        {"scroll by whole device pixels", [&] { list.scroll += 10; }, true},
        {"scroll back", [&] { list.scroll -= 7; }, true},
        {"scroll while a card in view changes",
         [&] {
           list.scroll += 12;
           list.marker = kBlue;
         },
         true},
        {"scroll under a dot that stays",
         [&] {
           list.scroll += 10;
           list.floatingDot = true;
         },
         true},
        {"scroll while the header shrinks",
         [&] {
           list.scroll += 10;
           list.headerHeight = 30;
         },
         true},
        {"scroll by a fraction of a device pixel", [&] { list.scroll += 0.25; }, false},
    };
    for (const Step& step : steps) {
      SCOPED_TRACE(step.name);
      step.change();
      auto frame = list.record();
      compositor.drawFrame(frame, 320, 480, kDpr, colors::kWhite);
      Difference d = differenceFromFullRepaint(compositor, *frame, kDpr);
      EXPECT_LE(d.worst, 8);
      EXPECT_LE(d.pixels, 4);
      if (!step.shifts) continue;
      if (!*step.shifts) {
        EXPECT_TRUE(compositor.copied().isEmpty());
        continue;
      }
      ASSERT_FALSE(compositor.copied().isEmpty());
      EXPECT_TRUE(covers(viewport, compositor.copied()));
      EXPECT_TRUE(covers(compositor.damageBounds(), compositor.copied()))
          << "the host is told of the copied pixels";
      // What is drawn again is a strip, the header, and what changed: far less than the viewport.
      EXPECT_LT(pixelsIn(compositor.redrawn()) * 2, std::int64_t(below.width()) * below.height());
    }
  }
}

}  // namespace
}  // namespace ui
