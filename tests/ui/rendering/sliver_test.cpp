#include "ui/rendering/sliver.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>

#include "tests/ui/rendering/test_boxes.h"
#include "ui/rendering/proxy_box.h"
#include "ui/rendering/render_flex.h"
#include "ui/rendering/render_view.h"
#include "ui/rendering/sliver_multi_box_adaptor.h"
#include "ui/rendering/sliver_persistent_header.h"
#include "ui/rendering/viewport.h"

namespace ui {
namespace {

using testing_boxes::Arena;
using testing_boxes::FixedBox;

// Builds FixedBox children of `itemExtent` (or per-index extents) the way the widgets layer's
// element does, and records what it built and dropped.
class TestChildManager : public RenderSliverBoxChildManager {
 public:
  TestChildManager(std::optional<int> count, double itemExtent)
      : count_(count), itemExtent_(itemExtent) {}
  RenderSliverMultiBoxAdaptor* sliver = nullptr;
  int created = 0;
  int removed = 0;
  std::map<int, double> extents;  // overrides itemExtent

  void createChild(int index, RenderBox* after) override {
    ++created;
    double extent = extents.count(index) ? extents[index] : itemExtent_;
    auto box = std::make_unique<FixedBox>(Size{extent, extent});
    sliver->insert(box.get(), after);
    live_[box.get()] = std::move(box);
  }
  void removeChild(RenderBox* child) override {
    ++removed;
    live_.erase(child);  // destroying the box unlinks it from the sliver
  }
  std::optional<int> childCount() const override { return count_; }
  std::size_t live() const { return live_.size(); }

