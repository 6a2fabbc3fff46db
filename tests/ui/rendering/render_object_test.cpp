#include "ui/rendering/render_object.h"

#include <gtest/gtest.h>

#include <memory>

#include "ui/painting/display_list.h"
#include "ui/painting/layer.h"
#include "ui/rendering/painting_context.h"
#include "ui/rendering/proxy_box.h"
#include "ui/rendering/render_view.h"

namespace ui {
namespace {

// A leaf that wants a fixed size, counts its layouts and paints one rectangle.
class TestBox : public RenderBox {
 public:
  explicit TestBox(Size wanted) : wanted_(wanted) {}
  void setWanted(Size s) {
    wanted_ = s;
    markNeedsLayout();
  }
  int layouts = 0;
  int paints = 0;
  void paint(PaintingContext& context, Offset offset) override {
    ++paints;
    context.canvas().drawRect(Rect::fromOffsetSize(offset, size()), Paint::fill(colors::kBlack));
  }

 protected:
  void performLayout() override {
    ++layouts;
    setSize(constraints().constrain(wanted_));
  }
  bool hitTestSelf(Offset) override { return true; }

 private:
  Size wanted_;
};

// Counts layouts of a proxy box.
class CountingProxy : public RenderProxyBox {
 public:
  using RenderProxyBox::RenderProxyBox;
  int layouts = 0;
  bool boundary = false;
  bool loosen = false;  // lays the child out loosely, reading its size
  bool isRepaintBoundary() const override { return boundary; }

 protected:
  void performLayout() override {
    ++layouts;
    if (loosen && child()) {
      child()->layout(constraints().loosen(), /*parentUsesSize=*/true);
      setSize(constraints().biggest());
      return;
    }
    RenderProxyBox::performLayout();
  }
};

struct Tree {
  PipelineOwner owner;
  RenderView view{Size{100, 200}, 2.0};
  Tree() { owner.setRootNode(&view); }
};

TEST(RenderObjectTest, RootSizesItsChildTightlyAndPaintsAFrame) {
  Tree tree;
  TestBox leaf({10, 10});
  tree.view.setChild(&leaf);
  tree.view.prepareFrame();
  EXPECT_EQ(leaf.size(), (Size{100, 200}));
  ASSERT_TRUE(tree.view.frame());
  EXPECT_EQ(tree.view.frame()->bounds(), (Rect{0, 0, 100, 200}));
  EXPECT_FALSE(tree.owner.hasDirtyNodes());
}

TEST(RenderObjectTest, RelayoutStopsAtABoundaryAndPropagatesThroughParentUsesSize) {
  Tree tree;
  TestBox leaf({10, 10});
  CountingProxy inner(&leaf);
  inner.loosen = true;  // the leaf's size matters to `inner`: the leaf is no boundary
  CountingProxy outer(&inner);
  tree.view.setChild(&outer);
  tree.view.prepareFrame();
  ASSERT_EQ(outer.layouts, 1);
  ASSERT_EQ(leaf.size(), (Size{10, 10}));
  // `inner` has tight constraints, so the relayout stops there.
  leaf.setWanted({20, 20});
  tree.view.prepareFrame();
  EXPECT_EQ(leaf.layouts, 2);
  EXPECT_EQ(inner.layouts, 2);
  EXPECT_EQ(outer.layouts, 1);
  EXPECT_EQ(leaf.size(), (Size{20, 20}));
  // Nothing dirty: nothing lays out again.
  tree.view.prepareFrame();
  EXPECT_EQ(leaf.layouts, 2);
}

TEST(RenderObjectTest, RepaintBoundaryKeepsItsLayerWhenTheParentRepaints) {
  Tree tree;
  TestBox leaf({10, 10});
  CountingProxy boundary(&leaf);
  boundary.boundary = true;
  tree.view.setChild(&boundary);
  tree.view.prepareFrame();
  ASSERT_EQ(leaf.paints, 1);
  auto layerContent = boundary.layer()->displayList();
  tree.view.markNeedsPaint();
  tree.view.prepareFrame();
  EXPECT_EQ(leaf.paints, 1) << "a clean boundary is drawn by reference, not repainted";
  EXPECT_EQ(boundary.layer()->displayList(), layerContent);
  leaf.markNeedsPaint();
  tree.view.prepareFrame();
  EXPECT_EQ(leaf.paints, 2);
  EXPECT_NE(boundary.layer()->displayList(), layerContent);
}

TEST(RenderObjectTest, DestroyingAChildUnlinksItFromParentAndOwner) {
  Tree tree;
  auto leaf = std::make_unique<TestBox>(Size{10, 10});
  CountingProxy proxy(leaf.get());
  tree.view.setChild(&proxy);
  tree.view.prepareFrame();
  leaf->markNeedsPaint();
  leaf.reset();
  EXPECT_EQ(proxy.child(), nullptr);
  tree.view.prepareFrame();  // must not touch the destroyed leaf
  EXPECT_EQ(proxy.size(), (Size{100, 200}));
}

TEST(RenderObjectTest, DestroyingAParentLeavesTheChildDetached) {
  Tree tree;
  TestBox leaf({10, 10});
  {
    CountingProxy proxy(&leaf);
    tree.view.setChild(&proxy);
    tree.view.prepareFrame();
    tree.view.setChild(nullptr);
    EXPECT_FALSE(proxy.attached());
  }
  EXPECT_EQ(leaf.parent(), nullptr);
  EXPECT_FALSE(leaf.attached());
}

TEST(RenderObjectTest, HitTestCollectsThePathDeepestFirst) {
  Tree tree;
  TestBox leaf({10, 10});
  CountingProxy proxy(&leaf);
  tree.view.setChild(&proxy);
  tree.view.prepareFrame();
  HitTestResult result;
  tree.view.hitTest(result, {50, 50});
  ASSERT_EQ(result.path().size(), 3u);
  EXPECT_EQ(result.path()[0].target(), &leaf);
  EXPECT_EQ(result.path()[2].target(), &tree.view);
}

}  // namespace
}  // namespace ui
