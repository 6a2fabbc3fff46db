/*
 * Implements the element tree, where long-lived elements hold immutable widgets. Mounting copies
 * depth, BuildOwner and the shared map of inherited elements from the parent. markNeedsBuild
 * queues an element on its BuildOwner, and buildScope rebuilds the queue shallowest first.
 * ComponentElement::performRebuild calls build and reconciles the result through updateChild,
 * while updateChildren reuses old elements by type and key. Removed elements are deactivated and
 * parked on the owner until finalizeTree unmounts them. Failures in build, initState,
 * didUpdateWidget and dispose go to BuildOwner::reportError, and a failed build is replaced by an
 * ErrorWidget.
 */
#include "ui/widgets/framework.h"

#include <cxxabi.h>

#include <algorithm>

#include "ui/widgets/error_widget.h"

namespace ui {

// ---------------------------------------------------------------------------------------------
// Widget

std::string Widget::typeName() const {
  // __cxa_demangle allocates with malloc, hence std::free as the deleter. If demangling fails
  // (status non-zero), the mangled name is used as it is.
  const char* mangled = typeid(*this).name();
  int status = 0;
  std::unique_ptr<char, void (*)(void*)> demangled(
      abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
  std::string name = status == 0 && demangled ? demangled.get() : mangled;
  // Drop namespaces ("ui::Padding" reads as "Padding"), keeping template arguments whole.
  auto angle = name.find('<');
  // rfind only looks at "::" before the first '<'. So "ui::Foo<ui::Bar>" becomes "Foo<ui::Bar>"
  // and not "Bar>".
  auto colon = name.rfind("::", angle == std::string::npos ? std::string::npos : angle);
  return colon == std::string::npos ? name : name.substr(colon + 2);
}

// An element can take a new widget only if the new widget has the same dynamic type and an equal
// key.
bool Widget::canUpdate(const Widget& oldWidget, const Widget& newWidget) {
  return typeid(oldWidget) == typeid(newWidget) && keysEqual(oldWidget.key(), newWidget.key());
}

std::string ErrorDetails::message() const {
  if (!exception) return "no exception";
  // The exception is rethrown only to read what(); anything not derived from std::exception
  // reports "unknown exception".
  try {
    std::rethrow_exception(exception);
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "unknown exception";
  }
}

// ---------------------------------------------------------------------------------------------
// BuildContext helpers

const Widget& BuildContext::inheritedWidgetOf(const InheritedElement& e) { return e.widget(); }
const Widget& BuildContext::widgetOf(const Element& e) { return e.widget(); }
// Only stateful elements own a State; every other element gives nullptr.
StateBase* BuildContext::stateOf(const Element& e) {
  auto* stateful = dynamic_cast<const StatefulElement*>(&e);
  return stateful ? &stateful->state() : nullptr;
}

// ---------------------------------------------------------------------------------------------
// Element

Element::Element(WidgetPtr widget) : widget_(std::move(widget)) {
  assert(widget_ && "an element needs a widget");
}

Element::~Element() = default;

// By default an element has no children, which is the base case for every recursive walk here.
void Element::visitChildren(const std::function<void(Element&)>&) const {}

// The walk starts at the parent, not at this element, and stops as soon as the visitor returns
// false.
void Element::visitAncestors(const std::function<bool(const Element&)>& visitor) const {
  for (const Element* e = parent_; e != nullptr; e = e->parent_) {
    if (!visitor(*e)) return;
  }
}

// The search is depth-first: this element's own render object wins, otherwise the first child
// subtree that has one.
RenderObject* Element::findRenderObject() const {
  if (RenderObject* own = renderObjectOf(*this)) return own;
  RenderObject* found = nullptr;
  visitChildren([&found](Element& child) {
    if (found == nullptr) found = child.findRenderObject();
  });
  return found;
}

void Element::mount(Element* parent, Slot slot) {
  assert(lifecycle_ == Lifecycle::initial && "an element is mounted once");
  parent_ = parent;
  slot_ = slot;
  lifecycle_ = Lifecycle::active;
  // A child shares its parent's inherited map through the same shared pointer, without copying it.
  // The root starts at depth 1 and keeps whatever owner_ it already had.
  if (parent != nullptr) {
    depth_ = parent->depth_ + 1;
    owner_ = parent->owner_;
    inherited_ = parent->inherited_;
  } else {
    depth_ = 1;
  }
  // Only a root without a map reaches this, so every mounted element has a map to look up, even if
  // it is empty.
  if (!inherited_) {
    inherited_ = std::make_shared<const std::unordered_map<std::type_index, InheritedElement*>>();
  }
}

void Element::update(WidgetPtr newWidget) {
  assert(newWidget && Widget::canUpdate(*widget_, *newWidget));
  widget_ = std::move(newWidget);
}

// Dependencies are dropped so that InheritedElement::updated no longer notifies an element that is
// out of the tree.
void Element::deactivate() {
  for (InheritedElement* dependency : dependencies_) dependency->removeDependent(*this);
  dependencies_.clear();
  lifecycle_ = Lifecycle::inactive;
}

void Element::activate() {
  lifecycle_ = Lifecycle::active;
  if (parent_ != nullptr) inherited_ = parent_->inherited_;
  // Dependencies may differ in the new place.
  if (dirty_) {
    // markNeedsBuild returns early for an element that is already dirty, so one that was dirty
    // when deactivated is queued again directly. didChangeDependencies below marks every other
    // element for rebuild.
    if (owner_ != nullptr) owner_->scheduleBuildFor(*this);
  }
  didChangeDependencies();
}

// Clearing dependencies and the dirty-list entry means neither an InheritedElement nor buildScope
// touches this element once it is defunct.
void Element::unmount() {
  assert(lifecycle_ != Lifecycle::defunct);
  for (InheritedElement* dependency : dependencies_) dependency->removeDependent(*this);
  dependencies_.clear();
  if (owner_ != nullptr && inDirtyList_) owner_->removeDirty(*this);
  lifecycle_ = Lifecycle::defunct;
}

void Element::didChangeDependencies() { markNeedsBuild(); }

// Inactive and defunct elements are ignored, and the dirty_ check queues an element only once
// until it is rebuilt.
void Element::markNeedsBuild() {
  if (lifecycle_ != Lifecycle::active) return;
  if (dirty_) return;
  dirty_ = true;
  if (owner_ != nullptr) owner_->scheduleBuildFor(*this);
}

void Element::rebuild() {
  if (lifecycle_ != Lifecycle::active || !dirty_) return;
  performRebuild();
}

// The map is keyed by the inherited widget's exact dynamic type, and updateInheritance overwrites
// entries, so the nearest ancestor of that type wins.
InheritedElement* Element::inheritedElementFor(std::type_index type) const {
  if (!inherited_) return nullptr;
  auto it = inherited_->find(type);
  return it == inherited_->end() ? nullptr : it->second;
}

// Registering both ways lets the ancestor notify this element, and lets deactivate and unmount
// unregister it again.
const Widget& Element::dependOnInheritedElement(InheritedElement& ancestor) {
  dependencies_.insert(&ancestor);
  ancestor.addDependent(*this);
  return ancestor.widget();
}

// For component and inherited elements, mount runs the first build, so the whole subtree exists
// when this returns.
std::unique_ptr<Element> Element::inflateWidget(const WidgetPtr& widget, Slot slot) {
  std::unique_ptr<Element> child = widget->createElement();
  child->mount(this, slot);
  return child;
}

// Render objects are detached and the whole subtree is deactivated before ownership passes to the
// owner's inactive list. finalizeTree unmounts that list later.
void Element::deactivateChild(std::unique_ptr<Element> child) {
  child->parent_ = nullptr;
  child->detachRenderObject();
  child->deactivateRecursively();
  // Without an owner there is no inactive list, so the subtree is unmounted children-first, which
  // is the same order finalizeTree uses.
  if (owner_ != nullptr) {
    owner_->addInactive(std::move(child));
  } else {
    // No owner (a tree torn down outside a build): unmount at once.
    std::function<void(Element&)> unmountAll = [&unmountAll](Element& e) {
      e.visitChildren(unmountAll);
      e.unmount();
    };
    unmountAll(*child);
  }
}

void Element::deactivateRecursively() {
  deactivate();
  visitChildren([](Element& child) { child.deactivateRecursively(); });
}

void Element::updateSlotForChild(Element& child, Slot newSlot) { child.updateSlot(newSlot); }

void Element::attachRenderObject(Slot newSlot) {
  slot_ = newSlot;
  visitChildren([newSlot](Element& child) { child.attachRenderObject(newSlot); });
}

void Element::detachRenderObject() {
  visitChildren([](Element& child) { child.detachRenderObject(); });
}

// The cases, in order: a null widget removes the child; the identical widget pointer keeps it and
// only moves its slot; a widget that passes canUpdate updates the element in place; anything else
// replaces the old element with a freshly inflated one. A null child with a widget simply
// inflates.
std::unique_ptr<Element> Element::updateChild(std::unique_ptr<Element> child,
                                              const WidgetPtr& newWidget, Slot newSlot) {
  if (newWidget == nullptr) {
    if (child) deactivateChild(std::move(child));
    return nullptr;
  }
  if (child) {
    // Comparing pointers and not contents means an unchanged widget object skips update and
    // rebuild completely.
    if (child->widget_ == newWidget) {
      // The same widget object: nothing below can have changed.
      if (!(child->slot_ == newSlot)) updateSlotForChild(*child, newSlot);
      return child;
    }
    if (Widget::canUpdate(*child->widget_, *newWidget)) {
      if (!(child->slot_ == newSlot)) updateSlotForChild(*child, newSlot);
      child->update(newWidget);
      return child;
    }
    // Mismatched type or key means the old element cannot be reused, so its subtree is deactivated
    // before the new one inflates.
    deactivateChild(std::move(child));
  }
  return inflateWidget(newWidget, newSlot);
}

// Reconciles children in an order that keeps each slot's previous sibling correct. For example,
// old keyed [a,b,c] and new [a,c]: the prefix updates a, and the suffix matches c. b goes to
// keyedOld, nothing in the new middle claims it, so step 5 deactivates it. Step 6 then updates c
// with slot index 1 and previous a.
std::vector<std::unique_ptr<Element>> Element::updateChildren(
    std::vector<std::unique_ptr<Element>> oldChildren, const WidgetList& newWidgets) {
  // An empty list gives a bottom of -1, so every loop below is skipped for it.
  std::vector<std::unique_ptr<Element>> newChildren(newWidgets.size());
  int newTop = 0;
  int oldTop = 0;
  int newBottom = int(newWidgets.size()) - 1;
  int oldBottom = int(oldChildren.size()) - 1;
  Element* previous = nullptr;
  // A slot records the index and the element placed just before it, so children must be updated in
  // new-list order. That is why the suffix waits until the middle has set previous.
  auto slotFor = [&previous](int index) { return Slot{index, previous}; };

  // 1. Update the common prefix in order.
  while (oldTop <= oldBottom && newTop <= newBottom) {
    // Because canUpdate also compares keys, unkeyed children of the same types are consumed
    // entirely by this prefix.
    Element& old = *oldChildren[oldTop];
    if (!Widget::canUpdate(old.widget(), *newWidgets[newTop])) break;
    newChildren[newTop] =
        updateChild(std::move(oldChildren[oldTop]), newWidgets[newTop], slotFor(newTop));
    previous = newChildren[newTop].get();
    ++newTop;
    ++oldTop;
  }

  // 2. Find the common suffix; it is updated last, once the middle has settled.
  while (oldTop <= oldBottom && newTop <= newBottom) {
    // This only counts matching tail pairs; their elements stay in oldChildren until step 6.
    if (!Widget::canUpdate(oldChildren[oldBottom]->widget(), *newWidgets[newBottom])) break;
    --oldBottom;
    --newBottom;
  }

  // 3. In the middle, keyed old children can be taken by key; unkeyed ones go.
  std::vector<std::unique_ptr<Element>*> keyedOld;
  // keyedOld holds pointers into oldChildren. Moving an entry out leaves it null, which is how
  // steps 4 and 5 see that it was taken.
  for (int i = oldTop; i <= oldBottom; ++i) {
    if (oldChildren[i]->widget().key()) {
      keyedOld.push_back(&oldChildren[i]);
    } else {
      deactivateChild(std::move(oldChildren[i]));
    }
  }

  // 4. Update the middle, each new widget from the old child with its key if it fits.
  for (int i = newTop; i <= newBottom; ++i) {
    // An unkeyed widget in the middle, or a keyed one with no fitting old element, gets a null
    // match and is inflated fresh.
    const WidgetPtr& widget = newWidgets[i];
    std::unique_ptr<Element> match;
    if (widget->key()) {
      // The search is a linear scan. The null check stops one old element from being claimed twice
      // when new keys repeat.
      for (auto* candidate : keyedOld) {
        if (*candidate && keysEqual((*candidate)->widget().key(), widget->key()) &&
            Widget::canUpdate((*candidate)->widget(), *widget)) {
          match = std::move(*candidate);
          break;
        }
      }
    }
    newChildren[i] = updateChild(std::move(match), widget, slotFor(i));
    previous = newChildren[i].get();
  }

  // 5. Old keyed children nobody took go.
  for (auto* candidate : keyedOld) {
    // Keyed children left unclaimed are deactivated only after the middle is done, so a key that
    // moved within the middle can still be reused.
    if (*candidate) deactivateChild(std::move(*candidate));
  }

  // 6. Update the suffix with its new slots.
  int oldIndex = oldBottom + 1;
  // The suffix lengths are equal, so oldIndex pairs each remaining old element with the same
  // relative new position.
  for (int i = newBottom + 1; i < int(newWidgets.size()); ++i, ++oldIndex) {
    newChildren[i] = updateChild(std::move(oldChildren[oldIndex]), newWidgets[i], slotFor(i));
    previous = newChildren[i].get();
  }
  return newChildren;
}

// ---------------------------------------------------------------------------------------------
// BuildOwner

BuildOwner::BuildOwner() = default;

// Destroying the owner unmounts whatever is still parked as inactive.
BuildOwner::~BuildOwner() { finalizeTree(); }

// Without an error handler the exception is rethrown, so it escapes the catch block that reported
// it and also bypasses the ErrorWidget fallback.
void BuildOwner::reportError(const ErrorDetails& details) const {
  if (errorHandler_) {
    errorHandler_(details);
  } else {
    std::rethrow_exception(details.exception);
  }
}

// An element already queued only requests a re-sort, since its depth or dirtiness may have
// changed.
void BuildOwner::scheduleBuildFor(Element& element) {
  if (element.inDirtyList_) {
    dirtyNeedsSort_ = true;
    return;
  }
  // onBuildScheduled_ fires once per batch. Inside buildScope it is not needed, because the
  // running loop picks up new entries.
  if (!scheduled_ && !building_) {
    scheduled_ = true;
    if (onBuildScheduled_) onBuildScheduled_();
  }
  dirty_.push_back(&element);
  element.inDirtyList_ = true;
  dirtyNeedsSort_ = true;
}

void BuildOwner::removeDirty(Element& element) {
  auto it = std::find(dirty_.begin(), dirty_.end(), &element);
  // The entry is nulled and not erased, so buildScope's index into dirty_ stays valid while it
  // iterates.
  if (it != dirty_.end()) *it = nullptr;
  element.inDirtyList_ = false;
}

// The callback runs first and may mark elements dirty before the queue is sorted.
void BuildOwner::buildScope(Element&, const std::function<void()>& callback) {
  assert(!building_ && "buildScope does not nest");
  building_ = true;
  if (callback) callback();
  // Nulls sort first, then shallower depth, then dirty before clean at equal depth. Parents
  // therefore rebuild before their descendants, so dirty entries [depth 3, depth 1, depth 2] run
  // 1, 2, 3. A child that its parent already rebuilt is clean when its turn comes, and rebuild
  // skips it.
  auto byDepth = [](Element* a, Element* b) {
    if (a == nullptr || b == nullptr) return b != nullptr;
    if (a->depth_ != b->depth_) return a->depth_ < b->depth_;
    return a->dirty_ && !b->dirty_;
  };
  std::sort(dirty_.begin(), dirty_.end(), byDepth);
  dirtyNeedsSort_ = false;
  std::size_t index = 0;
  while (index < dirty_.size()) {
    Element* element = dirty_[index];
    if (element != nullptr) element->rebuild();
    ++index;
    if (dirtyNeedsSort_) {
      // Elements turned dirty during the build: sort again and go on from the first one still
      // dirty (rebuilt elements are clean, forgotten ones null).
      std::sort(dirty_.begin(), dirty_.end(), byDepth);
      dirtyNeedsSort_ = false;
      index = 0;
      while (index < dirty_.size() && (dirty_[index] == nullptr || !dirty_[index]->dirty_)) {
        ++index;
      }
    }
  }
  // Remaining entries are released from the queue so that a later markNeedsBuild can enqueue them
  // again, and scheduling is re-armed.
  for (Element* element : dirty_) {
    if (element != nullptr) element->inDirtyList_ = false;
  }
  dirty_.clear();
  scheduled_ = false;
  building_ = false;
}

void BuildOwner::addInactive(std::unique_ptr<Element> element) {
  inactive_.push_back(std::move(element));
}

// Unmounting can park further elements, so the loop repeats until the inactive list stays empty.
void BuildOwner::finalizeTree() {
  while (!inactive_.empty()) {
    // Moving the list out first means additions made while unmounting land in a fresh inactive_,
    // which the outer loop handles next round.
    auto elements = std::move(inactive_);
    inactive_.clear();
    for (auto& element : elements) {
      // Children are unmounted before their parents.
      std::function<void(Element&)> unmountAll = [&unmountAll](Element& e) {
        e.visitChildren(unmountAll);
        e.unmount();
      };
      unmountAll(*element);
    }
  }
}

// ---------------------------------------------------------------------------------------------
// ComponentElement

void ComponentElement::mount(Element* parent, Slot slot) {
  // Mounting builds at once, so the child subtree exists as soon as this element is mounted.
  Element::mount(parent, slot);
  firstBuild();
}

void ComponentElement::unmount() {
  Element::unmount();
  // Children were unmounted first (finalizeTree visits children before parents); release them.
}

void ComponentElement::visitChildren(const std::function<void(Element&)>& visitor) const {
  if (child_) visitor(*child_);
}

// A build that throws, or that returns null, is reported and replaced by an ErrorWidget carrying
// the failure's message. Reconciliation therefore always has a widget to work with.
void ComponentElement::performRebuild() {
  WidgetPtr built;
  try {
    built = build();
    if (!built) throw std::logic_error("build returned no widget");
  } catch (...) {
    ErrorDetails details{std::current_exception(), "widgets library",
                         "building " + widget().typeName()};
    if (owner() != nullptr) owner()->reportError(details);
    built = ErrorWidget::withDetails(details);
  }
  Element::performRebuild();
  try {
    child_ = updateChild(std::move(child_), built, slot());
  } catch (...) {
    // A child's own first build failed in a way its element could not contain (a mount error):
    // show the error here instead.
    ErrorDetails details{std::current_exception(), "widgets library",
                         "building " + widget().typeName()};
    if (owner() != nullptr) owner()->reportError(details);
    child_ = updateChild(nullptr, ErrorWidget::withDetails(details), slot());
  }
}

// A component has no render object of its own, so its child takes the same slot in the parent.
void ComponentElement::updateSlot(Slot newSlot) {
  Element::updateSlot(newSlot);
  if (child_) updateSlotForChild(*child_, newSlot);
}

// ---------------------------------------------------------------------------------------------
// Stateless

std::unique_ptr<Element> StatelessWidget::createElement() const {
  return std::make_unique<StatelessElement>(self());
}

// A stateless element is rebuilt straight away with its new widget, and does not wait for
// buildScope.
void StatelessElement::update(WidgetPtr newWidget) {
  ComponentElement::update(std::move(newWidget));
  rebuildNow();
}

WidgetPtr StatelessElement::build() {
  return static_cast<const StatelessWidget&>(widget()).build(*this);
}

// ---------------------------------------------------------------------------------------------
// Stateful

std::unique_ptr<Element> StatefulWidget::createElement() const {
  return std::make_unique<StatefulElement>(self());
}

// Calls after unmount are ignored, because unmount clears element_. The check is repeated after
// fn, since fn runs caller code.
void StateBase::setState(const std::function<void()>& fn) {
  if (element_ == nullptr) return;
  if (fn) fn();
  if (element_ != nullptr) element_->markNeedsBuild();
}

// The state is created together with the element and knows its widget before mount. It gets
// element_ and context_ only in firstBuild.
StatefulElement::StatefulElement(WidgetPtr widget) : ComponentElement(std::move(widget)) {
  state_ = static_cast<const StatefulWidget&>(this->widget()).createState();
  assert(state_ && "createState returned nothing");
  state_->widget_ = widgetPtr();
}

StatefulElement::~StatefulElement() = default;

void StatefulElement::firstBuild() {
  // These are set before initState so that initState and didChangeDependencies can use the
  // context.
  state_->element_ = this;
  state_->context_ = this;
  // A failure here is reported, and the first build still goes ahead.
  try {
    state_->initState();
    state_->didChangeDependencies();
  } catch (...) {
    ErrorDetails details{std::current_exception(), "widgets library",
                         "initialising the state of " + widget().typeName()};
    if (owner() != nullptr) owner()->reportError(details);
  }
  ComponentElement::firstBuild();
}

// StatefulElement::didChangeDependencies only sets a flag, so the state's hook runs once, just
// before the next build.
void StatefulElement::performRebuild() {
  if (didChangeDependencies_) {
    didChangeDependencies_ = false;
    state_->didChangeDependencies();
  }
  ComponentElement::performRebuild();
}

WidgetPtr StatefulElement::build() { return state_->build(*this); }

// The old widget is kept so didUpdateWidgetUntyped can compare against it. state_->widget_ already
// points at the new one when that hook runs.
void StatefulElement::update(WidgetPtr newWidget) {
  WidgetPtr oldWidget = widgetPtr();
  ComponentElement::update(std::move(newWidget));
  state_->widget_ = widgetPtr();
  try {
    state_->didUpdateWidgetUntyped(*oldWidget);
  } catch (...) {
    ErrorDetails details{std::current_exception(), "widgets library",
                         "updating the state of " + widget().typeName()};
    if (owner() != nullptr) owner()->reportError(details);
  }
  rebuildNow();
}

// The state is told first, while the element still holds its dependencies and parent.
void StatefulElement::deactivate() {
  state_->deactivate();
  ComponentElement::deactivate();
}

void StatefulElement::activate() {
  ComponentElement::activate();
  state_->activate();
  // A reactivated stateful element always rebuilds, even if its dependencies look unchanged.
  markNeedsBuild();
}

// dispose runs after the element's own unmount. Clearing element_ afterwards makes any later
// setState a no-op.
void StatefulElement::unmount() {
  ComponentElement::unmount();
  try {
    state_->dispose();
  } catch (...) {
    ErrorDetails details{std::current_exception(), "widgets library",
                         "disposing the state of " + widget().typeName()};
    if (owner() != nullptr) owner()->reportError(details);
  }
  state_->element_ = nullptr;
  state_->context_ = nullptr;
}

// Element::didChangeDependencies schedules the rebuild, and the flag makes performRebuild call the
// state's hook first.
void StatefulElement::didChangeDependencies() {
  Element::didChangeDependencies();
  didChangeDependencies_ = true;
}

// ---------------------------------------------------------------------------------------------
// Proxy and inherited

void ProxyElement::update(WidgetPtr newWidget) {
  // updated receives the old widget before the rebuild, so an InheritedElement notifies
  // dependents, who are then rebuilt in the same pass.
  WidgetPtr oldWidget = widgetPtr();
  ComponentElement::update(std::move(newWidget));
  updated(static_cast<const ProxyWidget&>(*oldWidget));
  rebuildNow();
}

WidgetPtr ProxyElement::build() { return static_cast<const ProxyWidget&>(widget()).child(); }

std::unique_ptr<Element> InheritedWidget::createElement() const {
  return std::make_unique<InheritedElement>(self());
}

// The parent's map is copied before adding to it, so the parent and siblings keep their own view.
// The entry is keyed by this widget's dynamic type and shadows any ancestor of that type: a parent
// map {Theme→T1} becomes {Theme→this} for this subtree.
void InheritedElement::updateInheritance() {
  auto map = std::make_shared<std::unordered_map<std::type_index, InheritedElement*>>();
  if (parent() != nullptr && parent()->inherited_) *map = *parent()->inherited_;
  const Widget& shown = widget();
  (*map)[std::type_index(typeid(shown))] = this;
  inherited_ = std::move(map);
}

void InheritedElement::mount(Element* parent, Slot slot) {
  Element::mount(parent, slot);
  // Inheritance is set before the first build, so children mounted by that build already find this
  // element.
  updateInheritance();
  firstBuild();
}

void InheritedElement::activate() {
  ProxyElement::activate();
  // Element::activate took the new parent's map, so this element adds itself to it again.
  updateInheritance();
}

void InheritedElement::updated(const ProxyWidget& oldWidget) {
  const auto& current = static_cast<const InheritedWidget&>(widget());
  // When updateShouldNotify is false, dependents keep their current build.
  if (!current.updateShouldNotify(static_cast<const InheritedWidget&>(oldWidget))) return;
  // Copy: a dependent's didChangeDependencies must not change the set while we walk it.
  std::vector<Element*> dependents(dependents_.begin(), dependents_.end());
  for (Element* dependent : dependents) dependent->didChangeDependencies();
}

// ---------------------------------------------------------------------------------------------
// Builders

Builder::Builder(Args args)
    : StatelessWidget(std::move(args.key)), builder_(std::move(args.builder)) {
  assert(builder_ && "Builder needs a builder");
}

// The builder function is called on every build with this element as context.
WidgetPtr Builder::build(BuildContext& context) const { return builder_(context); }

namespace {
class StatefulBuilderState : public State<StatefulBuilder> {
 public:
  WidgetPtr build(BuildContext& context) override {
    // The callback passed to the builder wraps setState, so the builder can trigger its own
    // rebuild.
    return widget().builder()(context, [this](const std::function<void()>& fn) { setState(fn); });
  }
};
}  // namespace

StatefulBuilder::StatefulBuilder(Args args)
    : StatefulWidget(std::move(args.key)), builder_(std::move(args.builder)) {
  assert(builder_ && "StatefulBuilder needs a builder");
}

std::unique_ptr<StateBase> StatefulBuilder::createState() const {
  return std::make_unique<StatefulBuilderState>();
}

}  // namespace ui
