// Draws a small card scene, checks pixels that show the features at work and compares the whole
// picture with its committed reference:
//
//   ┌──────────────────────────────┐  gradient header, rounded top corners
//   │▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓│
//   │ Regular / Medium / SemiBold  │  Montserrat in four weights and an italic
//   │ Bold / Italic       (x) (v)  │  icons from the Material Icons font
//   └──────────────────────────────┘
//     ░░░░░░░░░░░░░░░░░░░░░░░░░░░░   a soft shadow below
#include <gtest/gtest.h>

#include <string>

#include "ui/painting/decoration.h"
#include "ui/painting/display_list.h"
#include "ui/painting/fonts.h"
#include "ui/painting/raster.h"
#include "ui/painting/text_painter.h"
#include "ui/testing/golden.h"

namespace ui {
namespace {

double drawText(Canvas& canvas, const std::string& s, TextStyle style, Offset at) {
  style.fontFamily = style.fontFamily.value_or("Montserrat");
  TextPainter p(TextSpan{.text = s, .style = style});
  p.layout(0, 300);
  p.paint(canvas, at);
  return p.height();
}

TEST(PaintingGoldenTest, CardWithGradientTextIconsAndShadow) {
  const double dpr = 2.0;
  const Size logical{360, 300};
  Canvas canvas;
  canvas.drawColor(Color(0xFFFAFAFA));

  Rect card = Rect::fromLTWH(20, 20, 320, 220);
  BoxDecoration{.color = colors::kWhite,
                .borderRadius = BorderRadius::circular(16),
                .boxShadow = {BoxShadow{Color(0x33000000), {0, 6}, 12, 0},
                              BoxShadow{Color(0x1F000000), {0, 1}, 3, 0}}}
      .paint(canvas, card);
  BoxDecoration{.borderRadius = BorderRadius::vertical(Radius::circular(16)),
                .gradient = LinearGradient{.colors = {Color(0xFF2196F3), Color(0xFF9C27B0)}}}
      .paint(canvas, Rect::fromLTWH(20, 20, 320, 60));
  drawText(canvas, "Assessments",
           {.color = colors::kWhite, .fontSize = 22, .fontWeight = FontWeight::w700}, {36, 36});

  double y = 92;
  const std::pair<const char*, FontWeight> weights[] = {{"Regular 400", FontWeight::w400},
                                                        {"Medium 500", FontWeight::w500},
                                                        {"SemiBold 600", FontWeight::w600},
                                                        {"Bold 700", FontWeight::w700}};
  for (auto [label, weight] : weights) {
    y += drawText(canvas, label, {.color = Color(0xDD000000), .fontSize = 16, .fontWeight = weight},
                  {36, y});
  }
  drawText(canvas, "Italic body text",
           {.color = Color(0x8A000000), .fontSize = 14, .fontStyle = FontStyle::italic},
           {36, y + 4});

  // Icons: close and done of the installed font, in a stadium-shaped chip with a border.
  ShapeDecoration{.color = Color(0xFFE3F2FD),
                  .shape = std::make_shared<StadiumBorder>(BorderSide{Color(0xFF1976D2), 1.5})}
      .paint(canvas, Rect::fromLTWH(230, 150, 90, 40));
  drawText(canvas, codePointToUtf8(0xE5CD),
           {.color = Color(0xFFD32F2F), .fontSize = 24, .fontFamily = "MaterialIcons"}, {245, 158});
  drawText(canvas, codePointToUtf8(0xE876),
           {.color = Color(0xFF388E3C), .fontSize = 24, .fontFamily = "MaterialIcons"}, {283, 158});

  // A circle with a border.
  BoxDecoration{.color = Color(0xFFFFC107),
                .border = Border::all(colors::kWhite, 3),
                .boxShadow = {BoxShadow{Color(0x42000000), {0, 2}, 4, 0}},
                .shape = BoxShape::circle}
      .paint(canvas, Rect::fromLTWH(270, 90, 48, 48));

  Surface surface(int(logical.width * dpr), int(logical.height * dpr));
  rasterize(*canvas.finish(), surface, dpr);
  EXPECT_TRUE(testing::matchesGolden(surface, "painting_card"));

  auto px = [&](double x, double yy) { return surface.pixel(int(x * dpr), int(yy * dpr)); };
  // Rounded corner: the card's corner pixel shows the background (with a trace of shadow).
  EXPECT_NE(px(20.5, 20.5), colors::kWhite);
  EXPECT_GT(px(20.5, 20.5).red(), 240);
  // Gradient: blue on the left, purple on the right.
  EXPECT_GT(px(24, 70).blue(), 200);
  EXPECT_LT(px(24, 70).red(), 60);
  EXPECT_GT(px(336, 70).red(), 130);
  // Body of the card is white; below it the shadow is darker than the background.
  EXPECT_EQ(px(100, 200), colors::kWhite);
  EXPECT_LT(px(180, 246).red(), 235);
  EXPECT_GT(px(180, 290).red(), 245);
  // Text: the title row has white glyph pixels on the gradient, the body rows dark ones.
  int inkTitle = 0;
  int inkBody = 0;
  for (int x = 36; x < 180; ++x) {
    for (int yy = 38; yy < 62; ++yy) inkTitle += px(x, yy).green() > 200;
    for (int yy = 94; yy < 112; ++yy) inkBody += px(x, yy).red() < 100;
  }
  EXPECT_GT(inkTitle, 100);
  EXPECT_GT(inkBody, 60);
  // Icons: red in the close icon's cell, green in the done icon's cell.
  int red = 0;
  int green = 0;
  for (int x = 245; x < 269; ++x) {
    for (int yy = 158; yy < 182; ++yy) red += px(x, yy).red() > 180 && px(x, yy).green() < 100;
  }
  for (int x = 283; x < 307; ++x) {
    for (int yy = 158; yy < 182; ++yy) green += px(x, yy).green() > 120 && px(x, yy).red() < 100;
  }
  EXPECT_GT(red, 20);
  EXPECT_GT(green, 20);
  // Circle: amber centre, white border ring, outside the circle the card.
  EXPECT_EQ(px(294, 114), Color(0xFFFFC107));
  EXPECT_EQ(px(294, 91.5), colors::kWhite);
}

}  // namespace
}  // namespace ui
