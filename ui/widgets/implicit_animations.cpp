/*
 * Three implicitly animated widgets, each driven by a State that owns an AnimationController and a
 * StateTickerProvider refreshed from the context on init and on dependency changes.
 * AnimatedContainer keeps a from and a to snapshot of its Container fields and, on each build,
 * interpolates between them by the curved controller value. AnimatedCrossFade runs one controller
 * forward or in reverse, stacks both children with complementary opacities, and wraps the stack in
 * RenderAnimatedSizeBox, which grows or shrinks from the size it had when the change began.
 * AnimatedSwitcher keeps a list of entries, each with its own controller; a replaced entry
 * reverses and removes itself once dismissed.
 */
#include "ui/widgets/implicit_animations.h"

#include <cassert>
#include <memory>
#include <vector>

#include "ui/animation/animation_controller.h"
#include "ui/foundation/lerp.h"
#include "ui/rendering/painting_context.h"
#include "ui/rendering/proxy_box.h"
#include "ui/widgets/basic.h"
#include "ui/widgets/ticker_provider.h"
#include "ui/widgets/transitions.h"

namespace ui {
namespace {

// Interpolates only when both ends are set; otherwise the result is b at every t, so a value that
// appears or disappears jumps (a = nullopt, b = 100 gives 100 even at t = 0).
template <class T>
std::optional<T> lerpOptional(const std::optional<T>& a, const std::optional<T>& b, double t) {
  if (a && b) return lerp(*a, *b, t);
  return b;
}

// ---------------------------------------------------------------------------------------------
// AnimatedContainer

struct ContainerValues {
  std::optional<Alignment> alignment;
  std::optional<EdgeInsets> padding;
  std::optional<Color> color;
  std::optional<BoxDecoration> decoration;
  std::optional<double> width;
  std::optional<double> height;
  std::optional<EdgeInsets> margin;
  bool operator==(const ContainerValues&) const = default;

  // Only these fields animate; constraints, clipBehavior and child are read straight from the
  // widget in build.
  static ContainerValues of(const AnimatedContainer::Args& a) {
    return {a.alignment, a.padding, a.color, a.decoration, a.width, a.height, a.margin};
  }
  static ContainerValues lerpValues(const ContainerValues& a, const ContainerValues& b, double t) {
    return {lerpOptional(a.alignment, b.alignment, t), lerpOptional(a.padding, b.padding, t),
            lerpOptional(a.color, b.color, t),         lerpOptional(a.decoration, b.decoration, t),
            lerpOptional(a.width, b.width, t),         lerpOptional(a.height, b.height, t),
            lerpOptional(a.margin, b.margin, t)};
  }
};

class AnimatedContainerState : public State<AnimatedContainer> {
 public:
  void initState() override {
    vsync_.update(context());
    controller_ =
        AnimationController::make({.vsync = &vsync_, .duration = widget().args().duration});
    // Starting at value 1, with from_ equal to to_, makes the first build show the configured
    // values without animating.
    controller_->setValue(1);
    from_ = to_ = ContainerValues::of(widget().args());
    // Every tick rebuilds; dispose drops this subscription before disposing the controller.
    listening_ = controller_->addListener([this] { setState(); });
  }
  void didChangeDependencies() override { vsync_.update(context()); }
  void didUpdateWidget(const AnimatedContainer&) override {
    ContainerValues target = ContainerValues::of(widget().args());
    // The duration is updated even when nothing else changed, so the next change uses it.
    controller_->setDuration(widget().args().duration);
    // An equal target does not restart, so rebuilding with the same args leaves a running
    // animation alone.
    if (target == to_) return;
    // Starting from what is shown now keeps an interrupted animation continuous: a width going
    // from 0 to 100 that shows 50 at t = 0.5 then animates from 50 to a new target of 200.
    from_ = current();
    to_ = target;
    // Restarts the controller at 0, where current() equals the new from_.
    controller_->forward(0.0);
  }
  void dispose() override {
    listening_ = {};
    controller_->dispose();
  }
  WidgetPtr build(BuildContext&) override {
    ContainerValues v = current();
    const auto& a = widget().args();
    return make<Container>({.alignment = v.alignment,
                            .padding = v.padding,
                            .color = v.color,
                            .decoration = v.decoration,
                            .width = v.width,
                            .height = v.height,
                            .constraints = a.constraints,
                            .margin = v.margin,
                            .clipBehavior = a.clipBehavior,
                            .child = a.child});
  }

