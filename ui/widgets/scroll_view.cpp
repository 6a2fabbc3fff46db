/*
 * Widget layer for scrolling. Scrollable owns a ScrollPosition, turns drags and pointer presses
 * into calls on it, and reports moves as scroll notifications. ListView, GridView and
 * SingleChildScrollView each build a CustomScrollView. That view builds a Scrollable whose
 * viewport builder creates a Viewport bound to the position. Lazy slivers use an element that is
 * also the render sliver's child manager: layout asks it to build or drop children by index, and
 * it keeps them in an index-ordered map. The persistent header's element rebuilds its single child
 * whenever the render sliver reports a new shrink offset.
 */
#include "ui/widgets/scroll_view.h"

#include <cassert>

#include "ui/rendering/sliver.h"
#include "ui/widgets/basic.h"
#include "ui/widgets/gesture_detector.h"

namespace ui {

// ---------------------------------------------------------------------------------------------
// Scrollable

Scrollable::Scrollable(Args args) : StatefulWidget(args.key), args_(std::move(args)) {
  // build calls the viewport builder unconditionally, so it must be present.
  assert(args_.viewportBuilder && "a Scrollable needs a viewport builder");
}

std::unique_ptr<StateBase> Scrollable::createState() const {
  return std::make_unique<ScrollableState>();
}

// Returns the nearest enclosing ScrollableState found above the context.
ScrollableState* Scrollable::of(BuildContext& context) {
  return context.findAncestorStateOfType<ScrollableState>();
}

void ScrollableState::makePosition() {
  // A replacement position keeps the old one's offset.
  double initial = 0;
  if (position_) initial = position_->pixels();
  // The controller holds a raw pointer to the position, so it is detached before that position is
  // replaced.
  if (attachedTo_ != nullptr) {
    attachedTo_->detach(*position_);
    attachedTo_ = nullptr;
  }
  const auto& args = widget().args();
  // The controller's initial offset is used only for the first position.
  if (!position_ && args.controller) initial = args.controller->initialScrollOffset();
  ScrollPhysicsPtr physics = args.physics ? args.physics : BouncingScrollPhysics::make();
  // The old listener is dropped before the old position is destroyed by the assignment below.
  positionSubscription_ = {};
  position_ =
      std::make_unique<ScrollPosition>(physics, context().owner()->tickerProvider(), initial);
  // Seeds lastPixels_, so the first notification's delta is measured from the initial offset.
  lastPixels_ = position_->pixels();
  positionSubscription_ = position_->addListener([this] {
    // A move from 120 to 150 reports a delta of 30.
    double delta = position_->pixels() - lastPixels_;
    lastPixels_ = position_->pixels();
    // Notifications are sent only while the state is mounted.
    if (mounted()) ScrollUpdateNotification(metrics(), delta).dispatch(context());
  });
  if (args.controller) {
    args.controller->attach(*position_);
    attachedTo_ = args.controller.get();
  }
}

void ScrollableState::initState() { makePosition(); }

void ScrollableState::didUpdateWidget(const Scrollable& oldWidget) {
  const auto& args = widget().args();
  // A new controller takes over the same position and offset: it is detached from the old
  // controller and attached to the new one.
  if (oldWidget.args().controller != args.controller) {
    if (attachedTo_ != nullptr) attachedTo_->detach(*position_);
    attachedTo_ = nullptr;
    if (args.controller) {
      args.controller->attach(*position_);
      attachedTo_ = args.controller.get();
    }
  }
  // Physics are swapped in place. A running simulation keeps the motion it was created with.
  if (oldWidget.args().physics != args.physics) {
    position_->setPhysics(args.physics ? args.physics : BouncingScrollPhysics::make());
  }
}

ScrollMetrics ScrollableState::metrics() const {
  return {position_->pixels(), position_->minScrollExtent(), position_->maxScrollExtent(),
          position_->viewportDimension(), widget().axis()};
}

void ScrollableState::dispose() {
  // The listener goes first, then the controller's raw pointer, and only then the position itself.
  positionSubscription_ = {};
  if (attachedTo_ != nullptr) attachedTo_->detach(*position_);
  attachedTo_ = nullptr;
  position_.reset();
}

WidgetPtr ScrollableState::build(BuildContext& context) {
  const auto& args = widget().args();
  ScrollPosition* position = position_.get();
  bool reversed = axisDirectionIsReversed(args.axisDirection);
  // Only NeverScrollableScrollPhysics (or a subclass) removes the drag callbacks. A controller can
  // still move the position.
  bool canDrag =
      !std::dynamic_pointer_cast<const NeverScrollableScrollPhysics>(position->physics());

  auto onStart = [this, position](const DragStartDetails&) {
    // Any fling is stopped before the drag takes over.
    position->hold();
    position->setDragging(true);
    ScrollStartNotification(metrics()).dispatch(this->context());
  };
  auto onUpdate = [position, reversed](const DragUpdateDetails& d) {
    // Physics that refuse user offset ignore the drag. The default refuses when max is not above
    // min; bouncing always accepts.
    if (!position->physics()->shouldAcceptUserOffset(position->extent())) return;
    double delta = d.primaryDelta.value_or(0);
    // On a reversed axis the drag's sign is flipped.
    position->applyUserOffset(reversed ? -delta : delta);
  };
  auto onEnd = [this, position, reversed](const DragEndDetails& d) {
    position->setDragging(false);
    ScrollEndNotification(metrics()).dispatch(this->context());
    // Negated because drag deltas are positive towards the start while ballistic velocities are
    // positive towards the end.
    double velocity = -d.primaryVelocity.value_or(0);
    // Refused physics still settle the position, with zero velocity, instead of flinging it.
    if (!position->physics()->shouldAcceptUserOffset(position->extent())) velocity = 0;
    position->goBallistic(reversed ? -velocity : velocity);
  };
  auto onCancel = [position] {
    position->setDragging(false);
    // A cancelled drag settles with zero velocity, which brings an out-of-range position back.
    position->goBallistic(0);
  };

  GestureDetector::Args gestures{.behavior = HitTestBehavior::opaque,
                                 .child = args.viewportBuilder(context, position)};
  if (canDrag) {
    // Only the drag callbacks for the scroll axis are set.
    if (axisDirectionToAxis(args.axisDirection) == Axis::vertical) {
      gestures.onVerticalDragStart = onStart;
      gestures.onVerticalDragUpdate = onUpdate;
      gestures.onVerticalDragEnd = onEnd;
      gestures.onVerticalDragCancel = onCancel;
    } else {
      gestures.onHorizontalDragStart = onStart;
      gestures.onHorizontalDragUpdate = onUpdate;
      gestures.onHorizontalDragEnd = onEnd;
      gestures.onHorizontalDragCancel = onCancel;
    }
  }
  return make<Listener>({
      // A press stops a fling (and a tap on a moving list only stops it).
      .onPointerDown =
          [position](const PointerEvent&) {
            // A spring back into range is left running; only an in-range fling is stopped.
            if (position->isScrolling() && !position->outOfRange()) position->hold();
          },
      .behavior = HitTestBehavior::opaque,
      .child = make<GestureDetector>(std::move(gestures)),
  });
}

// ---------------------------------------------------------------------------------------------
// Viewport

Viewport::Viewport(Args args)
    : MultiChildRenderObjectWidget(args.key, args.slivers), args_(std::move(args)) {
  // The base widget keeps the slivers, so args_ drops its own list.
  args_.slivers.clear();
  assert(args_.offset && "a viewport needs an offset");
}

std::unique_ptr<RenderObject> Viewport::createRenderObject(BuildContext&) const {
  return std::make_unique<RenderViewport>(args_.offset, args_.axisDirection, args_.cacheExtent,
                                          args_.shrinkWrap, args_.clipBehavior);
}

// Every property is pushed on each rebuild; the render viewport receives all five.
void Viewport::updateRenderObject(BuildContext&, RenderObject& renderObject) const {
  auto& viewport = static_cast<RenderViewport&>(renderObject);
  viewport.setAxisDirection(args_.axisDirection);
  viewport.setOffset(args_.offset);
  viewport.setCacheExtent(args_.cacheExtent);
  viewport.setShrinkWrap(args_.shrinkWrap);
  viewport.setClipBehavior(args_.clipBehavior);
}

// ---------------------------------------------------------------------------------------------
// Simple slivers

std::unique_ptr<RenderObject> SliverToBoxAdapter::createRenderObject(BuildContext&) const {
  return std::make_unique<RenderSliverToBoxAdapter>();
}

std::unique_ptr<RenderObject> SliverFillRemaining::createRenderObject(BuildContext&) const {
  return std::make_unique<RenderSliverFillRemaining>();
}

SliverPadding::SliverPadding(Args args)
    : SingleChildRenderObjectWidget(std::move(args.key), std::move(args.sliver)),
      padding_(args.padding) {}

std::unique_ptr<RenderObject> SliverPadding::createRenderObject(BuildContext&) const {
  // The padding goes in at creation; updateRenderObject refreshes it on rebuild.
  return std::make_unique<RenderSliverPadding>(padding_);
}

void SliverPadding::updateRenderObject(BuildContext&, RenderObject& renderObject) const {
  static_cast<RenderSliverPadding&>(renderObject).setPadding(padding_);
}

// ---------------------------------------------------------------------------------------------
// Persistent header

namespace {

// Pinned together with floating gives floatingPinned, either flag alone gives its own mode, and
// neither gives scrolling.
PersistentHeaderMode modeFor(bool pinned, bool floating) {
  if (pinned && floating) return PersistentHeaderMode::floatingPinned;
  if (pinned) return PersistentHeaderMode::pinned;
  if (floating) return PersistentHeaderMode::floating;
  return PersistentHeaderMode::scrolling;
}

// Rebuilds the header's child from the delegate whenever the render sliver lays out at a new
// shrink offset.
class SliverPersistentHeaderElement : public RenderObjectElement {
 public:
  using RenderObjectElement::RenderObjectElement;

