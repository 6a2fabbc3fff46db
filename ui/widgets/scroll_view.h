#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>

#include "ui/painting/basic_types.h"
#include "ui/rendering/sliver_multi_box_adaptor.h"
#include "ui/rendering/sliver_persistent_header.h"
#include "ui/rendering/viewport.h"
#include "ui/widgets/framework.h"
#include "ui/widgets/notification_listener.h"
#include "ui/widgets/render_object_widget.h"
#include "ui/widgets/scroll_controller.h"

namespace ui {

class ScrollableState;

// Makes a scrollable's viewport for its position.
using ViewportBuilder = std::function<WidgetPtr(BuildContext&, ViewportOffset* position)>;

// Turns drags along its axis into scrolling of a ScrollPosition it owns (attached to the
// controller, if given), and builds the viewport that shows it. Sends scroll notifications up
// the tree: a start and an end around each drag, an update for each move of the position.
class Scrollable : public StatefulWidget {
 public:
  struct Args {
    KeyPtr key = {};
    AxisDirection axisDirection = AxisDirection::down;
    ScrollControllerPtr controller = {};
    ScrollPhysicsPtr physics = {};  // none: bouncing
    ViewportBuilder viewportBuilder = {};
  };
  explicit Scrollable(Args args);
  const Args& args() const { return args_; }
  Axis axis() const { return axisDirectionToAxis(args_.axisDirection); }
  std::unique_ptr<StateBase> createState() const override;
  // The state of the nearest scrollable above `context`, or null.
  static ScrollableState* of(BuildContext& context);

 private:
  Args args_;
};

class ScrollableState : public State<Scrollable> {
 public:
  ScrollPosition& position() const { return *position_; }
  void initState() override;
  void didUpdateWidget(const Scrollable& oldWidget) override;
  void dispose() override;
  WidgetPtr build(BuildContext& context) override;

 private:
  void makePosition();
  // The position's metrics, for notifications.
  ScrollMetrics metrics() const;
  std::unique_ptr<ScrollPosition> position_;
  ScrollController* attachedTo_ = nullptr;
  Subscription positionSubscription_;
  double lastPixels_ = 0;
};

// A box that shows slivers scrolled by `offset`.
class Viewport : public MultiChildRenderObjectWidget {
 public:
  struct Args {
    KeyPtr key = {};
    AxisDirection axisDirection = AxisDirection::down;
    ViewportOffset* offset = nullptr;
    double cacheExtent = RenderViewport::kDefaultCacheExtent;
    bool shrinkWrap = false;
    Clip clipBehavior = Clip::hardEdge;
    WidgetList slivers = {};
  };
  explicit Viewport(Args args);
  std::unique_ptr<RenderObject> createRenderObject(BuildContext& context) const override;
  void updateRenderObject(BuildContext& context, RenderObject& renderObject) const override;

 private:
  Args args_;
};

// A box inside a sliver list.
class SliverToBoxAdapter : public SingleChildRenderObjectWidget {
 public:
  struct Args {
    KeyPtr key = {};
    WidgetPtr child = {};
  };
  explicit SliverToBoxAdapter(Args args)
      : SingleChildRenderObjectWidget(std::move(args.key), std::move(args.child)) {}
  std::unique_ptr<RenderObject> createRenderObject(BuildContext& context) const override;
};

// A box that fills what is left of the viewport after the slivers before it (not the
// overscroll).
class SliverFillRemaining : public SingleChildRenderObjectWidget {
 public:
  struct Args {
    KeyPtr key = {};
    WidgetPtr child = {};
  };
  explicit SliverFillRemaining(Args args)
      : SingleChildRenderObjectWidget(std::move(args.key), std::move(args.child)) {}
  std::unique_ptr<RenderObject> createRenderObject(BuildContext& context) const override;
};

// Insets a sliver.
class SliverPadding : public SingleChildRenderObjectWidget {
 public:
  struct Args {
    KeyPtr key = {};
    EdgeInsets padding = {};
    WidgetPtr sliver = {};
  };
  explicit SliverPadding(Args args);
  std::unique_ptr<RenderObject> createRenderObject(BuildContext& context) const override;
  void updateRenderObject(BuildContext& context, RenderObject& renderObject) const override;