 private:
  ContainerValues current() const {
    // The curve reshapes the controller's linear value before the fields are interpolated.
    double t = widget().args().curve->transform(controller_->value());
    return ContainerValues::lerpValues(from_, to_, t);
  }

  StateTickerProvider vsync_;
  std::shared_ptr<AnimationController> controller_;
  Subscription listening_;
  ContainerValues from_;
  ContainerValues to_;
};

// ---------------------------------------------------------------------------------------------
// AnimatedCrossFade

// Sizes itself between the size it had when the current change started and its child's size,
// by `progress`, clipping the child while it is smaller.
class RenderAnimatedSizeBox : public RenderProxyBox {
 public:
  void setProgress(double progress) {
    // An unchanged progress skips the relayout.
    if (progress == progress_) return;
    progress_ = progress;
    markNeedsLayout();
  }
  // A new change starts from the current size.
  void setGeneration(int generation) {
    if (generation == generation_) return;
    generation_ = generation;
    // The start size is the one from the latest layout; before the first layout there is none, so
    // the box takes the child's size directly.
    startSize_ = hasSize() ? std::optional<Size>(size()) : std::nullopt;
    markNeedsLayout();
  }
  void paint(PaintingContext& context, Offset offset) override {
    if (!child()) return;
    // Clips only while the box is smaller than its child, so a child that is still larger during
    // an animation is cut at the box's edge.
    if (clipped_) {
      context.pushClipRect(offset, Rect::fromOffsetSize({}, size()),
                           [this](PaintingContext& c, Offset o) { c.paintChild(child(), o); });
    } else {
      context.paintChild(child(), offset);
    }
  }

 protected:
  void performLayout() override {
    if (!child()) {
      setSize(constraints().smallest());
      return;
    }
    // parentUsesSize is true because this box's size follows the child's.
    child()->layout(constraints(), true);
    Size target = child()->size();
    Size shown = target;
    // For example, a start of 100x40, a child of 200x80 and progress 0.25 give 125x50; at progress
    // 1, or with no start size, the child's size is used.
    if (startSize_ && progress_ < 1) shown = lerp(*startSize_, target, progress_);
    setSize(constraints().constrain(shown));
    // Compared after constraining, so constraints tighter than the child also turn clipping on.
    clipped_ = size().width < target.width || size().height < target.height;
  }

 private:
  double progress_ = 1;
  int generation_ = 0;
  std::optional<Size> startSize_;
  bool clipped_ = false;
};

class AnimatedSizeBox : public SingleChildRenderObjectWidget {
 public:
  struct Args {
    KeyPtr key = {};
    double progress = 1;
    int generation = 0;
    WidgetPtr child = {};
  };
  explicit AnimatedSizeBox(Args args)
      : SingleChildRenderObjectWidget(args.key, args.child),
        progress_(args.progress),
        generation_(args.generation) {}
  std::unique_ptr<RenderObject> createRenderObject(BuildContext& context) const override {
    auto render = std::make_unique<RenderAnimatedSizeBox>();
    // Reusing updateRenderObject gives a new render object the same generation and progress as
    // later updates would.
    updateRenderObject(context, *render);
    return render;
  }
  void updateRenderObject(BuildContext&, RenderObject& renderObject) const override {
    auto& box = static_cast<RenderAnimatedSizeBox&>(renderObject);
    box.setGeneration(generation_);
    box.setProgress(progress_);
  }

