#include "ui/painting/text_painter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>

#include "ui/painting/display_list.h"
#include "ui/painting/fonts.h"
#include "ui/painting/raster.h"

namespace ui {
namespace {

TextSpan text(std::string s, TextStyle style = {}) {
  if (!style.fontFamily) style.fontFamily = "Montserrat";
  if (!style.fontSize) style.fontSize = 16;
  return TextSpan{.text = std::move(s), .style = style};
}

constexpr const char* kLong =
    "The quick brown fox jumps over the lazy dog while the cat watches from the fence";

TEST(FontLibraryTest, FindsTheAppFontsAndTheIconFont) {
  EXPECT_TRUE(FontLibrary::hasFamily("Montserrat"));
  EXPECT_TRUE(FontLibrary::hasFamily(kMaterialIconsFamily));
  EXPECT_EQ(FontLibrary::resolveFamily("MaterialIcons"), "Material Icons");
  EXPECT_EQ(codePointToUtf8(0xE5CD), "\xee\x97\x8d");
  EXPECT_EQ(codePointToUtf8(0x2026), "\xe2\x80\xa6");
}

TEST(TextPainterTest, OneLineTakesItsOwnWidthAndWrappedTextTheFullWidth) {
  TextPainter single(text("Hello"));
  single.layout(0, 300);
  EXPECT_GT(single.width(), 20);
  EXPECT_LT(single.width(), 100);
  EXPECT_EQ(single.width(), std::ceil(single.width())) << "sizes are whole logical pixels";
  double lineHeight = single.height();
  EXPECT_GT(lineHeight, 16);
  EXPECT_LT(lineHeight, 26);
  EXPECT_FALSE(single.didExceedMaxLines());

  TextPainter wrapped(text(kLong));
  wrapped.layout(0, 200);
  EXPECT_EQ(wrapped.width(), 200);
  EXPECT_GE(wrapped.computeLineMetrics().size(), 3u);
  EXPECT_NEAR(wrapped.height(), lineHeight * wrapped.computeLineMetrics().size(), 2.0);

  // minWidth wins over a short text.
  single.layout(150, 300);
  EXPECT_EQ(single.width(), 150);
}

TEST(TextPainterTest, MaxLinesCutsTheHeightWithOrWithoutEllipsis) {
  TextPainter one(text("Hello"));
  one.layout(0, 200);
  double lineHeight = one.height();

  struct Case {
    int maxLines;
    bool ellipsis;
  };
  for (Case c : {Case{1, true}, Case{2, true}, Case{1, false}, Case{2, false}}) {
    SCOPED_TRACE(testing::Message() << "maxLines " << c.maxLines << " ellipsis " << c.ellipsis);
    TextPainter p(text(kLong));
    p.setMaxLines(c.maxLines);
    if (c.ellipsis) p.setEllipsis("\u2026");
    p.layout(0, 200);
    EXPECT_TRUE(p.didExceedMaxLines());
    EXPECT_NEAR(p.height(), lineHeight * c.maxLines, 1.5);
    EXPECT_EQ(int(p.computeLineMetrics().size()), c.maxLines);
  }

  // A text that fits is not marked as cut.
  TextPainter fits(text("Short"));
  fits.setMaxLines(1);
  fits.setEllipsis("\u2026");
  fits.layout(0, 200);
  EXPECT_FALSE(fits.didExceedMaxLines());
}

TEST(TextPainterTest, WeightsAndSizesChangeTheMetrics) {
  TextPainter regular(text("Assessments"));
  TextPainter bold(text("Assessments", {.fontWeight = FontWeight::w700}));
  TextPainter big(text("Assessments", {.fontSize = 32}));
  regular.layout();
  bold.layout();
  big.layout();
  EXPECT_GT(bold.width(), regular.width());
  EXPECT_NEAR(big.width(), regular.width() * 2, regular.width() * 0.1);
  EXPECT_GT(regular.computeDistanceToActualBaseline(TextBaseline::alphabetic), 10);
  EXPECT_LT(regular.computeDistanceToActualBaseline(TextBaseline::alphabetic), regular.height());
}

TEST(TextPainterTest, LineHeightSetsTheHeightOfEachLine) {
  TextPainter p(text("Line", {.fontSize = 20, .height = 2.0}));
  p.layout();
  EXPECT_NEAR(p.height(), 40, 1.0);
}

TEST(TextPainterTest, SpansMergeOntoTheirParentsStyle) {
  TextSpan rich{
      .text = "Bold ",
      .style =
          TextStyle{.fontSize = 16, .fontWeight = FontWeight::w700, .fontFamily = "Montserrat"},
      .children = {TextSpan{.text = "and red", .style = TextStyle{.color = Color(0xFFFF0000)}}}};
  std::vector<std::pair<std::string, TextStyle>> runs;
  rich.visitRuns({}, [&](const std::string& t, const TextStyle& s) { runs.emplace_back(t, s); });
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(runs[1].second.fontWeight, FontWeight::w700);
  EXPECT_EQ(runs[1].second.color, Color(0xFFFF0000));
  EXPECT_EQ(rich.toPlainText(), "Bold and red");

  TextStyle base{.color = Color(0xFF00FF00), .fontSize = 10};
  EXPECT_EQ(base.merge(TextStyle{.fontSize = 12}).color, Color(0xFF00FF00));
  EXPECT_EQ(base.merge(TextStyle{.inherit = false, .fontSize = 12}).color, std::nullopt);
  EXPECT_EQ(base.copyWith({.fontSize = 30}).fontSize, 30);
}

TEST(TextPainterTest, CentredTextSitsInTheMiddleOfItsWidth) {
  TextPainter p(text("Hi"));
  p.setTextAlign(TextAlign::center);
  p.layout(200, 200);
  EXPECT_EQ(p.width(), 200);
  auto lines = p.computeLineMetrics();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NEAR(lines[0].left + lines[0].width / 2, 100, 1.0);
}

TEST(TextPainterTest, IdenticalTextsShareOneCachedLayout) {
  TextPainter::clearLayoutCache();
  TextPainter a(text("Cached paragraph"));
  a.layout(0, 300);
  std::size_t misses = TextPainter::layoutCacheMisses();
  TextPainter b(text("Cached paragraph"));
  b.layout(0, 300);
  EXPECT_EQ(TextPainter::layoutCacheMisses(), misses);
  EXPECT_EQ(a.paragraph(), b.paragraph());
  TextPainter c(text("Cached paragraph", {.color = Color(0xFFFF0000)}));
  c.layout(0, 300);
  EXPECT_EQ(TextPainter::layoutCacheMisses(), misses + 1);
}

TEST(TextPainterTest, IconCodePointDrawsAGlyph) {
  TextPainter icon(TextSpan{.text = codePointToUtf8(0xE5CD),
                            .style = TextStyle{.fontSize = 24, .fontFamily = "MaterialIcons"}});
  icon.layout();
  EXPECT_NEAR(icon.width(), 24, 1);
  Canvas canvas;
  icon.paint(canvas, {});
  Surface surface(24, 24);
  rasterize(*canvas.finish(), surface, 1.0);
  int inked = 0;
  for (int y = 0; y < 24; ++y) {
    for (int x = 0; x < 24; ++x) inked += surface.pixel(x, y).alpha() > 128;
  }
  EXPECT_GT(inked, 30) << "the close icon's cross";
  EXPECT_EQ(surface.pixel(12, 12).alpha(), 255) << "the cross's centre";
}

// The box of the pixels for which `match` holds, as {left, top, right, bottom}; all -1 if none.
template <class Match>
std::array<int, 4> pixelBox(const Surface& surface, int width, int height, Match match) {
  std::array<int, 4> box{-1, -1, -1, -1};
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      if (!match(surface.pixel(x, y))) continue;
      if (box[0] < 0) box = {x, y, x, y};
      box = {std::min(box[0], x), std::min(box[1], y), std::max(box[2], x), std::max(box[3], y)};
    }
  }
  return box;
}

