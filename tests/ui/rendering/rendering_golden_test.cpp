// A scrolling list screen built from render objects, rasterised and compared with its committed
// references:
//
//   ┌────────────────────────┐
//   │ Assessments  (pinned)  │  gradient header that shrinks and stays on top
//   ├────────────────────────┤
//   │ ┌────────────────────┐ │  cards: repaint boundaries, rounded, shadowed,
//   │ │ ▓▓  Title          │ │  a gradient image box clipped round, two texts
//   │ │ ▓▓  Subtitle…      │ │
//   │ └────────────────────┘ │
//   │ ┌────────────────────┐ │
//
// The checks look at properties of the pixels and at what a scroll repaints.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "tests/ui/rendering/test_boxes.h"
#include "ui/painting/layer.h"
#include "ui/painting/raster.h"
#include "ui/rendering/proxy_box.h"
#include "ui/rendering/render_flex.h"
#include "ui/rendering/render_paragraph.h"
#include "ui/rendering/render_view.h"
#include "ui/rendering/shifted_box.h"
#include "ui/rendering/sliver_multi_box_adaptor.h"
#include "ui/rendering/sliver_persistent_header.h"
#include "ui/rendering/viewport.h"
#include "ui/testing/golden.h"

namespace ui {
namespace {

using testing_boxes::Arena;

TextSpan styled(std::string text, double size, FontWeight weight, Color color) {
  return TextSpan{
      .text = std::move(text),
      .style = TextStyle{
          .color = color, .fontSize = size, .fontWeight = weight, .fontFamily = "Montserrat"}};
}

// Builds one card subtree per index, as the widgets layer's list element would.
class CardManager : public RenderSliverBoxChildManager {
 public:
  RenderSliverMultiBoxAdaptor* sliver = nullptr;
  std::map<int, RenderRepaintBoundary*> boundaries;

  void createChild(int index, RenderBox* after) override {
    auto arena = std::make_unique<Arena>();
    Arena& a = *arena;
    auto* image = a.make<RenderConstrainedBox>(
        BoxConstraints::tight({64, 64}),
        a.make<RenderClipRRect>(
            BorderRadius::circular(10), Clip::antiAlias,
            a.make<RenderDecoratedBox>(BoxDecoration{
                .gradient = LinearGradient{.begin = Alignment::topLeft(),
                                           .end = Alignment::bottomRight(),
                                           .colors = {Color(0xFF26C6DA), Color(0xFF3949AB)}}})));
    auto* texts = a.make<RenderFlex>(Axis::vertical, MainAxisAlignment::start, MainAxisSize::min,
                                     CrossAxisAlignment::start);
    texts->add(a.make<RenderParagraph>(styled("Assessment " + std::to_string(index + 1), 16,
                                              FontWeight::w600, Color(0xDD000000))));
    texts->add(a.make<RenderConstrainedBox>(BoxConstraints::tightFor(std::nullopt, 4)));
    texts->add(a.make<RenderParagraph>(
        styled("Shoulder mobility, both sides, with a short video for every exercise", 13,
               FontWeight::w400, Color(0x8A000000)),
        TextAlign::start, TextDirection::ltr, true, TextOverflow::ellipsis, 1.0, 2));
    auto* row = a.make<RenderFlex>(Axis::horizontal);
    row->add(image);
    row->add(a.make<RenderConstrainedBox>(BoxConstraints::tightFor(12, std::nullopt)));
    row->add(texts);
    RenderFlex::setFlex(texts, 1);
    auto* card = a.make<RenderDecoratedBox>(
        BoxDecoration{.color = colors::kWhite,
                      .borderRadius = BorderRadius::circular(12),
                      .boxShadow = {BoxShadow{Color(0x33000000), {0, 2}, 4, -1},
                                    BoxShadow{Color(0x1F000000), {0, 1}, 10, 0}}},
        DecorationPosition::background, a.make<RenderPadding>(EdgeInsets::all(12), row));
    auto* boundary =
        a.make<RenderRepaintBoundary>(a.make<RenderPadding>(EdgeInsets::only(0, 0, 0, 12), card));
    sliver->insert(boundary, after);
    boundaries[index] = boundary;
    arenas_[boundary] = std::move(arena);
  }
  void removeChild(RenderBox* child) override {
    for (auto it = boundaries.begin(); it != boundaries.end(); ++it) {
      if (it->second == child) {
        boundaries.erase(it);
        break;
      }
    }
    sliver->remove(child);
    arenas_.erase(child);
  }
  std::optional<int> childCount() const override { return 100; }