  void mount(Element* parent, Slot slot) override {
    RenderObjectElement::mount(parent, slot);
    // The render sliver calls this during layout. The child is rebuilt inside a build scope from
    // the delegate, with the current shrink offset.
    renderHeader().setOnUpdate([this](double shrinkOffset, bool overlapsContent) {
      owner()->buildScope(*this, [&] {
        child_ = updateChild(std::move(child_),
                             delegate().build(*this, shrinkOffset, overlapsContent), Slot{});
      });
    });
  }
  void update(WidgetPtr newWidget) override {
    // The old widget is kept so its delegate can be compared with the new one.
    auto old = widgetPtr();
    RenderObjectElement::update(std::move(newWidget));
    const auto& oldDelegate = *static_cast<const SliverPersistentHeader&>(*old).args().delegate;
    // shouldRebuild is asked only when the delegate object changed. A rebuild is then requested
    // from the render sliver, which reports through the callback above.
    if (&oldDelegate != &delegate() && delegate().shouldRebuild(oldDelegate)) {
      renderHeader().markNeedsUpdate();
    }
  }
  void unmount() override {
    // The callback captures this, so it is cleared before the element goes away.
    renderHeader().setOnUpdate({});
    RenderObjectElement::unmount();
  }
  void visitChildren(const std::function<void(Element&)>& visitor) const override {
    if (child_) visitor(*child_);
  }
  void insertRenderObjectChild(RenderObject& child, Slot) override {
    // The header has a single child slot, so the slot argument is ignored.
    renderHeader().setChildObject(&child);
  }
  void moveRenderObjectChild(RenderObject&, Slot, Slot) override {}
  void removeRenderObjectChild(RenderObject& child, Slot) override {
    // Clears only the current child, so removing a stale child cannot drop a newer one.
    if (renderHeader().childObject() == &child) renderHeader().setChildObject(nullptr);
  }