TEST(TextPainterTest, ShadowsPaintUnderTheirOwnRunMovedAndBlurred) {
  const Color white(0xFFFFFFFF);
  auto isShadow = [](Color c) { return c.alpha() > 200 && c.red() < 40; };
  auto isGlyph = [](Color c) { return c.alpha() > 200 && c.red() > 215; };
  auto render = [](const TextSpan& span, Surface& surface) {
    TextPainter painter(span);
    painter.layout();
    Canvas canvas;
    painter.paint(canvas, {10, 5});
    rasterize(*canvas.finish(), surface, 2.0);
    return painter.paragraph()->paintBounds();
  };
  const int w = 400;
  const int h = 120;

  // A sharp shadow 10 down: the same glyph shapes, 20 device pixels lower, under the text.
  Surface sharp(w, h);
  Rect bounds = render(
      text("HILL",
           {.color = white,
            .shadows = std::vector<Shadow>{{.color = Color(0xFF000000), .offset = {0, 10}}}}),
      sharp);
  auto glyphs = pixelBox(sharp, w, h, isGlyph);
  auto shadow = pixelBox(sharp, w, h, isShadow);
  ASSERT_GE(glyphs[0], 0);
  ASSERT_GE(shadow[0], 0);
  EXPECT_NEAR(shadow[0], glyphs[0], 1);
  EXPECT_NEAR(shadow[3], glyphs[3] + 20, 1);
  TextPainter plain(text("HILL"));
  plain.layout();
  EXPECT_GE(bounds.bottom, plain.paragraph()->paintBounds().bottom + 10)
      << "bounds hold the shadow";

  // A blurred one reaches past the sharp shadow's edge, fading.
  Surface soft(w, h);
  render(text("HILL", {.color = white,
                       .shadows =
                           std::vector<Shadow>{
                               {.color = Color(0xFF000000), .offset = {0, 10}, .blurRadius = 6}}}),
         soft);
  auto faint = pixelBox(soft, w, h, [](Color c) { return c.alpha() > 5 && c.red() < 40; });
  EXPECT_GT(faint[3], shadow[3] + 4);

  // Only the run that carries the shadow casts one.
  TextStyle base{.color = white, .fontSize = 16, .fontFamily = "Montserrat"};
  TextSpan mixed{
      .style = base,
      .children = {
          TextSpan{.text = "HILL",
                   .style = TextStyle{.shadows = std::vector<Shadow>{{.offset = {0, 10}}}}},
          TextSpan{.text = "HILL"}}};
  Surface half(w, h);
  render(mixed, half);
  TextPainter first(text("HILL"));
  first.layout();
  auto runShadow = pixelBox(half, w, h, isShadow);
  ASSERT_GE(runShadow[0], 0);
  EXPECT_LT(runShadow[2], (10 + first.width()) * 2 + 2);
  EXPECT_GT(pixelBox(half, w, h, isGlyph)[2], (10 + first.width()) * 2 + 10);
}