 private:
  double progress_;
  int generation_;
};

class AnimatedCrossFadeState : public State<AnimatedCrossFade> {
 public:
  void initState() override {
    vsync_.update(context());
    const auto& a = widget().args();
    controller_ = AnimationController::make(
        {.vsync = &vsync_, .duration = a.duration, .reverseDuration = a.reverseDuration});
    // A value of 1 means the second child is fully shown.
    if (a.crossFadeState == CrossFadeState::showSecond) controller_->setValue(1);
    listening_ = controller_->addListener([this] { setState(); });
  }
  void didChangeDependencies() override { vsync_.update(context()); }
  void didUpdateWidget(const AnimatedCrossFade& old) override {
    const auto& a = widget().args();
    controller_->setDuration(a.duration);
    controller_->setReverseDuration(a.reverseDuration);
    // When the shown child has not changed, only the durations are updated and any running fade
    // continues.
    if (old.args().crossFadeState == a.crossFadeState) return;
    // A new generation makes the size box start from its current size.
    ++generation_;
    if (a.crossFadeState == CrossFadeState::showSecond) {
      // Forward goes toward the second child, reverse back toward the first.
      controller_->forward();
    } else {
      controller_->reverse();
    }
  }
  void dispose() override {
    listening_ = {};
    controller_->dispose();
  }
  WidgetPtr build(BuildContext&) override {
    const auto& a = widget().args();
    double t = controller_->value();
    bool showingSecond = a.crossFadeState == CrossFadeState::showSecond;
    // With linear curves at t = 0.5, both opacities are 0.5; at t = 0 only the first child is
    // visible.
    double firstOpacity = 1 - a.firstCurve->transform(t);
    double secondOpacity = a.secondCurve->transform(t);
    // The child being shown sizes the box; the other is laid over it, top-aligned.
    auto layer = [](const char* key, bool front, double opacity, const WidgetPtr& child) {
      // Only the front child takes pointer input. The back child is a Positioned pinned to left,
      // top and right, so it follows the Stack's width and does not affect its size.
      WidgetPtr faded = make<IgnorePointer>({
          .ignoring = !front,
          .child = make<Opacity>({.opacity = opacity, .child = child}),
      });
      if (front) return WidgetPtr(std::make_shared<const KeyedSubtreeProxy>(key, faded));
      return WidgetPtr(make<Positioned>(
          {.key = valueKey(key), .left = 0, .top = 0, .right = 0, .child = faded}));
    };
    WidgetList children;
    // The back child comes first in the list, so it paints beneath the front one.
    if (showingSecond) {
      children = {layer("first", false, firstOpacity, a.firstChild),
                  layer("second", true, secondOpacity, a.secondChild)};
    } else {
      children = {layer("second", false, secondOpacity, a.secondChild),
                  layer("first", true, firstOpacity, a.firstChild)};
    }
    // Progress is measured toward the child being shown: while reversing to the first child at t =
    // 0.75, the size curve is given 0.25.
    double sizeProgress = a.sizeCurve->transform(showingSecond ? t : 1 - t);
    return make<AnimatedSizeBox>({
        .progress = sizeProgress,
        .generation = generation_,
        .child = make<Stack>(
            {.alignment = a.alignment, .clipBehavior = Clip::none, .children = children}),
    });
  }

 private:
  StateTickerProvider vsync_;
  std::shared_ptr<AnimationController> controller_;
  Subscription listening_;
  int generation_ = 0;

 public:
  // A wrapper that only carries a key, so the front child is matched to its element.
  class KeyedSubtreeProxy : public StatelessWidget {
   public:
    KeyedSubtreeProxy(const char* key, WidgetPtr child)
        : StatelessWidget(valueKey(key)), child_(std::move(child)) {}
    // Builds nothing of its own: returns the child as given.
    WidgetPtr build(BuildContext&) const override { return child_; }