 private:
  RenderSliverPersistentHeader& renderHeader() const {
    return static_cast<RenderSliverPersistentHeader&>(*renderObject());
  }
  const SliverPersistentHeaderDelegate& delegate() const {
    return *static_cast<const SliverPersistentHeader&>(widget()).args().delegate;
  }
  std::unique_ptr<Element> child_;
};

}  // namespace

SliverPersistentHeader::SliverPersistentHeader(Args args)
    : RenderObjectWidget(args.key), args_(std::move(args)) {
  assert(args_.delegate && "a persistent header needs a delegate");
}

std::unique_ptr<Element> SliverPersistentHeader::createElement() const {
  // A dedicated element lets the header rebuild its child during layout.
  return std::make_unique<SliverPersistentHeaderElement>(self());
}

std::unique_ptr<RenderObject> SliverPersistentHeader::createRenderObject(BuildContext&) const {
  // The extents are read from the delegate at creation and reset on each rebuild in
  // updateRenderObject.
  return std::make_unique<RenderSliverPersistentHeader>(args_.delegate->minExtent(),
                                                        args_.delegate->maxExtent(),
                                                        modeFor(args_.pinned, args_.floating));
}

void SliverPersistentHeader::updateRenderObject(BuildContext&, RenderObject& renderObject) const {
  auto& header = static_cast<RenderSliverPersistentHeader&>(renderObject);
  header.setExtents(args_.delegate->minExtent(), args_.delegate->maxExtent());
  header.setMode(modeFor(args_.pinned, args_.floating));
}

// ---------------------------------------------------------------------------------------------
// Lazy slivers

namespace {

WidgetPtr withRepaintBoundary(WidgetPtr child) {
  // A null child passes through, so "no child at this index" stays null.
  if (!child) return child;
  return make<RepaintBoundary>({.child = std::move(child)});
}

}  // namespace

WidgetPtr SliverChildBuilderDelegate::build(BuildContext& context, int index) const {
  // Negative indexes, and indexes at or past a known count, give null. A missing count means the
  // list is unbounded. With a count of 5, index 5 returns null.
  if (index < 0 || (childCount_ && index >= *childCount_)) return nullptr;
  WidgetPtr child = builder_(context, index);
  return addRepaintBoundaries_ ? withRepaintBoundary(std::move(child)) : child;
}

SliverChildListDelegate::SliverChildListDelegate(WidgetList children, bool addRepaintBoundaries)
    : children_(std::move(children)) {
  // Children are wrapped once here, and build returns the same wrapped widgets each time.
  if (addRepaintBoundaries) {
    for (WidgetPtr& child : children_) child = withRepaintBoundary(std::move(child));
  }
}

WidgetPtr SliverChildListDelegate::build(BuildContext&, int index) const {
  // Out-of-range indexes give null, which tells the sliver the list has ended.
  if (index < 0 || index >= int(children_.size())) return nullptr;
  return children_[index];
}

namespace {

// Builds the children of a lazy sliver when its layout asks for them and drops them when it lets
// them go; keeps the built ones in index order.
class SliverMultiBoxAdaptorElement : public RenderObjectElement,
                                     public RenderSliverBoxChildManager {
 public:
  using RenderObjectElement::RenderObjectElement;

  void update(WidgetPtr newWidget) override {
    RenderObjectElement::update(std::move(newWidget));
    // Rebuild the children that exist, in order, with the new delegate.
    RenderBox* previous = nullptr;
    std::map<int, std::unique_ptr<Element>> rebuilt;
    // The map iterates in ascending index order. Each child is inserted after the previous kept
    // child's render box through currentBeforeChild_.
    for (auto& [index, child] : children_) {
      currentBeforeChild_ = previous;
      auto updated = updateChild(std::move(child), delegate().build(*this, index), Slot{index});
      // Only children for which updateChild returns an element are kept.
      if (updated) {
        previous = dynamic_cast<RenderBox*>(updated->findRenderObject());
        rebuilt[index] = std::move(updated);
      }
    }
    children_ = std::move(rebuilt);
    // A new delegate may change the children or their count, so the sliver lays out again.
    renderObject()->markNeedsLayout();
  }
  void visitChildren(const std::function<void(Element&)>& visitor) const override {
    for (const auto& [index, child] : children_) visitor(*child);
  }

  // RenderSliverBoxChildManager
  void createChild(int index, RenderBox* after) override {
    // Called by the render sliver during layout. `after` is the box the new child follows, and an
    // element already stored for the index is reused.
    owner()->buildScope(*this, [&] {
      currentBeforeChild_ = after;
      std::unique_ptr<Element> existing;
      if (auto it = children_.find(index); it != children_.end()) {
        existing = std::move(it->second);
        children_.erase(it);
      }
      auto child = updateChild(std::move(existing), delegate().build(*this, index), Slot{index});
      // When the delegate gives no widget, no element is stored for the index.
      if (child) children_[index] = std::move(child);
    });
  }
  void removeChild(RenderBox* child) override {
    // The index comes from the box's parent data, which insertRenderObjectChild sets.
    int index = RenderSliverMultiBoxAdaptor::indexOf(child);
    owner()->buildScope(*this, [&] {
      auto it = children_.find(index);
      // An index with no element is ignored.
      if (it == children_.end()) return;
      auto element = std::move(it->second);
      children_.erase(it);
      updateChild(std::move(element), nullptr, Slot{index});
    });
  }
  // The count comes from the current delegate, so it follows delegate swaps.
  std::optional<int> childCount() const override { return delegate().childCount(); }

  void insertRenderObjectChild(RenderObject& child, Slot slot) override {
    auto* box = dynamic_cast<RenderBox*>(&child);
    assert(box && "the children of a sliver list are boxes");
    // The box is placed after whichever box the current build step named, then tagged with its
    // slot index for indexOf.
    sliver().insert(box, currentBeforeChild_);
    static_cast<SliverMultiBoxAdaptorParentData*>(box->parentData())->index = slot.index;
  }
  void moveRenderObjectChild(RenderObject&, Slot, Slot) override {}
  void removeRenderObjectChild(RenderObject& child, Slot) override {
    sliver().remove(static_cast<RenderBox*>(&child));
  }

 private:
  const SliverChildDelegate& delegate() const {
    return *static_cast<const SliverMultiBoxAdaptorWidget&>(widget()).delegate();
  }
  RenderSliverMultiBoxAdaptor& sliver() const {
    return static_cast<RenderSliverMultiBoxAdaptor&>(*renderObject());
  }

  // Elements keyed by child index, in ascending order.
  std::map<int, std::unique_ptr<Element>> children_;
  // The box after which the next inserted render child goes; it is set before each updateChild.
  RenderBox* currentBeforeChild_ = nullptr;
};

RenderSliverBoxChildManager* managerOf(BuildContext& context) {
  // Lazy slivers expect the build context they receive to be their own element, which is also the
  // child manager.
  auto* manager = dynamic_cast<RenderSliverBoxChildManager*>(&context);
  assert(manager && "a lazy sliver is made by its own element");
  return manager;
}

}  // namespace

SliverMultiBoxAdaptorWidget::SliverMultiBoxAdaptorWidget(KeyPtr key,
                                                         SliverChildDelegatePtr delegate)
    : RenderObjectWidget(std::move(key)), delegate_(std::move(delegate)) {
  assert(delegate_ && "a lazy sliver needs a delegate");
}

std::unique_ptr<Element> SliverMultiBoxAdaptorWidget::createElement() const {
  return std::make_unique<SliverMultiBoxAdaptorElement>(self());
}

std::unique_ptr<RenderObject> SliverList::createRenderObject(BuildContext& context) const {
  // The render list asks the element for children by index.
  return std::make_unique<RenderSliverList>(managerOf(context));
}

SliverGrid::SliverGrid(Args args)
    : SliverMultiBoxAdaptorWidget(std::move(args.key), std::move(args.delegate)),
      gridDelegate_(args.gridDelegate) {}

std::unique_ptr<RenderObject> SliverGrid::createRenderObject(BuildContext& context) const {
  // The grid uses the same child manager, with the grid delegate handling placement.
  return std::make_unique<RenderSliverGrid>(managerOf(context), gridDelegate_);
}

void SliverGrid::updateRenderObject(BuildContext&, RenderObject& renderObject) const {
  static_cast<RenderSliverGrid&>(renderObject).setGridDelegate(gridDelegate_);
}

// ---------------------------------------------------------------------------------------------
// Scroll views

namespace {

AxisDirection axisDirectionFor(Axis axis, bool reverse) {
  // Vertical maps to down, or up when reversed; horizontal maps to right, or left when reversed.
  if (axis == Axis::vertical) return reverse ? AxisDirection::up : AxisDirection::down;
  return reverse ? AxisDirection::left : AxisDirection::right;
}

WidgetPtr padded(const std::optional<EdgeInsets>& padding, WidgetPtr sliver) {
  // Without padding the sliver is used as is; with padding it is wrapped in SliverPadding.
  if (!padding) return sliver;
  return make<SliverPadding>({.padding = *padding, .sliver = std::move(sliver)});
}

}  // namespace

WidgetPtr CustomScrollView::build(BuildContext&) const {
  AxisDirection direction = axisDirectionFor(args_.scrollDirection, args_.reverse);
  // The lambda below takes copies of these values, so it holds no reference to this widget.
  WidgetList slivers = args_.slivers;
  double cacheExtent = args_.cacheExtent;
  bool shrinkWrap = args_.shrinkWrap;
  return make<Scrollable>({
      .axisDirection = direction,
      .controller = args_.controller,
      .physics = args_.physics,
      .viewportBuilder = [direction, slivers, cacheExtent, shrinkWrap](
                             BuildContext&, ViewportOffset* offset) -> WidgetPtr {
        return make<Viewport>({.axisDirection = direction,
                               .offset = offset,
                               .cacheExtent = cacheExtent,
                               .shrinkWrap = shrinkWrap,
                               .slivers = slivers});
      },
  });
}

WidgetPtr ListView::build(BuildContext&) const {
  SliverChildDelegatePtr delegate;
  // Separated list: items sit at even indexes and separators at odd ones.
  if (args_.itemBuilder && args_.separatorBuilder) {
    auto item = args_.itemBuilder;
    auto separator = args_.separatorBuilder;
    std::optional<int> count;
    // Three items give 5 indexes: item 0, separator 0, item 1, separator 1, item 2. A count of 0
    // gives max(0, -1), which is 0.
    if (args_.itemCount) count = std::max(0, *args_.itemCount * 2 - 1);
    delegate = SliverChildBuilderDelegate::make(
        [item, separator](BuildContext& context, int index) {
          // index / 2 picks the item or separator number: index 3 calls separator(context, 1).
          return index % 2 == 0 ? item(context, index / 2) : separator(context, index / 2);
        },
        count, args_.addRepaintBoundaries);
  } else if (args_.itemBuilder) {
    // With only an item builder, its count is used directly; no count means an unbounded list.
    delegate = SliverChildBuilderDelegate::make(args_.itemBuilder, args_.itemCount,
                                                args_.addRepaintBoundaries);
  } else {
    // Otherwise the fixed children list is used.
    delegate = SliverChildListDelegate::make(args_.children, args_.addRepaintBoundaries);
  }
  return make<CustomScrollView>({
      .scrollDirection = args_.scrollDirection,
      .reverse = args_.reverse,
      .controller = args_.controller,
      .physics = args_.physics,
      .shrinkWrap = args_.shrinkWrap,
      .slivers = {padded(args_.padding, make<SliverList>({.delegate = delegate}))},
  });
}

WidgetPtr GridView::build(BuildContext&) const {
  SliverChildDelegatePtr delegate =
      args_.itemBuilder ? SliverChildBuilderDelegate::make(args_.itemBuilder, args_.itemCount,
                                                           args_.addRepaintBoundaries)
                        : SliverChildListDelegate::make(args_.children, args_.addRepaintBoundaries);
  // The grid passes no reverse flag, so it always runs in the axis's default direction.
  return make<CustomScrollView>({
      .scrollDirection = args_.scrollDirection,
      .controller = args_.controller,
      .physics = args_.physics,
      .shrinkWrap = args_.shrinkWrap,
      .slivers = {padded(args_.padding, make<SliverGrid>({.delegate = delegate,
                                                          .gridDelegate = args_.gridDelegate}))},
  });
}

WidgetPtr SingleChildScrollView::build(BuildContext&) const {
  // The single child becomes the only sliver, wrapped in a box adapter. No shrink-wrap flag is
  // passed.
  return make<CustomScrollView>({
      .scrollDirection = args_.scrollDirection,
      .controller = args_.controller,
      .physics = args_.physics,
      .slivers = {padded(args_.padding, make<SliverToBoxAdapter>({.child = args_.child}))},
  });
}

}  // namespace ui