TEST(TextPainterTest, TextsThatDifferOnlyInShadowsDoNotShareALayout) {
  TextPainter::clearLayoutCache();
  TextPainter a(text("Shadowed"));
  a.layout();
  TextPainter b(text("Shadowed", {.shadows = std::vector<Shadow>{{.offset = {0, 3}}}}));
  b.layout();
  EXPECT_NE(a.paragraph(), b.paragraph());
  EXPECT_GT(b.paragraph()->paintBounds().bottom, a.paragraph()->paintBounds().bottom);
}

TEST(TextPainterTest, LayoutCacheKeepsWithinItsByteBudget) {
  TextPainter::clearLayoutCache();
  TextPainter::setLayoutCacheBudget(256 * 1024);
  std::shared_ptr<const ParagraphLayout> kept;
  for (int i = 0; i < 400; ++i) {
    TextPainter painter(text(std::to_string(i) + " " + kLong));
    painter.layout(0, 200);
    if (i == 0) kept = painter.paragraph();
    EXPECT_LE(TextPainter::layoutCacheBytes(), 256u * 1024);
  }
  EXPECT_LT(TextPainter::layoutCacheSize(), 400u);
  // A layout the cache dropped lives on with whoever holds it, and is laid out afresh when asked
  // for again.
  std::size_t misses = TextPainter::layoutCacheMisses();
  TextPainter again(text(std::string("0 ") + kLong));
  again.layout(0, 200);
  EXPECT_EQ(TextPainter::layoutCacheMisses(), misses + 1);
  EXPECT_NE(again.paragraph(), kept);
  EXPECT_GT(kept->paintBounds().width(), 0);
  sizeRasterCaches(kPhoneSurfaceWidth, kPhoneSurfaceHeight);
}

}  // namespace
}  // namespace ui