 private:
  std::map<RenderBox*, std::unique_ptr<Arena>> arenas_;
};

TEST(RenderingGoldenTest, ScrollingCardListRecompositesCachedCards) {
  const double dpr = 2.0;
  Arena arena;
  PipelineOwner owner;
  RenderView view(Size{390, 640}, dpr);
  owner.setRootNode(&view);
  FixedViewportOffset offset;
  auto* viewport = arena.make<RenderViewport>(&offset);
  view.setChild(arena.make<RenderDecoratedBox>(BoxDecoration{.color = Color(0xFFF2F2F7)},
                                               DecorationPosition::background, viewport));

  auto* title =
      arena.make<RenderParagraph>(styled("Assessments", 22, FontWeight::w700, colors::kWhite));
  auto* headerBox = arena.make<RenderDecoratedBox>(
      BoxDecoration{.boxShadow = {BoxShadow{Color(0x33000000), {0, 2}, 4, 0}},
                    .gradient = LinearGradient{.colors = {Color(0xFF1E88E5), Color(0xFF8E24AA)}}},
      DecorationPosition::background,
      arena.make<RenderPositionedBox>(Alignment::bottomLeft(), std::nullopt, std::nullopt,
                                      arena.make<RenderPadding>(EdgeInsets::all(16), title)));
  RenderSliverPersistentHeader header(64, 140, PersistentHeaderMode::pinned, headerBox);
  CardManager manager;
  RenderSliverList list(&manager);
  manager.sliver = &list;
  viewport->add(&header);
  viewport->add(arena.make<RenderSliverPadding>(EdgeInsets::all(16), &list));

  view.prepareFrame();
  Surface first(int(390 * dpr), int(640 * dpr));
  rasterize(*view.frame(), first, dpr);
  EXPECT_TRUE(testing::matchesGolden(first, "rendering_card_list"));

  auto px = [dpr](const Surface& s, double x, double y) {
    return s.pixel(int(x * dpr), int(y * dpr));
  };
  // Header gradient: blue on the left, purple on the right; title glyphs are white.
  EXPECT_GT(px(first, 4, 60).blue(), 200);
  EXPECT_LT(px(first, 4, 60).red(), 60);
  EXPECT_GT(px(first, 386, 60).red(), 120);
  // The first card starts below the header and padding: white inside, rounded at its corner.
  RenderRepaintBoundary* card0 = manager.boundaries.at(0);
  EXPECT_EQ(card0->localToGlobal({}), (Offset{16, 156}));
  EXPECT_EQ(px(first, 200, 200), colors::kWhite);
  EXPECT_NE(px(first, 16.5, 156.5), colors::kWhite);
  // The image box: teal at its top-left, indigo at its bottom-right, clipped round.
  Color teal = px(first, 34, 174);
  Color indigo = px(first, 88, 228);
  EXPECT_GT(teal.green(), 150);
  EXPECT_GT(indigo.blue(), 120);
  EXPECT_LT(indigo.green(), 110);

  // Scroll by 40: the cards move without being repainted (their layers stay), and the frame
  // shows the same card pixels 40 logical pixels higher.
  RenderRepaintBoundary* card1 = manager.boundaries.at(1);
  auto layerBefore = card1->layer()->displayList();
  Offset card1Before = card1->localToGlobal({});
  for (double to : {20.0, 40.0}) {
    offset.jumpTo(to, ScrollDirection::reverse);
    view.prepareFrame();
    Surface s(first.width(), first.height());
    rasterize(*view.frame(), s, dpr);
    if (to == 40.0) {
      EXPECT_TRUE(testing::matchesGolden(s, "rendering_card_list_scrolled"));
      EXPECT_EQ(card1->localToGlobal({}), (card1Before - Offset{0, 40}));
      EXPECT_EQ(card1->layer()->displayList(), layerBefore) << "a moved card is not repainted";
      EXPECT_TRUE(card1->layer()->hasRasterCache()) << "drawn again, it comes from its raster";
      // Compare the second card's pixels (below the shrunk header) before and after.
      int worst = 0;
      for (double y = card1Before.dy + 10; y < card1Before.dy + 90; y += 1) {
        for (double x = 20; x < 370; x += 3) {
          Color a = px(first, x, y);
          Color b = px(s, x, y - 40);
          worst = std::max({worst, std::abs(a.red() - b.red()), std::abs(a.green() - b.green()),
                            std::abs(a.blue() - b.blue())});
        }
      }
      EXPECT_LE(worst, 8);
    }
  }
  EXPECT_EQ(header.shrinkOffset(), 40);
  EXPECT_EQ(headerBox->size().height, 100);
}

}  // namespace
}  // namespace ui