 private:
  EdgeInsets padding_;
};

// Builds the header of a SliverPersistentHeader for how far it has shrunk.
class SliverPersistentHeaderDelegate {
 public:
  virtual ~SliverPersistentHeaderDelegate() = default;
  virtual double minExtent() const = 0;
  virtual double maxExtent() const = 0;
  virtual WidgetPtr build(BuildContext& context, double shrinkOffset,
                          bool overlapsContent) const = 0;
  // Whether a new delegate needs the header rebuilt.
  virtual bool shouldRebuild(const SliverPersistentHeaderDelegate& oldDelegate) const {
    (void)oldDelegate;
    return true;
  }
};
using SliverPersistentHeaderDelegatePtr = std::shared_ptr<const SliverPersistentHeaderDelegate>;

// A header that shrinks from its max to its min extent as the content scrolls, pinned or not.
class SliverPersistentHeader : public RenderObjectWidget {
 public:
  struct Args {
    KeyPtr key = {};
    SliverPersistentHeaderDelegatePtr delegate = {};
    bool pinned = false;
    bool floating = false;
  };
  explicit SliverPersistentHeader(Args args);
  const Args& args() const { return args_; }
  std::unique_ptr<Element> createElement() const override;
  std::unique_ptr<RenderObject> createRenderObject(BuildContext& context) const override;
  void updateRenderObject(BuildContext& context, RenderObject& renderObject) const override;

 private:
  Args args_;
};

// Supplies the children of a lazy sliver by index.
class SliverChildDelegate {
 public:
  virtual ~SliverChildDelegate() = default;
  // The child at `index`, or null past the end.
  virtual WidgetPtr build(BuildContext& context, int index) const = 0;
  virtual std::optional<int> childCount() const = 0;
};
using SliverChildDelegatePtr = std::shared_ptr<const SliverChildDelegate>;

// Children from a builder, for `childCount` indices (unbounded when unset: up to the first null).
// With `addRepaintBoundaries` (the default) each child sits behind a repaint boundary, so a scroll
// moves the children's layers without painting them again.
class SliverChildBuilderDelegate final : public SliverChildDelegate {
 public:
  using Builder = std::function<WidgetPtr(BuildContext&, int index)>;
  SliverChildBuilderDelegate(Builder builder, std::optional<int> childCount,
                             bool addRepaintBoundaries = true)
      : builder_(std::move(builder)),
        childCount_(childCount),
        addRepaintBoundaries_(addRepaintBoundaries) {}
  static SliverChildDelegatePtr make(Builder builder, std::optional<int> childCount,
                                     bool addRepaintBoundaries = true) {
    return std::make_shared<SliverChildBuilderDelegate>(std::move(builder), childCount,
                                                        addRepaintBoundaries);
  }
  WidgetPtr build(BuildContext& context, int index) const override;
  std::optional<int> childCount() const override { return childCount_; }

 private:
  Builder builder_;
  std::optional<int> childCount_;
  bool addRepaintBoundaries_;
};

// Children from a list, each behind a repaint boundary unless `addRepaintBoundaries` is false.
class SliverChildListDelegate final : public SliverChildDelegate {
 public:
  explicit SliverChildListDelegate(WidgetList children, bool addRepaintBoundaries = true);
  static SliverChildDelegatePtr make(WidgetList children, bool addRepaintBoundaries = true) {
    return std::make_shared<SliverChildListDelegate>(std::move(children), addRepaintBoundaries);
  }
  WidgetPtr build(BuildContext&, int index) const override;
  std::optional<int> childCount() const override { return int(children_.size()); }

 private:
  // The children as shown (wrapped once, so every build hands out the same widgets).
  WidgetList children_;
};

// The base of the lazy slivers: its element builds children as the render sliver asks.
class SliverMultiBoxAdaptorWidget : public RenderObjectWidget {
 public:
  const SliverChildDelegatePtr& delegate() const { return delegate_; }
  std::unique_ptr<Element> createElement() const override;

 protected:
  SliverMultiBoxAdaptorWidget(KeyPtr key, SliverChildDelegatePtr delegate);