 private:
  std::optional<int> count_;
  double itemExtent_;
  std::map<RenderBox*, std::unique_ptr<FixedBox>> live_;
};

// A 300×400 view with a vertical viewport scrolled by a fixed offset.
struct ScrollScene {
  PipelineOwner owner;
  RenderView view{Size{300, 400}};
  FixedViewportOffset offset;
  RenderViewport viewport{&offset};
  Arena arena;
  ScrollScene() {
    owner.setRootNode(&view);
    view.setChild(&viewport);
  }
  void frame() { view.prepareFrame(); }
  void scrollTo(double pixels, ScrollDirection dir = ScrollDirection::idle) {
    offset.jumpTo(pixels, dir);
    frame();
  }
};

TEST(SliverTest, BoxAdaptersStackAndScroll) {
  ScrollScene s;
  auto* a = s.arena.make<FixedBox>(Size{0, 150});
  auto* b = s.arena.make<FixedBox>(Size{0, 500});
  auto* sa = s.arena.make<RenderSliverToBoxAdapter>(a);
  auto* sb = s.arena.make<RenderSliverToBoxAdapter>(b);
  s.viewport.addAll({sa, sb});
  s.frame();
  EXPECT_EQ(a->size(), (Size{300, 150})) << "the cross axis is tight";
  EXPECT_EQ(b->localToGlobal({}), (Offset{0, 150}));
  EXPECT_EQ(sb->geometry().paintExtent, 250);
  EXPECT_EQ(s.offset.maxScrollExtent(), 250);
  EXPECT_EQ(s.offset.viewportDimension(), 400);

  s.scrollTo(200);
  EXPECT_FALSE(sa->geometry().isVisible());
  EXPECT_EQ(sb->constraints().scrollOffset, 50);
  EXPECT_EQ(b->localToGlobal({}), (Offset{0, -50}));
  EXPECT_EQ(s.viewport.scrollOffsetOf(sb), 150);
}

TEST(SliverTest, PaddingInsetsTheSliverOnBothAxes) {
  ScrollScene s;
  auto* box = s.arena.make<FixedBox>(Size{0, 100});
  auto* padded = s.arena.make<RenderSliverPadding>(EdgeInsets::fromLTRB(10, 20, 30, 40),
                                                   s.arena.make<RenderSliverToBoxAdapter>(box));
  s.viewport.add(padded);
  s.frame();
  EXPECT_EQ(box->size(), (Size{260, 100}));
  EXPECT_EQ(box->localToGlobal({}), (Offset{10, 20}));
  EXPECT_EQ(padded->geometry().scrollExtent, 160);
  s.scrollTo(30);
  EXPECT_EQ(box->localToGlobal({}), (Offset{10, -10}));
}

TEST(SliverTest, FillRemainingTakesWhatIsLeftButNoLessThanItsChild) {
  ScrollScene s;
  auto* top = s.arena.make<FixedBox>(Size{0, 100});
  auto* filler = s.arena.make<FixedBox>(Size{0, 50});
  auto* fill = s.arena.make<RenderSliverFillRemaining>(filler);
  s.viewport.addAll({s.arena.make<RenderSliverToBoxAdapter>(top), fill});
  s.frame();
  EXPECT_EQ(filler->size().height, 300);
  EXPECT_EQ(s.offset.maxScrollExtent(), 0);
  filler->setWanted({0, 700});
  s.frame();
  EXPECT_EQ(filler->size().height, 700) << "a taller child sets the extent";
  EXPECT_EQ(s.offset.maxScrollExtent(), 400);
}

TEST(SliverListTest, BuildsOnlyTheChildrenInTheViewportAndCache) {
  ScrollScene s;
  TestChildManager manager(1000, 50);
  RenderSliverList list(&manager);
  manager.sliver = &list;
  s.viewport.add(&list);
  s.frame();
  // 400 visible + 250 cache after = 13 children of 50.
  EXPECT_EQ(manager.live(), 13u);
  EXPECT_EQ(RenderSliverMultiBoxAdaptor::indexOf(list.firstChild()), 0);
  EXPECT_EQ(list.geometry().scrollExtent, 50000) << "estimated from the average extent";
  EXPECT_EQ(list.geometry().paintExtent, 400);

  s.scrollTo(10000, ScrollDirection::reverse);
  EXPECT_LE(manager.live(), 20u) << "children far behind are dropped";
  RenderBox* first = list.firstChild();
  // The cache area starts at 9750; the child ending exactly there is kept.
  EXPECT_EQ(RenderSliverMultiBoxAdaptor::indexOf(first), 9750 / 50 - 1);
  RenderBox* visible = list.childAt(200);
  ASSERT_TRUE(visible);
  EXPECT_EQ(visible->localToGlobal({}), (Offset{0, 0}));

  // Scrolling back builds the leading children again.
  s.scrollTo(0, ScrollDirection::forward);
  EXPECT_EQ(RenderSliverMultiBoxAdaptor::indexOf(list.firstChild()), 0);
  EXPECT_EQ(list.firstChild()->localToGlobal({}), (Offset{0, 0}));
  EXPECT_EQ(manager.live(), 13u);
}

TEST(SliverListTest, ShortListReachesItsEndAndReportsItsExactExtent) {
  ScrollScene s;
  TestChildManager manager(3, 50);
  manager.extents[1] = 80;
  RenderSliverList list(&manager);
  manager.sliver = &list;
  s.viewport.add(&list);
  s.frame();
  EXPECT_EQ(manager.live(), 3u);
  EXPECT_EQ(list.geometry().scrollExtent, 180);
  EXPECT_EQ(list.childAt(2)->localToGlobal({}), (Offset{0, 130}));
  EXPECT_EQ(s.offset.maxScrollExtent(), 0);
}

TEST(SliverListTest, EmptyListHasNoExtent) {
  ScrollScene s;
  TestChildManager manager(0, 50);
  RenderSliverList list(&manager);
  manager.sliver = &list;
  s.viewport.add(&list);
  s.frame();
  EXPECT_EQ(list.geometry().scrollExtent, 0);
  EXPECT_EQ(manager.created, 0);
}

TEST(SliverListTest, TallerLeadingChildrenCorrectTheScrollOffset) {
  ScrollScene s;
  TestChildManager manager(100, 50);
  RenderSliverList list(&manager);
  manager.sliver = &list;
  s.viewport.add(&list);
  s.scrollTo(2000, ScrollDirection::reverse);
  RenderBox* anchor = list.childAt(45);
  ASSERT_TRUE(anchor);
  // The children before the built range turn out taller when they are built again.
  for (int i = 0; i < 40; ++i) manager.extents[i] = 100;
  s.scrollTo(100, ScrollDirection::forward);
  // The list rebuilt the children up to the start and moved the scroll offset so that what was
  // built stays where the new extents put it.
  EXPECT_GT(s.offset.pixels(), 100);
  for (RenderBox* c = list.firstChild(); list.childAfter(c); c = list.childAfter(c)) {
    RenderBox* next = list.childAfter(c);
    EXPECT_DOUBLE_EQ(RenderSliverMultiBoxAdaptor::layoutOffsetOf(next),
                     RenderSliverMultiBoxAdaptor::layoutOffsetOf(c) + c->size().height);
  }
  s.scrollTo(0, ScrollDirection::forward);
  EXPECT_EQ(RenderSliverMultiBoxAdaptor::indexOf(list.firstChild()), 0);
  EXPECT_EQ(list.firstChild()->localToGlobal({}), (Offset{0, 0}));
  EXPECT_EQ(list.childAt(3)->localToGlobal({}), (Offset{0, 300}));
}

TEST(SliverGridTest, TilesRowsWithSpacingAndBuildsLazily) {
  ScrollScene s;
  TestChildManager manager(100, 10);
  RenderSliverGrid grid(&manager, {.crossAxisCount = 3,
                                   .mainAxisSpacing = 10,
                                   .crossAxisSpacing = 15,
                                   .childAspectRatio = 1.0});
  manager.sliver = &grid;
  s.viewport.add(&grid);
  s.frame();
  // Tiles are (300 - 2·15) / 3 = 90 wide and tall; rows every 100.
  RenderBox* fourth = grid.childAt(4);
  ASSERT_TRUE(fourth);
  EXPECT_EQ(fourth->size(), (Size{90, 90}));
  EXPECT_EQ(fourth->localToGlobal({}), (Offset{105, 100}));
  EXPECT_EQ(grid.geometry().scrollExtent, 34 * 100 - 10);
  EXPECT_LE(manager.live(), 21u) << "7 rows cover the viewport and the cache";
  s.scrollTo(1000);
  EXPECT_EQ(grid.childAt(30)->localToGlobal({}), (Offset{0, 0}));
}

TEST(SliverGridTest, MainAxisExtentOverridesTheAspectRatio) {
  ScrollScene s;
  TestChildManager manager(4, 10);
  RenderSliverGrid grid(&manager, {.crossAxisCount = 2, .mainAxisExtent = 40});
  manager.sliver = &grid;
  s.viewport.add(&grid);
  s.frame();
  EXPECT_EQ(grid.childAt(3)->size(), (Size{150, 40}));
  EXPECT_EQ(grid.geometry().scrollExtent, 80);
}

TEST(SliverPersistentHeaderTest, PinnedHeaderShrinksToItsMinAndStaysOnTop) {
  ScrollScene s;
  auto* headerBox = s.arena.make<FixedBox>(Size{0, 1000});
  RenderSliverPersistentHeader header(56, 200, PersistentHeaderMode::pinned, headerBox);
  std::vector<double> shrinkOffsets;
  header.setOnUpdate([&](double shrink, bool) { shrinkOffsets.push_back(shrink); });
  TestChildManager manager(100, 50);
  RenderSliverList list(&manager);
  manager.sliver = &list;
  s.viewport.addAll({&header, &list});
  s.frame();
  EXPECT_EQ(headerBox->size().height, 200);
  EXPECT_EQ(list.childAt(0)->localToGlobal({}), (Offset{0, 200}));

  s.scrollTo(100, ScrollDirection::reverse);
  EXPECT_EQ(headerBox->size().height, 100);
  EXPECT_EQ(headerBox->localToGlobal({}), (Offset{0, 0}));
  EXPECT_EQ(list.childAt(0)->localToGlobal({}), (Offset{0, 100}));

  s.scrollTo(500, ScrollDirection::reverse);
  EXPECT_EQ(headerBox->size().height, 56) << "never below the min extent";
  EXPECT_EQ(headerBox->localToGlobal({}), (Offset{0, 0}));
  EXPECT_EQ(header.geometry().maxScrollObstructionExtent, 56);
  EXPECT_GT(list.constraints().overlap, 0) << "the list scrolls under the pinned header";
  EXPECT_EQ(shrinkOffsets.back(), 200);

  // The header paints over the list: a hit at the top reaches the header's box first.
  HitTestResult result;
  s.view.hitTest(result, {10, 10});
  ASSERT_FALSE(result.path().empty());
  EXPECT_EQ(result.path()[0].target(), headerBox);
}

TEST(SliverPersistentHeaderTest, FloatingHeaderComesBackWhenScrollingTowardsTheStart) {
  ScrollScene s;
  auto* headerBox = s.arena.make<FixedBox>(Size{0, 1000});
  RenderSliverPersistentHeader header(0, 100, PersistentHeaderMode::floating, headerBox);
  auto* body = s.arena.make<FixedBox>(Size{0, 3000});
  s.viewport.addAll({&header, s.arena.make<RenderSliverToBoxAdapter>(body)});
  s.frame();
  s.scrollTo(1000, ScrollDirection::reverse);
  EXPECT_FALSE(header.geometry().isVisible());
  s.scrollTo(960, ScrollDirection::forward);
  EXPECT_EQ(header.geometry().paintExtent, 40) << "floats in by the distance scrolled back";
  EXPECT_EQ(headerBox->size().height, 40);
  EXPECT_EQ(headerBox->localToGlobal({}).dy, 0);
  s.scrollTo(970, ScrollDirection::reverse);
  EXPECT_EQ(header.geometry().paintExtent, 30) << "scrolling on towards the end hides it again";
}

TEST(SliverTest, HitTestsReachBoxesThroughViewportAndPadding) {
  ScrollScene s;
  TestChildManager manager(100, 50);
  RenderSliverList list(&manager);
  manager.sliver = &list;
  s.viewport.add(s.arena.make<RenderSliverPadding>(EdgeInsets::all(10), &list));
  s.scrollTo(35);
  HitTestResult result;
  s.view.hitTest(result, {50, 40});
  ASSERT_FALSE(result.path().empty());
  // Content y = 40 + 35 - 10 = 65 → item 1 (50..100), 15 into it.
  RenderBox* hit = static_cast<RenderBox*>(static_cast<RenderObject*>(result.path()[0].target()));
  EXPECT_EQ(hit, list.childAt(1));
  EXPECT_EQ(result.path()[0].transform().transformPoint({50, 40}), (Offset{40, 15}));
}

TEST(SliverTest, ShrinkWrappingViewportIsAsLongAsItsContent) {
  // A shrink-wrapped grid in a column, which gives it unbounded height.
  Arena arena;
  TestChildManager manager(4, 10);
  RenderSliverGrid grid(&manager,
                        {.crossAxisCount = 2, .mainAxisSpacing = 10, .mainAxisExtent = 40});
  manager.sliver = &grid;
  FixedViewportOffset offset;
  RenderViewport viewport(&offset, AxisDirection::down, RenderViewport::kDefaultCacheExtent,
                          /*shrinkWrap=*/true);
  viewport.add(&grid);
  auto* column =
      arena.make<RenderFlex>(Axis::vertical, MainAxisAlignment::start, MainAxisSize::min);
  column->add(&viewport);
  column->layout(BoxConstraints::loose({300, kInfinity}));
  EXPECT_EQ(viewport.size(), (Size{300, 90}));
  EXPECT_EQ(offset.maxScrollExtent(), 0);
  column->remove(&viewport);
}

TEST(SliverTest, HorizontalListInsideAVerticalListScrollsAlongItsOwnAxis) {
  ScrollScene s;
  TestChildManager rowManager(20, 120);
  RenderSliverList row(&rowManager);
  rowManager.sliver = &row;
  FixedViewportOffset rowOffset(60);
  RenderViewport rowViewport(&rowOffset, AxisDirection::right);
  rowViewport.add(&row);
  auto* rowBox =
      s.arena.make<RenderConstrainedBox>(BoxConstraints::tightFor(std::nullopt, 120), &rowViewport);
  s.viewport.add(s.arena.make<RenderSliverToBoxAdapter>(s.arena.make<FixedBox>(Size{0, 50})));
  s.viewport.add(s.arena.make<RenderSliverToBoxAdapter>(rowBox));
  s.frame();
  EXPECT_EQ(rowViewport.size(), (Size{300, 120}));
  // Items are laid out left to right, 120 wide and as tall as the row; scrolled 60 to the left.
  EXPECT_EQ(row.childAt(0)->size(), (Size{120, 120}));
  EXPECT_EQ(row.childAt(1)->localToGlobal({}), (Offset{60, 50}));
  EXPECT_EQ(rowOffset.maxScrollExtent(), 20 * 120 - 300);
  // Scrolling the outer list moves the row down without touching its own offset.
  s.scrollTo(30);
  EXPECT_EQ(row.childAt(1)->localToGlobal({}), (Offset{60, 20}));
  HitTestResult result;
  s.view.hitTest(result, {70, 30});
  EXPECT_EQ(result.path()[0].target(), row.childAt(1));
  rowBox->setChild(nullptr);
}

}  // namespace
}  // namespace ui
