/*
 * Connects widgets to a provider container. The state behind ProviderScope creates the container
 * once from the widget's overrides and hands a raw pointer to an UncontrolledProviderScope, which
 * containerOf finds through inherited-widget lookup. Consumer elements each own a WidgetRef and
 * wrap every build in beginBuild and endBuild, so the subscriptions a build makes replace those of
 * the build before. Unmount and destruction both call closeAll, which ends every subscription and
 * turns later change callbacks into no-ops.
 */
#include "providers/widgets/consumer.h"

#include <cassert>

namespace providers {

UncontrolledProviderScope::UncontrolledProviderScope(Args args)
    : ui::InheritedWidget(std::move(args.key), std::move(args.child)), container_(args.container) {
  assert(container_ && "a provider scope needs a container");
}

bool UncontrolledProviderScope::updateShouldNotify(const ui::InheritedWidget& oldWidget) const {
  // Dependents are notified only when the container pointer differs; a rebuilt scope that carries
  // the same container notifies none.
  return static_cast<const UncontrolledProviderScope&>(oldWidget).container_ != container_;
}

namespace {

class ProviderScopeState : public ui::State<ProviderScope> {
 public:
  void initState() override {
    // initState runs once per state, so only the overrides present at the first build are used;
    // overrides on later rebuilds of the scope are not applied.
    container_ = std::make_unique<ProviderContainer>(widget().overrides());
  }
  ui::WidgetPtr build(ui::BuildContext&) override {
    return ui::make<UncontrolledProviderScope>(
        {.container = container_.get(), .child = widget().child()});
  }
  // The container dies here with the scope; the UncontrolledProviderScope below holds only a
  // pointer and owns nothing.
  void dispose() override { container_.reset(); }

 private:
  std::unique_ptr<ProviderContainer> container_;
};

class ConsumerElement : public ui::ComponentElement {
 public:
  explicit ConsumerElement(ui::WidgetPtr widget)
      : ui::ComponentElement(std::move(widget)), ref_(*this) {}
  // Covers elements destroyed without an unmount, so no subscription outlives the element whose
  // pointer its callback holds.
  ~ConsumerElement() override { ref_.closeAll(); }

  void update(ui::WidgetPtr newWidget) override {
    ui::ComponentElement::update(std::move(newWidget));
    // The new widget may build differently, so it is built at once, and its watches replace those
    // of the old build.
    rebuildNow();
  }
  void unmount() override {
    ui::ComponentElement::unmount();
    // After unmount no change may mark this element for a rebuild, so every subscription ends
    // here.
    ref_.closeAll();
  }

 protected:
  ui::WidgetPtr build() override {
    ref_.beginBuild();
    // A guard object, so endBuild still runs and drops the previous build's subscriptions when the
    // build throws.
    struct End {
      WidgetRef& ref;
      ~End() { ref.endBuild(); }
    } end{ref_};
    return static_cast<const ConsumerWidget&>(widget()).build(*this, ref_);
  }

 private:
  WidgetRef ref_;
};

}  // namespace

ProviderScope::ProviderScope(Args args)
    : ui::StatefulWidget(std::move(args.key)),
      overrides_(std::move(args.overrides)),
      child_(std::move(args.child)) {}

std::unique_ptr<ui::StateBase> ProviderScope::createState() const {
  return std::make_unique<ProviderScopeState>();
}

ProviderContainer& containerOf(ui::BuildContext& context) {
  auto* scope = context.getInheritedWidgetOfExactType<UncontrolledProviderScope>();
  assert(scope && "no ProviderScope above this widget");
  return scope->container();
}

void WidgetRef::beginBuild() {
  // Old subscriptions close only after the build has subscribed again, so an auto-disposed
  // provider watched by both builds is kept.
  previous_ = std::move(current_);
  // A moved-from vector is valid but unspecified, so clearing it makes sure the new build starts
  // from none.
  current_.clear();
}

// The new build has subscribed by now, so dropping the old subscriptions cannot dispose a provider
// both builds watch.
void WidgetRef::endBuild() { previous_.clear(); }

void WidgetRef::closeAll() {
  *alive_ = false;
  previous_.clear();
  current_.clear();
}

std::unique_ptr<ui::Element> ConsumerWidget::createElement() const {
  return std::make_unique<ConsumerElement>(self());
}

std::unique_ptr<ui::Element> ConsumerStatefulWidget::createElement() const {
  return std::make_unique<ConsumerStatefulElement>(self());
}

ConsumerStatefulElement::ConsumerStatefulElement(ui::WidgetPtr widget)
    : ui::StatefulElement(std::move(widget)), ref_(*this) {}

ConsumerStatefulElement::~ConsumerStatefulElement() { ref_.closeAll(); }

void ConsumerStatefulElement::unmount() {
  ui::StatefulElement::unmount();
  ref_.closeAll();
}

ui::WidgetPtr ConsumerStatefulElement::build() {
  ref_.beginBuild();
  struct End {
    WidgetRef& ref;
    ~End() { ref.endBuild(); }
  } end{ref_};
  // The State's build runs between beginBuild and endBuild, so watches made through
  // ConsumerState::ref() are tracked like a stateless consumer's.
  return ui::StatefulElement::build();
}

Consumer::Consumer(Args args)
    : ConsumerWidget(std::move(args.key)),
      builder_(std::move(args.builder)),
      child_(std::move(args.child)) {}

ui::WidgetPtr Consumer::build(ui::BuildContext& context, WidgetRef& ref) const {
  // child_ reaches the builder exactly as it was given to the constructor.
  return builder_(context, ref, child_);
}

}  // namespace providers