 private:
  SliverChildDelegatePtr delegate_;
};

// A lazily built list of boxes.
class SliverList : public SliverMultiBoxAdaptorWidget {
 public:
  struct Args {
    KeyPtr key = {};
    SliverChildDelegatePtr delegate = {};
  };
  explicit SliverList(Args args)
      : SliverMultiBoxAdaptorWidget(std::move(args.key), std::move(args.delegate)) {}
  std::unique_ptr<RenderObject> createRenderObject(BuildContext& context) const override;
};

// A lazily built grid with a fixed number of tiles across.
class SliverGrid : public SliverMultiBoxAdaptorWidget {
 public:
  struct Args {
    KeyPtr key = {};
    SliverChildDelegatePtr delegate = {};
    SliverGridDelegateWithFixedCrossAxisCount gridDelegate = {};
  };
  explicit SliverGrid(Args args);
  std::unique_ptr<RenderObject> createRenderObject(BuildContext& context) const override;
  void updateRenderObject(BuildContext& context, RenderObject& renderObject) const override;

 private:
  SliverGridDelegateWithFixedCrossAxisCount gridDelegate_;
};

// A scrollable made of slivers.
class CustomScrollView : public StatelessWidget {
 public:
  struct Args {
    KeyPtr key = {};
    Axis scrollDirection = Axis::vertical;
    bool reverse = false;
    ScrollControllerPtr controller = {};
    ScrollPhysicsPtr physics = {};
    bool shrinkWrap = false;
    double cacheExtent = RenderViewport::kDefaultCacheExtent;
    WidgetList slivers = {};
  };
  explicit CustomScrollView(Args args) : StatelessWidget(args.key), args_(std::move(args)) {}
  WidgetPtr build(BuildContext& context) const override;

 private:
  Args args_;
};

// A scrolling list: from children, from an item builder, or with separators between items.
class ListView : public StatelessWidget {
 public:
  struct Args {
    KeyPtr key = {};
    Axis scrollDirection = Axis::vertical;
    bool reverse = false;
    ScrollControllerPtr controller = {};
    ScrollPhysicsPtr physics = {};
    bool shrinkWrap = false;
    std::optional<EdgeInsets> padding = {};
    WidgetList children = {};
    // Used instead of children when set.
    std::function<WidgetPtr(BuildContext&, int)> itemBuilder = {};
    std::optional<int> itemCount = {};
    // With itemBuilder: a widget between items (ListView.separated).
    std::function<WidgetPtr(BuildContext&, int)> separatorBuilder = {};
    // Each item (and separator) behind a repaint boundary of its own.
    bool addRepaintBoundaries = true;
  };
  explicit ListView(Args args) : StatelessWidget(args.key), args_(std::move(args)) {}
  WidgetPtr build(BuildContext& context) const override;

 private:
  Args args_;
};

// A scrolling grid with a fixed number of tiles across.
class GridView : public StatelessWidget {
 public:
  struct Args {
    KeyPtr key = {};
    Axis scrollDirection = Axis::vertical;
    ScrollControllerPtr controller = {};
    ScrollPhysicsPtr physics = {};
    bool shrinkWrap = false;
    std::optional<EdgeInsets> padding = {};
    SliverGridDelegateWithFixedCrossAxisCount gridDelegate = {};
    WidgetList children = {};
    std::function<WidgetPtr(BuildContext&, int)> itemBuilder = {};
    std::optional<int> itemCount = {};
    // Each tile behind a repaint boundary of its own.
    bool addRepaintBoundaries = true;
  };
  explicit GridView(Args args) : StatelessWidget(args.key), args_(std::move(args)) {}
  WidgetPtr build(BuildContext& context) const override;

 private:
  Args args_;
};

// One box child that scrolls when it is longer than the viewport.
class SingleChildScrollView : public StatelessWidget {
 public:
  struct Args {
    KeyPtr key = {};
    Axis scrollDirection = Axis::vertical;
    ScrollControllerPtr controller = {};
    ScrollPhysicsPtr physics = {};
    std::optional<EdgeInsets> padding = {};
    WidgetPtr child = {};
  };
  explicit SingleChildScrollView(Args args) : StatelessWidget(args.key), args_(std::move(args)) {}
  WidgetPtr build(BuildContext& context) const override;

 private:
  Args args_;
};

}  // namespace ui
