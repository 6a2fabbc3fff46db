/*
 * Checks the painting layer. Canvas records commands into a DisplayList, and rasterize replays a
 * list onto a Surface at a device pixel ratio. PictureLayer rasters, box and path shadows, images
 * and blurAlphaMask all sit along that path. Most raster tests draw one scene two ways: once where
 * the rasterizer may take a shortcut (folding a group, joining shadows into one mask, leaving out
 * covered pixels, copying a picture unfiltered, drawing from a cached raster), and once where an
 * empty save and restore or an extra command prevents it. The two results are then compared pixel
 * by pixel within a small tolerance. The shadow mask cache and the layer raster caches are shared
 * across tests, so tests that count them clear or resize them first.
 */
#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <numeric>
#include <vector>

#include "ui/painting/blur.h"
#include "ui/painting/display_list.h"
#include "ui/painting/image.h"
#include "ui/painting/layer.h"
#include "ui/painting/raster.h"

namespace ui {
namespace {

// Bounds are kept in the canvas's own coordinates. The first square, 0 to 5 scaled by 2 and moved
// by (10, 20), covers (10, 20)-(20, 30). The second is clipped to (40, 40)-(50, 50). The list's
// bounds are their union, written here as left, top, right, bottom.
TEST(CanvasTest, BoundsFollowTransformsAndClips) {
  Canvas canvas;
  canvas.save();
  canvas.translate(10, 20);
  canvas.scale(2);
  canvas.drawRect(Rect::fromLTWH(0, 0, 5, 5), Paint::fill(colors::kBlack));
  canvas.restore();
  canvas.save();
  canvas.clipRect(Rect::fromLTWH(0, 0, 50, 50));
  canvas.drawRect(Rect::fromLTWH(40, 40, 100, 100), Paint::fill(colors::kBlack));
  canvas.restore();
  auto list = canvas.finish();
  EXPECT_EQ(list->bounds(), (Rect{10, 20, 50, 50}));
  EXPECT_TRUE(canvas.isEmpty()) << "finish starts a new list";
}

// translate, scale and rotate with nothing drawn between them become one Transform op whose matrix
// applies them in call order. (1, 1) is scaled to (2, 2), then moved by (5, 0) to (7, 2). The
// rotation by 0 folds in rather than adding an op.
TEST(CanvasTest, ConsecutiveTransformsFoldIntoOneCommand) {
  Canvas canvas;
  canvas.translate(5, 0);
  canvas.scale(2);
  canvas.rotate(0);
  auto list = canvas.finish();
  ASSERT_EQ(list->ops().size(), 1u);
  auto& t = std::get<ops::Transform>(list->ops()[0]);
  EXPECT_EQ(t.matrix.transformPoint({1, 1}), (Offset{7, 2}));
}

TEST(CanvasTest, OpacityGroupsGetTheBoundsOfWhatTheyDraw) {
  Canvas canvas;
  canvas.translate(100, 100);
  // The group opens after the translate, so its bounds are measured from (100, 100). The scale
  // inside doubles the 10 x 5 rect to (0, 0)-(20, 10) before the one-pixel growth.
  canvas.saveLayer(std::nullopt, 0.5);
  canvas.scale(2);
  canvas.drawRect(Rect::fromLTWH(0, 0, 10, 5), Paint::fill(colors::kBlack));
  canvas.restore();
  canvas.saveLayer(std::nullopt, 0.5);  // nothing inside
  canvas.restore();
  auto list = canvas.finish();
  std::vector<std::optional<Rect>> bounds;
  for (const auto& op : list->ops()) {
    if (auto* layer = std::get_if<ops::SaveLayer>(&op)) bounds.push_back(layer->bounds);
  }
  ASSERT_EQ(bounds.size(), 2u);
  // In the coordinates the group was opened in (after the translate), grown by a pixel.
  EXPECT_EQ(bounds[0], (Rect{-1, -1, 21, 11}));
  // An empty group gets an empty rect rather than keeping the nullopt it was opened with.
  EXPECT_EQ(bounds[1], Rect{});
}

TEST(CanvasTest, AListThatDrawsLayersKeepsItsCostlyRunsInLayersOfTheirOwn) {
  constexpr Color kRed{0xFFE53935};
  constexpr Color kBlue{0xFF1E88E5};
  auto child = std::make_shared<PictureLayer>();
  Canvas content;
  content.drawRect(Rect::fromLTWH(0, 0, 10, 10), Paint::fill(colors::kBlack));
  child->setDisplayList(content.finish());
  const RRect card = RRect::fromRectAndRadius(Rect::fromLTWH(0, 0, 80, 40), Radius::circular(8));
  // Only its address is used. Passed to finish as the list's owner, it lets a later recording for
  // the same owner get back the layer made from an equal run.
  int owner = 0;
  // A card: its shadow and body, a layer inside it, then a clipped fill that stays in the list.
  auto record = [&](Color body, const void* recordedFor) {
    Canvas canvas;
    canvas.translate(5, 7);
    canvas.drawBoxShadow(card, Color(0x33000000), 4);
    canvas.drawRRect(card, Paint::fill(body));
    canvas.drawLayer(child, {10, 10});
    canvas.save();
    canvas.clipRect(Rect::fromLTWH(0, 0, 20, 20));
    // The clip and the empty path draw nothing, which is why the single-list version below can
    // leave them out.
    canvas.drawPath(Path(), Paint::fill(body));
    canvas.restore();
    return canvas.finish(recordedFor);
  };
  // Returns the layer holding exactly two ops, which in these recordings is the shadow-and-body
  // run moved out of the list. The child layer holds one rect, so it is not picked; an empty
  // pointer means no such run was found.
  auto runLayer = [](const DisplayList& list) {
    for (const DisplayListOp& op : list.ops()) {
      if (const auto* l = std::get_if<ops::DrawLayer>(&op)) {
        if (l->layer->displayList()->ops().size() == 2) return l->layer;
      }
    }
    return std::shared_ptr<PictureLayer>();
  };
  auto first = record(kRed, &owner);
  auto run = runLayer(*first);
  ASSERT_TRUE(run) << "the shadow and the body make one layer";
  Canvas alone;
  alone.drawBoxShadow(card, Color(0x33000000), 4);
  alone.drawRRect(card, Paint::fill(kRed));
  // The run keeps its commands as recorded, unaffected by the canvas's translate(5, 7), so its
  // bounds equal those of the same two commands drawn alone.
  EXPECT_EQ(run->displayList()->bounds(), alone.finish()->bounds())
      << "in the coordinates the commands were recorded in";
  EXPECT_EQ(runLayer(*record(kRed, &owner)), run) << "recorded again for its owner: the same layer";
  EXPECT_NE(runLayer(*record(kBlue, &owner)), run) << "other content: another layer";
  EXPECT_NE(runLayer(*record(kRed, nullptr)), run) << "no owner: never shared";
  // Both ways draw the same pixels.
  Surface split(300, 200);
  rasterize(*first, split, 2.0);
  // The single list draws everything directly. The child's 10 x 10 black rect is drawn at the
  // layer's (10, 10) offset, under the same translate.
  Canvas whole;
  whole.translate(5, 7);
  whole.drawBoxShadow(card, Color(0x33000000), 4);
  whole.drawRRect(card, Paint::fill(kRed));
  whole.drawRect(Rect::fromLTWH(10, 10, 10, 10), Paint::fill(colors::kBlack));
  Surface plain(300, 200);
  rasterize(*whole.finish(), plain, 2.0);
  // Compares a sample of every third pixel in each direction; the first mismatch stops the test
  // with its position.
  for (int y = 0; y < 200; y += 3) {
    for (int x = 0; x < 300; x += 3)
      ASSERT_EQ(split.pixel(x, y), plain.pixel(x, y)) << x << "," << y;
  }
}

// At 3x the logical rect (1, 1)-(3, 3) covers device pixels 3 through 8. Pixels (2, 2) and (9, 9)
// lie just outside and keep the white background passed to rasterize.
TEST(RasterTest, ReplaysAtTheDevicePixelRatio) {
  Canvas canvas;
  canvas.drawRect(Rect::fromLTWH(1, 1, 2, 2), Paint::fill(Color(0xFFFF0000)));
  Surface surface(10, 10);
  rasterize(*canvas.finish(), surface, 3.0, colors::kWhite);
  EXPECT_EQ(surface.pixel(3, 3), Color(0xFFFF0000));
  EXPECT_EQ(surface.pixel(8, 8), Color(0xFFFF0000));
  EXPECT_EQ(surface.pixel(2, 2), colors::kWhite);
  EXPECT_EQ(surface.pixel(9, 9), colors::kWhite);
}

TEST(RasterTest, OpacityLayerAndGradientClamp) {
  Canvas canvas;
  // Half-opaque black over white leaves red near 255 x 0.5 ≈ 128 at (5, 5), within 2 for rounding.
  canvas.saveLayer(std::nullopt, 0.5);
  canvas.drawRect(Rect::fromLTWH(0, 0, 10, 10), Paint::fill(colors::kBlack));
  canvas.restore();
  Paint gradient;
  gradient.shader = std::make_shared<LinearGradientShader>(
      LinearGradientShader{{20, 0}, {30, 0}, {Color(0xFFFF0000), Color(0xFF0000FF)}, {}});
  // The rect runs from x = 10 to 40 but the gradient only from 20 to 30, so x = 25 is its
  // midpoint. There it is about half red and half blue.
  canvas.drawRect(Rect::fromLTWH(10, 0, 30, 10), gradient);
  Surface surface(40, 10);
  rasterize(*canvas.finish(), surface, 1.0, colors::kWhite);
  EXPECT_NEAR(surface.pixel(5, 5).red(), 128, 2);
  // Left of the gradient's start the first colour continues, right of its end the last.
  EXPECT_EQ(surface.pixel(12, 5), Color(0xFFFF0000));
  EXPECT_EQ(surface.pixel(38, 5), Color(0xFF0000FF));
  Color mid = surface.pixel(25, 5);
  EXPECT_NEAR(mid.red(), 128, 16);
  EXPECT_NEAR(mid.blue(), 128, 16);
}

TEST(RasterTest, AntiAliasedRoundedClipLeavesTheCornerOut) {
  Canvas canvas;
  canvas.clipRRect(RRect::fromRectAndRadius(Rect::fromLTWH(0, 0, 40, 40), Radius::circular(10)));
  canvas.drawColor(colors::kBlack);
  Surface surface(40, 40);
  rasterize(*canvas.finish(), surface, 1.0);
  // (0, 0) lies outside the 10-radius corner arc, so it keeps the surface's transparent start.
  EXPECT_EQ(surface.pixel(0, 0).alpha(), 0);
  EXPECT_EQ(surface.pixel(20, 20).alpha(), 255);
  // The arc's edge pixels are partly covered.
  int partial = 0;
  for (int x = 0; x < 10; ++x) {
    int a = surface.pixel(x, 2).alpha();
    partial += a > 0 && a < 255;
  }
  EXPECT_GT(partial, 0);
}

TEST(RasterTest, ALayerDrawnAgainComesFromItsCachedRaster) {
  auto layer = std::make_shared<PictureLayer>();
  Canvas content;
  content.drawRRect(RRect::fromRectAndRadius(Rect::fromLTWH(0, 0, 20, 20), Radius::circular(5)),
                    Paint::fill(Color(0xFF00FF00)));
  layer->setDisplayList(content.finish());
  Canvas frame;
  frame.drawLayer(layer, {5, 5});
  auto list = frame.finish();
  Surface first(40, 40);
  Surface later(40, 40);
  // The first of three draws goes to first, and the other two go to later. So later holds the
  // third draw, made once the layer has a cached raster, and the pixel match shows the cached
  // raster gives the same image.
  for (int i = 0; i < 3; ++i) rasterize(*list, i == 0 ? first : later, 2.0);
  EXPECT_TRUE(layer->hasRasterCache());
  for (int y = 0; y < 40; ++y) {
    for (int x = 0; x < 40; ++x) {
      ASSERT_EQ(first.pixel(x, y), later.pixel(x, y)) << x << "," << y;
    }
  }
  // New content drops the raster.
  Canvas changed;
  changed.drawRect(Rect::fromLTWH(0, 0, 1, 1), Paint::fill(colors::kBlack));
  layer->setDisplayList(changed.finish());
  EXPECT_FALSE(layer->hasRasterCache());
}

TEST(RasterTest, BoxShadowFallsOffSmoothlyAndIsSolidInside) {
  // The inside of a large shadow is filled plainly and its rim through the blurred mask; the
  // two must meet without a seam.
  Canvas canvas;
  canvas.drawBoxShadow(
      RRect::fromRectAndRadius(Rect::fromLTWH(20, 20, 100, 60), Radius::circular(8)),
      Color(0xFF000000), 4);
  // At 2x the rect is device (40, 40)-(240, 160), and its centre (140, 100) is solid. The scan
  // along row 100 runs from the surface's left edge to that centre.
  Surface surface(280, 200);
  rasterize(*canvas.finish(), surface, 2.0);
  EXPECT_EQ(surface.pixel(140, 100).alpha(), 255);
  int previous = 0;
  for (int x = 0; x < 140; ++x) {
    int a = surface.pixel(x, 100).alpha();
    EXPECT_GE(a, previous) << "rising towards the inside at x=" << x;
    // Each step may rise by at most 40 of 255, so the plainly filled inside and the blurred rim
    // cannot meet in a jump.
    EXPECT_LE(a - previous, 40) << "no step at x=" << x;
    previous = a;
  }
  // The left edge is 40 device pixels from the shape, five times the device sigma of 4 x 2 = 8,
  // and is empty.
  EXPECT_EQ(surface.pixel(0, 100).alpha(), 0);
  // Drawing the shadow left at least one mask in the shared cache.
  EXPECT_GT(shadowMaskCacheSize(), 0u);
}

// A black `deviceShape` (device pixels, at the origin) blurred by `deviceSigma` as one mask of the
// whole shape: what a box shadow of that shape must look like, however it is drawn.
BlurredMask wholeShadowMask(const RRect& deviceShape, double deviceSigma) {
  // drawBlurredMask draws through the callback and blurs the result. Here the shape is recorded on
  // a Canvas and replayed straight into that cairo context. The mask's pixel (pad, pad) lines up
  // with the shape's top-left, and the caller destroys the returned surface.
  return drawBlurredMask(deviceShape.rect.width(), deviceShape.rect.height(), deviceSigma,
                         [&](cairo_t* cr) {
                           Canvas shape;
                           shape.drawRRect(deviceShape, Paint::fill(colors::kBlack));
                           replayDisplayList(*shape.finish(), cr);
                         });
}

TEST(RasterTest, BoxShadowsOfAnySizeMatchOneWholeBlurredMask) {
  // Drawn in nine slices from a small mask, a shadow must give the pixels of the whole shape
  // blurred at once.
  struct Case {
    const char* name;
    RRect shape;
    double sigma;
    double dpr;
  } cases[] = {
      {"card", RRect::fromRectAndRadius(Rect::fromLTWH(10, 12, 180, 60), Radius::circular(4)), 2.2,
       3},
      {"header rounded below",
       RRect{Rect::fromLTWH(0, 4, 390, 150), {}, {}, Radius::circular(10), Radius::circular(10)},
       10.9, 2},
      {"elliptical corners",
       RRect::fromRectAndRadius(Rect::fromLTWH(20, 20, 120, 90), Radius::elliptical(16, 7)), 3, 1},
      {"small blur", RRect::fromRectAndRadius(Rect::fromLTWH(8, 8, 64, 40), Radius::circular(6)),
       0.6, 2},
      {"square corners", RRect::fromRectAndRadius(Rect::fromLTWH(15, 15, 70, 50), Radius::zero()),
       4, 1},
      {"thin bar stretched along only",
       RRect::fromRectAndRadius(Rect::fromLTWH(4, 30, 300, 12), Radius::circular(3)), 5, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const double s = c.dpr;
    // The shape scaled by the device pixel ratio and moved to the origin, each corner radius
    // scaled too. The RRect fields run rect, then top-left, top-right, bottom-right and
    // bottom-left radii, so the header case rounds only its bottom corners.
    RRect device{Rect{0, 0, c.shape.rect.width() * s, c.shape.rect.height() * s},
                 {c.shape.topLeft.x * s, c.shape.topLeft.y * s},
                 {c.shape.topRight.x * s, c.shape.topRight.y * s},
                 {c.shape.bottomRight.x * s, c.shape.bottomRight.y * s},
                 {c.shape.bottomLeft.x * s, c.shape.bottomLeft.y * s}};
    BlurredMask want = wholeShadowMask(device, c.sigma * s);
    const int pad = want.pad;
    Canvas canvas;
    canvas.drawBoxShadow(c.shape, colors::kBlack, c.sigma);
    // Device position of the shape's top-left. In every case left x dpr and top x dpr are whole
    // numbers (card: 10 x 3 = 30, 12 x 3 = 36), so the mask lines up with device pixels.
    const int originX = int(c.shape.rect.left * s);
    const int originY = int(c.shape.rect.top * s);
    // Room for the whole mask from the origin on, plus 20 pixels on each far side that must stay
    // empty.
    Surface surface(originX + cairo_image_surface_get_width(want.surface) + 20,
                    originY + cairo_image_surface_get_height(want.surface) + 20);
    rasterize(*canvas.finish(), surface, s);
    // cairo requires a flush before an image surface's pixels are read directly.
    cairo_surface_flush(want.surface);
    const std::uint8_t* data = cairo_image_surface_get_data(want.surface);
    const int stride = cairo_image_surface_get_stride(want.surface);
    int worst = 0;
    for (int y = 0; y < surface.height(); ++y) {
      for (int x = 0; x < surface.width(); ++x) {
        // Maps device pixel (x, y) to the mask, whose (pad, pad) is the shape's top-left. The mask
        // is read one byte per pixel as alpha, and any pixel off the mask must be empty.
        int mx = x - originX + pad;
        int my = y - originY + pad;
        bool inside = mx >= 0 && my >= 0 && mx < cairo_image_surface_get_width(want.surface) &&
                      my < cairo_image_surface_get_height(want.surface);
        int expected = inside ? data[my * stride + mx] : 0;
        worst = std::max(worst, std::abs(surface.pixel(x, y).alpha() - expected));
      }
    }
    // At most 1 of 255 apart anywhere, which allows only rounding between the sliced drawing and
    // the whole blurred mask.
    EXPECT_LE(worst, 1);
    // The mask surface from drawBlurredMask is freed here, once the comparison is done.
    cairo_surface_destroy(want.surface);
  }
}

TEST(RasterTest, AHeaderShadowAtManyHeightsBlursOneMask) {
  // Starts from an empty cache so the count below covers only these frames.
  clearShadowMaskCache();
  // A collapsing header from its full height to its toolbar (below the status bar) at 3x.
  Surface surface(1170, 1000);
  // Heights 247, 242.5 and so on down to exactly 103 make 33 frames. Each has the same width and
  // corners, drawn at 3x on a 1170-wide surface (390 x 3).
  for (double height = 247; height >= 103; height -= 4.5) {
    Canvas canvas;
    canvas.drawBoxShadow(
        RRect{
            Rect::fromLTWH(0, 0, 390, height), {}, {}, Radius::circular(10), Radius::circular(10)},
        Color(0x3D000000), convertRadiusToSigma(18));
    rasterize(*canvas.finish(), surface, 3.0);
  }
  // All 33 frames reuse a single cache entry.
  EXPECT_EQ(shadowMaskCacheSize(), 1u);
  // The one mask is the corners and the blur's reach, not a header's worth of pixels.
  EXPECT_LT(shadowMaskCacheBytes(), std::size_t(1170) * 300);
}

// The three shadows of a material's elevation (umbra, penumbra, ambient) around `box`.
void drawElevationShadows(Canvas& canvas, const RRect& box, bool breakTheRun) {
  // The first shadow is moved down 2 and inset by 2 on every side. The three shadows differ in
  // offset, alpha and blur but are all black.
  canvas.drawBoxShadow(box.shift({0, 2}).inflate(-2), Color(0x33000000), convertRadiusToSigma(4));
  // An empty save and restore between two shadows ends their run, so each is composited on its own
  // instead of through one combined mask.
  if (breakTheRun) {
    canvas.save();
    canvas.restore();
  }
  canvas.drawBoxShadow(box.shift({0, 4}), Color(0x24000000), convertRadiusToSigma(5));
  if (breakTheRun) {
    canvas.save();
    canvas.restore();
  }
  canvas.drawBoxShadow(box.shift({0, 1}), Color(0x1F000000), convertRadiusToSigma(10));
}

TEST(RasterTest, BoxShadowsInARowGiveThePixelsOfEachDrawnInTurn) {
  // Shadows drawn one after another in one colour are composited at once through one mask; a
  // save and restore between them draws each alone, and the two must match but for rounding.
  struct Case {
    const char* name;
    RRect box;
    double dpr;
    bool cover;
    double grownFromHeight = 0;  // drawn first at this height (a panel opening)
  } cases[] = {
      {"card between pixels at 3x",
       RRect::fromRectAndRadius(Rect::fromLTWH(20.3, 24.7, 320.4, 106.2), Radius::circular(4)), 3,
       true},
      {"header rounded below",
       RRect{Rect::fromLTWH(0, -20, 390, 170), {}, {}, Radius::circular(10), Radius::circular(10)},
       2, true},
      {"thin bar stretched along only",
       RRect::fromRectAndRadius(Rect::fromLTWH(30, 60, 300, 10), Radius::circular(3)), 2, false},
      {"square corners at 1x",
       RRect::fromRectAndRadius(Rect::fromLTWH(40, 40, 200, 90), Radius::zero()), 1, false},
      {"a panel opening from a middle shorter than the run",
       RRect::fromRectAndRadius(Rect::fromLTWH(36, 20, 318, 180), Radius::circular(10)), 1, true,
       70},
      {"a sliver whose inset shadow has no width",
       RRect::fromRectAndRadius(Rect::fromLTWH(50, 20, 3, 180), Radius::zero()), 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The surfaces match the 400 x 220 logical scene at this ratio.
    const int width = int(400 * c.dpr);
    const int height = int(220 * c.dpr);
    Surface together(width, height);
    Surface inTurn(width, height);
    // For the opening panel only, together first gets the shorter box, so its masks are in the
    // cache before the full-height frame. The background rect below paints over all of that
    // earlier frame, so only what the cache holds carries over.
    if (c.grownFromHeight > 0) {
      Canvas canvas;
      RRect shorter = c.box;
      shorter.rect.bottom = shorter.rect.top + c.grownFromHeight;
      drawElevationShadows(canvas, shorter, false);
      rasterize(*canvas.finish(), together, c.dpr);
    }
    // together lets the three shadows join into one run, while inTurn breaks the run between each
    // pair. The optional white cover then hides part of the shadows in both.
    for (Surface* surface : {&together, &inTurn}) {
      Canvas canvas;
      canvas.drawRect(Rect::fromLTWH(0, 0, 400, 220), Paint::fill(Color(0xFFF4EFE9)));
      drawElevationShadows(canvas, c.box, surface == &inTurn);
      if (c.cover) canvas.drawRRect(c.box, Paint::fill(Color(0xFFFFFFFF)));
      rasterize(*canvas.finish(), *surface, c.dpr);
    }
    int worst = 0;
    int shaded = 0;
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        const Color a = together.pixel(x, y);
        const Color b = inTurn.pixel(x, y);
        // Only colour is compared. The background is opaque and covers everything, so alpha stays
        // full in both.
        worst = std::max({worst, std::abs(a.red() - b.red()), std::abs(a.green() - b.green()),
                          std::abs(a.blue() - b.blue())});
        // Counts pixels of the inTurn result that are neither background nor white cover, meaning
        // some shadow shows there.
        shaded += b != Color(0xFFF4EFE9) && b != Color(0xFFFFFFFF);
      }
    }
    EXPECT_LE(worst, 2);
    EXPECT_GT(shaded, 1000) << "the shadows showed";
  }
}

TEST(RasterTest, ACollapsingHeadersShadowsKeepTheirOneCombinedMask) {
  // Starts from an empty cache so the count covers only these frames.
  clearShadowMaskCache();
  Surface surface(1170, 1000);
  // The top at 0.4 puts the box between device pixels at 3x (0.4 x 3 = 1.2). The 4.7 step lands
  // each height on a different fraction.
  for (double height = 247; height >= 103; height -= 4.7) {
    Canvas canvas;
    drawElevationShadows(canvas,
                         RRect{Rect::fromLTWH(0, 0.4, 390, height),
                               {},
                               {},
                               Radius::circular(10),
                               Radius::circular(10)},
                         false);
    rasterize(*canvas.finish(), surface, 3.0);
  }
  // Each shadow's own small mask and the one they make together, whatever the height and the
  // fractions of a pixel it falls on.
  EXPECT_EQ(shadowMaskCacheSize(), 4u);

  // Shadows of one colour far apart would need one mask spanning both: each keeps its own.
  clearShadowMaskCache();
  Canvas apart;
  // Two 1000 x 300 shadows 600 apart, with 300 empty rows between them that a joint mask would
  // also have to cover.
  const RRect wide = RRect::fromRectAndRadius(Rect::fromLTWH(0, 0, 1000, 300), Radius::circular(8));
  apart.drawBoxShadow(wide, Color(0x33000000), 4);
  apart.drawBoxShadow(wide.shift({0, 600}), Color(0x24000000), 6);
  rasterize(*apart.finish(), surface, 1.0);
  EXPECT_EQ(shadowMaskCacheSize(), 2u);
}

TEST(RasterCacheTest, CachesKeepWithinByteBudgetsSizedFromTheSurface) {
  // A small surface (390 x 844 at 1x) gets the smallest budgets.
  sizeRasterCaches(390, 844);
  const RasterCacheBudgets budgets = rasterCacheBudgetsFor(390, 844);
  // A 3x phone surface of 1170 x 2532 gets a larger layer budget than the 1x one.
  EXPECT_LT(budgets.layerRasters, rasterCacheBudgetsFor(1170, 2532).layerRasters);

  // Shadow masks: path shadows of many sizes, each a mask of its own.
  clearShadowMaskCache();
  Surface surface(600, 600);
  // Forty triangles with two corners moving out by 8 each time, so their masks differ. After every
  // frame the masks' bytes must stay within the budget.
  for (int i = 0; i < 40; ++i) {
    Canvas canvas;
    Path triangle;
    triangle.addPolygon({{20, 20}, {double(200 + 8 * i), 40}, {60, double(200 + 8 * i)}}, true);
    canvas.drawShadow(triangle, colors::kBlack, 12, false);
    rasterize(*canvas.finish(), surface, 1.0);
    EXPECT_LE(shadowMaskCacheBytes(), budgets.shadowMasks);
  }
  EXPECT_LT(shadowMaskCacheSize(), 40u) << "the oldest masks went";

  // Layer rasters: layers drawn often enough to be cached, more than the budget holds.
  std::vector<std::shared_ptr<PictureLayer>> layers;
  // Twelve 500 x 500 layers, each a slightly different colour. Each is drawn three times, enough
  // for its raster to be cached.
  for (int i = 0; i < 12; ++i) {
    auto layer = std::make_shared<PictureLayer>();
    Canvas content;
    content.drawRect(Rect::fromLTWH(0, 0, 500, 500), Paint::fill(Color(0xFF000000u + i)));
    layer->setDisplayList(content.finish());
    Canvas frame;
    frame.drawLayer(layer, {});
    auto list = frame.finish();
    for (int draw = 0; draw < 3; ++draw) rasterize(*list, surface, 1.0);
    EXPECT_TRUE(layer->hasRasterCache()) << "the newest raster stays";
    EXPECT_LE(PictureLayer::rasterCacheBytes(), budgets.layerRasters);
    layers.push_back(layer);
  }
  EXPECT_FALSE(layers.front()->hasRasterCache()) << "the least recently drawn went";
  layers.clear();
  EXPECT_EQ(PictureLayer::rasterCacheBytes(), 0u) << "a layer that goes takes its raster along";

  // One layer's raster holds at most the surface's pixels: a layer any larger (a page's
  // background with its shadow reaching past the edges) is drawn again each time.
  Surface page(390, 844);
  // 390 matches the page's width exactly and gets cached, while 391 is one column wider and does
  // not. Both still paint the page's bottom-right pixel black.
  for (const double width : {390.0, 391.0}) {
    auto layer = std::make_shared<PictureLayer>();
    Canvas content;
    content.drawRect(Rect::fromLTWH(0, 0, width, 844), Paint::fill(colors::kBlack));
    layer->setDisplayList(content.finish());
    Canvas frame;
    frame.drawLayer(layer, {});
    auto list = frame.finish();
    for (int draw = 0; draw < 3; ++draw) rasterize(*list, page, 1.0);
    EXPECT_EQ(layer->hasRasterCache(), width <= 390) << width;
    EXPECT_EQ(page.pixel(389, 843), colors::kBlack) << width;
  }

  // Puts back the phone-sized budgets so later tests do not run under the small ones set here.
  sizeRasterCaches(kPhoneSurfaceWidth, kPhoneSurfaceHeight);
}

TEST(RasterTest, ElevationShadowOfARoundedRectMatchesThePathShadow) {
  // The rounded-rectangle form fills its inside plainly; the path form composites the whole
  // mask. Both must give the same pixels.
  RRect shape = RRect::fromRectAndRadius(Rect::fromLTWH(20, 20, 120, 80), Radius::circular(6));
  Path path;
  path.addRRect(shape);
  Surface viaRRect(320, 260);
  Surface viaPath(320, 260);
  // i = 0 draws through the rounded-rectangle overload of drawShadow and i = 1 through the path
  // overload. Both use the same colour, 8 and false.
  for (int i = 0; i < 2; ++i) {
    Canvas canvas;
    if (i == 0) {
      canvas.drawShadow(shape, colors::kBlack, 8, false);
    } else {
      canvas.drawShadow(path, colors::kBlack, 8, false);
    }
    rasterize(*canvas.finish(), i == 0 ? viaRRect : viaPath, 2.0);
  }
  int worst = 0;
  for (int y = 0; y < 260; ++y) {
    for (int x = 0; x < 320; ++x) {
      worst = std::max(worst, std::abs(viaRRect.pixel(x, y).alpha() - viaPath.pixel(x, y).alpha()));
    }
  }
  EXPECT_LE(worst, 1);
  // (160, 120) at 2x is logical (80, 60), the centre of the shape.
  EXPECT_GT(viaRRect.pixel(160, 120).alpha(), 40) << "the shadow is there inside the shape";
}

TEST(RasterTest, ShadowsBeneathAnOpaqueShapeGiveTheSamePixels) {
  // Shadows followed by an opaque shape leave out what the shape paints over whole; a save and
  // restore between them stops that, so each case is drawn both ways and must match exactly.
  struct Case {
    const char* name;
    RRect shadowBox;
    RRect cover;
    bool material;
  };
  // The fractional position and size put the edges between device pixels at 3x (10.3 x 3 = 30.9).
  const RRect card =
      RRect::fromRectAndRadius(Rect::fromLTWH(10.3, 12.7, 121.4, 67.9), Radius::circular(10));
  const std::vector<Case> cases = {
      {"box shadows under the card", card, card, false},
      {"a shadow below, under a smaller plain rectangle", card.shift({0, 3}),
       RRect{Rect::fromLTWH(40.2, 30.6, 50.1, 25.3)}, false},
      {"elliptical corners", card,
       RRect{card.rect, Radius::elliptical(20, 6), Radius::elliptical(4, 18),
             Radius::elliptical(12, 12), Radius::zero()},
       false},
      {"material shadow under the card", card, card, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Surface optimised(450, 300);
    Surface plain(450, 300);
    for (Surface* surface : {&optimised, &plain}) {
      Canvas canvas;
      // The background covers the whole 450 x 300 surface at 3x (150 x 3 by 100 x 3).
      canvas.drawRect(Rect::fromLTWH(0, 0, 150, 100), Paint::fill(Color(0xFFEFF3F8)));
      if (c.material) {
        canvas.drawShadow(c.shadowBox, Color(0xFF000000), 6, false);
      } else {
        canvas.drawBoxShadow(c.shadowBox, Color(0x33000000), 3);
        canvas.drawBoxShadow(c.shadowBox.shift({0, 2}), Color(0x24000000), 1);
        canvas.drawBoxShadow(c.shadowBox.shift({0, 1}), Color(0x1F000000), 5);
      }
      if (surface == &plain) {
        canvas.save();
        canvas.restore();
      }
      canvas.drawRRect(c.cover, Paint::fill(Color(0xFF1565C0)));
      rasterize(*canvas.finish(), *surface, 3.0);
    }
    int differing = 0;
    for (int y = 0; y < 300; ++y) {
      for (int x = 0; x < 450; ++x) differing += optimised.pixel(x, y) != plain.pixel(x, y);
    }
    // Exact match: pixels the cover only partly hides must still have the full shadow beneath
    // them.
    EXPECT_EQ(differing, 0);
  }
}

TEST(RasterTest, AnOpacityGroupOfOneCommandDrawsThatCommandFaded) {
  // A group holding one plain shape or picture is drawn as that command at the group's
  // opacity; a second command that draws nothing keeps the group, and both must match to
  // within the rounding of the two 8-bit steps the group takes.
  std::vector<std::uint8_t> pixels(16 * 16 * 4);
  // The first byte changes from pixel to pixel, so a misplaced or misfiltered pixel changes the
  // result.
  for (std::size_t i = 0; i < pixels.size(); i += 4) {
    pixels[i] = std::uint8_t(i % 251);  // premultiplied BGRA, opaque
    pixels[i + 1] = 0x80;
    pixels[i + 2] = 0x30;
    pixels[i + 3] = 0xFF;
  }
  auto image = Image::fromPixels(16, 16, 16 * 4, std::move(pixels));
  // Alpha 0xB0 is translucent, so both the paint's own alpha and the group's opacity count.
  const Paint translucent = Paint::fill(Color(0xB0E53935));
  struct Case {
    const char* name;
    std::function<void(Canvas&)> draw;
  };
  const std::vector<Case> cases = {
      {"rounded rectangle",
       [&](Canvas& c) {
         c.drawRRect(
             RRect::fromRectAndRadius(Rect::fromLTWH(5.3, 6.6, 50, 30), Radius::circular(9)),
             translucent);
       }},
      {"path under a move and a rounded clip",
       [&](Canvas& c) {
         c.save();
         c.translate(3.5, 2.25);
         c.clipRRect(RRect::fromRectAndRadius(Rect::fromLTWH(0, 0, 40, 40), Radius::circular(12)));
         Path p;
         p.moveTo(0, 0);
         p.lineTo(60, 10);
         p.lineTo(10, 45);
         p.close();
         c.drawPath(p, Paint::fill(Color(0xFF1E88E5)));
         c.restore();
       }},
      {"picture scaled up",
       [&](Canvas& c) {
         c.drawImageRect(image, Rect::fromLTWH(0, 0, 16, 16), Rect::fromLTWH(8.5, 4, 48, 40),
                         Paint{});
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Surface folded(180, 150);
    Surface grouped(180, 150);
    for (Surface* surface : {&folded, &grouped}) {
      Canvas canvas;
      canvas.drawRect(Rect::fromLTWH(0, 0, 60, 50), Paint::fill(Color(0xFFFFF59D)));
      // An outer group of two commands stays a group around the inner one.
      canvas.saveLayer(std::nullopt, 0.8);
      canvas.drawRect(Rect::fromLTWH(30, 30, 20, 15), Paint::fill(colors::kBlack));
      canvas.saveLayer(std::nullopt, 0.45);
      c.draw(canvas);
      if (surface == &grouped) {
        // Alpha 0 draws nothing, but it still counts as a second command inside the inner group.
        canvas.drawRect(Rect::fromLTWH(0, 0, 10, 10), Paint::fill(Color(0x00000000)));
      }
      canvas.restore();
      canvas.restore();
      rasterize(*canvas.finish(), *surface, 3.0);
    }
    int worst = 0;
    int shown = 0;
    for (int y = 0; y < 150; ++y) {
      for (int x = 0; x < 180; ++x) {
        Color a = folded.pixel(x, y);
        Color b = grouped.pixel(x, y);
        worst = std::max({worst, std::abs(a.red() - b.red()), std::abs(a.green() - b.green()),
                          std::abs(a.blue() - b.blue()), std::abs(a.alpha() - b.alpha())});
        // Counts pixels of folded that are neither the yellow background nor transparent.
        shown += a != Color(0xFFFFF59D) && a.alpha() != 0;
      }
    }
    EXPECT_LE(worst, 2);
    EXPECT_GT(shown, 500) << "the faded command shows";
  }
}

TEST(RasterTest, APictureMadeForItsSizeIsCopiedOnWholePixels) {
  // A 20x12 picture drawn at 3x into a box of 6.6 x 4.1 logical pixels at (1.55, 2.2): 19.8 x 12.3
  // device pixels at (4.65, 6.6). Made for that size, it is copied unfiltered with its top-left
  // pixel at (5, 7), and nothing leaves the pixels the box touches; any other picture, or one
  // drawn a pixel or more off its size, is filtered across the fractions as before.
  constexpr int kWidth = 20;
  constexpr int kHeight = 12;
  std::vector<std::uint8_t> pixels(kWidth * kHeight * 4);
  for (int i = 0; i < kWidth * kHeight; ++i) {
    pixels[std::size_t(i) * 4] = std::uint8_t(i * 37 % 256);  // premultiplied BGRA, opaque
    pixels[std::size_t(i) * 4 + 1] = std::uint8_t(i * 11 % 256);
    pixels[std::size_t(i) * 4 + 2] = 0x40;
    pixels[std::size_t(i) * 4 + 3] = 0xFF;
  }
  // Builds the 20 x 12 image from pixels, with or without the snapsToPixels trait.
  auto picture = [&](bool snaps) {
    return Image::fromPixels(kWidth, kHeight, kWidth * 4, pixels, kWidth, kHeight,
                             {.snapsToPixels = snaps});
  };
  // Draws the whole image into box at 3x on a 40 x 30 surface cleared to white, and returns that
  // surface.
  auto draw = [](const ImagePtr& image, Rect box) {
    Canvas canvas;
    canvas.drawImageRect(image, Rect::fromLTWH(0, 0, kWidth, kHeight), box, Paint{});
    Surface surface(40, 30);
    rasterize(*canvas.finish(), surface, 3.0, colors::kWhite);
    return surface;
  };
  // Reads source pixel (x, y) back as a Color. The bytes are stored B, G, R, A, so they go to
  // fromARGB in reverse order.
  auto source = [&](int x, int y) {
    const std::uint8_t* p = &pixels[std::size_t(y * kWidth + x) * 4];
    return Color::fromARGB(p[3], p[2], p[1], p[0]);
  };
  const Rect box = Rect::fromLTWH(1.55, 2.2, 6.6, 4.1);

  Surface snapped = draw(picture(true), box);
  int copied = 0;
  for (int y = 0; y < 30; ++y) {
    for (int x = 0; x < 40; ++x) {
      // inside is the 20 x 12 block whose top-left is at (5, 7), where the snapped copy lands.
      const bool inside = x >= 5 && x < 5 + kWidth && y >= 7 && y < 7 + kHeight;
      // The box's device bounds end at column 24 and row 19.
      if (inside && x < 25 && y < 19) {
        copied += snapped.pixel(x, y) == source(x - 5, y - 7);
      } else {
        EXPECT_EQ(snapped.pixel(x, y), colors::kWhite) << x << "," << y;
      }
    }
  }
  // All 240 source pixels arrived unchanged, and everything outside the block stayed white.
  EXPECT_EQ(copied, kWidth * kHeight);

  for (const auto& [name, image, at] :
       {std::tuple{"a picture without the trait", picture(false), box},
        std::tuple{"drawn a pixel larger", picture(true), Rect::fromLTWH(1.55, 2.2, 7.0, 4.1)}}) {
    SCOPED_TRACE(name);
    Surface filtered = draw(image, at);
    int exact = 0;
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) exact += filtered.pixel(x + 5, y + 7) == source(x, y);
    }
    // Filtered across the fractions, fewer than half of the 240 pixels keep their exact source
    // value.
    EXPECT_LT(exact, kWidth * kHeight / 2);
  }
}

TEST(SurfaceTest, ResizingKeepsTheMemoryWhileTheNewSizeFitsInIt) {
  constexpr Color kRed{0xFFE53935};
  Surface surface(40, 30);
  const std::uint8_t* memory = surface.data();
  // None of 39 x 30, 40 x 30 and 20 x 10 is larger than 40 x 30 in either direction, and the
  // buffer stays at the same address for each.
  for (auto [w, h] : {std::pair{39, 30}, std::pair{40, 30}, std::pair{20, 10}}) {
    surface.resize(w, h);
    EXPECT_EQ(surface.width(), w);
    EXPECT_EQ(surface.height(), h);
    EXPECT_EQ(surface.data(), memory) << w << "x" << h;
    surface.clear(kRed);
    // Clearing and reading the last pixel checks the new size is usable right to its end.
    EXPECT_EQ(surface.pixel(w - 1, h - 1), kRed);
  }
  // 41 is wider than the first 40 x 30.
  surface.resize(41, 30);
  surface.clear(kRed);
  EXPECT_EQ(surface.pixel(40, 29), kRed) << "a larger size takes new memory";
}

TEST(RasterTest, LayersOutsideTheClipAreNotDrawn) {
  auto layer = std::make_shared<PictureLayer>();
  Canvas content;
  content.drawRect(Rect::fromLTWH(0, 0, 10, 10), Paint::fill(colors::kBlack));
  layer->setDisplayList(content.finish());
  Canvas frame;
  frame.clipRect(Rect::fromLTWH(0, 0, 50, 50));
  // At (100, 0) the 10 x 10 layer covers (100, 0)-(110, 10), wholly outside the 50 x 50 clip, so
  // it is skipped. At (45, 45) it overlaps the clip by a 5 x 5 corner and is drawn.
  frame.drawLayer(layer, {100, 0});
  frame.drawLayer(layer, {45, 45});
  Surface surface(200, 100);
  rasterize(*frame.finish(), surface, 1.0);
  EXPECT_EQ(layer->timesDrawn(), 1) << "only the copy that overlaps the clip";
  EXPECT_EQ(surface.pixel(47, 47), colors::kBlack);
  // (105, 5) falls in the skipped copy.
  EXPECT_EQ(surface.pixel(105, 5).alpha(), 0);
}

TEST(BlurTest, GaussianSpreadsADotSymmetricallyAndKeepsItsMass) {
  for (double sigma : {1.0, 4.0}) {
    SCOPED_TRACE(sigma);
    const int n = 61;
    // A 61 x 61 mask holding an 11 x 11 solid square from 25 to 35 on both axes, centred on (30,
    // 30).
    std::vector<std::uint8_t> mask(n * n, 0);
    for (int y = 25; y < 36; ++y) {
      for (int x = 25; x < 36; ++x) mask[y * n + x] = 255;
    }
    double before = std::accumulate(mask.begin(), mask.end(), 0.0);
    // Blurs in place; the sum of all values may then differ from before by at most 3%.
    blurAlphaMask(mask.data(), n, n, n, sigma);
    double after = std::accumulate(mask.begin(), mask.end(), 0.0);
    EXPECT_NEAR(after, before, before * 0.03);
    // Points 10 to the left and right of the centre, then 10 above and below, must get equal
    // values.
    EXPECT_EQ(mask[30 * n + 20], mask[30 * n + 40]);
    EXPECT_EQ(mask[20 * n + 30], mask[40 * n + 30]);
    // The square's own edge pixel loses some value, and the pixel just outside it gains some.
    EXPECT_LT(mask[30 * n + 25], 255);
    EXPECT_GT(mask[30 * n + 24], 0);
  }
  // 10 x 0.57735 + 0.5 = 6.2735, yet a radius of 0 gives 0, not 0.5.
  EXPECT_DOUBLE_EQ(convertRadiusToSigma(10), 10 * 0.57735 + 0.5);
  EXPECT_DOUBLE_EQ(convertRadiusToSigma(0), 0);
}

}  // namespace
}  // namespace ui