   private:
    WidgetPtr child_;
  };
};

// ---------------------------------------------------------------------------------------------
// AnimatedSwitcher

class AnimatedSwitcherState : public State<AnimatedSwitcher> {
 public:
  void initState() override {
    vsync_.update(context());
    // The first child appears at full value with no transition; a null child leaves the list
    // empty.
    if (widget().args().child) addEntry(widget().args().child, /*animate=*/false);
  }
  void didChangeDependencies() override { vsync_.update(context()); }
  void didUpdateWidget(const AnimatedSwitcher&) override {
    const WidgetPtr& child = widget().args().child;
    // Every entry before the last is leaving; only the last one can be current.
    Entry* current = entries_.empty() ? nullptr : entries_.back().get();
    // A child that can update the current one (same type and key) replaces it in place, with no
    // transition.
    bool sameChild = current && !current->leaving && child && current->child &&
                     Widget::canUpdate(*current->child, *child);
    if (sameChild) {
      current->child = child;
      return;
    }
    // The old child reverses out and stays in entries_ until its controller reports dismissed.
    if (current && !current->leaving) {
      current->leaving = true;
      current->controller->reverse();
    }
    // The new entry is appended last, so it paints above the ones leaving.
    if (child) addEntry(child, /*animate=*/true);
  }
  void dispose() override {
    // Each listener is released before its controller is disposed, so no status callback can reach
    // removeEntry during teardown.
    for (auto& entry : entries_) {
      entry->statusSubscription = {};
      entry->controller->dispose();
    }
    entries_.clear();
  }
  WidgetPtr build(BuildContext&) override {
    WidgetList children;
    for (auto& entry : entries_) {
      WidgetPtr transition = widget().args().transitionBuilder
                                 ? widget().args().transitionBuilder(entry->child, entry->animation)
                                 : WidgetPtr(make<FadeTransition>(
                                       {.opacity = entry->animation, .child = entry->child}));
      // A key made from the entry's address keeps each transition matched to its element as other
      // entries are removed.
      children.push_back(make<IgnorePointer>(
          {.key = ObjectKey::make(entry.get()), .ignoring = entry->leaving, .child = transition}));
    }
    return make<Stack>({.alignment = Alignment::center(), .children = children});
  }

 private:
  struct Entry {
    WidgetPtr child;
    std::shared_ptr<AnimationController> controller;
    AnimationPtr<double> animation;
    Subscription statusSubscription;
    bool leaving = false;
  };

  void addEntry(const WidgetPtr& child, bool animate) {
    const auto& a = widget().args();
    auto entry = std::make_unique<Entry>();
    entry->child = child;
    entry->controller = AnimationController::make(
        {.vsync = &vsync_, .duration = a.duration, .reverseDuration = a.reverseDuration});
    // switchInCurve shapes the forward run and switchOutCurve the reverse.
    entry->animation = CurvedAnimation::make(
        {.parent = entry->controller, .curve = a.switchInCurve, .reverseCurve = a.switchOutCurve});
    // The Entry stays at the same address while entries_ grows, because the vector moves only the
    // unique_ptr.
    Entry* raw = entry.get();
    entry->statusSubscription =
        entry->controller->addStatusListener([this, raw](AnimationStatus s) {
          // Checking leaving keeps an entry that has not been replaced from being removed when its
          // controller reports dismissed.
          if (s == AnimationStatus::dismissed && raw->leaving) removeEntry(raw);
        });
    if (animate) {
      entry->controller->forward();
    } else {
      entry->controller->setValue(1);
    }
    entries_.push_back(std::move(entry));
  }
  void removeEntry(Entry* entry) {
    setState([&] {
      for (auto it = entries_.begin(); it != entries_.end(); ++it) {
        if (it->get() != entry) continue;
        // Released after this callback returns: it runs inside the entry's controller.
        std::shared_ptr<AnimationController> keep = (*it)->controller;
        keep->dispose();
        // erase invalidates the iterator, so the loop stops at once.
        entries_.erase(it);
        break;
      }
    });
  }

  StateTickerProvider vsync_;
  std::vector<std::unique_ptr<Entry>> entries_;
};

}  // namespace

AnimatedContainer::AnimatedContainer(Args args)
    : StatefulWidget(args.key), args_(std::move(args)) {}
std::unique_ptr<StateBase> AnimatedContainer::createState() const {
  return std::make_unique<AnimatedContainerState>();
}

AnimatedCrossFade::AnimatedCrossFade(Args args) : StatefulWidget(args.key), args_(std::move(args)) {
  // Both children are required because build wraps each of them unconditionally.
  assert(args_.firstChild && args_.secondChild && "a cross-fade needs both children");
}
std::unique_ptr<StateBase> AnimatedCrossFade::createState() const {
  return std::make_unique<AnimatedCrossFadeState>();
}

AnimatedSwitcher::AnimatedSwitcher(Args args) : StatefulWidget(args.key), args_(std::move(args)) {}
std::unique_ptr<StateBase> AnimatedSwitcher::createState() const {
  return std::make_unique<AnimatedSwitcherState>();
}

}  // namespace ui
