/*
 * Connects widgets that own render objects into the element tree. Each RenderObjectElement creates
 * its render object on mount, updates it from each new widget, and links it under the render
 * object of the nearest ancestor RenderObjectElement. Linking goes through insert, move and remove
 * calls on that ancestor element, which the single-child and multi-child elements turn into calls
 * on their own render objects; the base element asserts, because a leaf takes no children. Parent
 * data comes from ParentDataWidgets that sit between a render object and its render parent. It is
 * applied when the child attaches and applied again downward when a ParentDataElement is updated.
 */
#include "ui/widgets/render_object_widget.h"

#include <cassert>

#include "ui/rendering/container_render_object.h"
#include "ui/rendering/render_object_with_child.h"

namespace ui {

RenderObject* BuildContext::renderObjectOf(const Element& e) {
  auto* element = dynamic_cast<const RenderObjectElement*>(&e);
  // Null for any element that is not a RenderObjectElement.
  return element ? element->renderObject() : nullptr;
}

// ---------------------------------------------------------------------------------------------
// RenderObjectElement

RenderObjectElement::~RenderObjectElement() = default;

void RenderObjectElement::mount(Element* parent, Slot slot) {
  Element::mount(parent, slot);
  // Element::mount runs first so that parent() and slot() are set before the render object is
  // created and attached. The subclasses mount their children after this returns, so the
  // children's render objects find this one already in place.
  renderObject_ = static_cast<const RenderObjectWidget&>(widget()).createRenderObject(*this);
  assert(renderObject_ && "createRenderObject returned nothing");
  attachRenderObject(slot);
  Element::performRebuild();  // clean
}

void RenderObjectElement::update(WidgetPtr newWidget) {
  Element::update(std::move(newWidget));
  // Each new widget writes its configuration into the existing render object; the render object is
  // kept, not recreated.
  static_cast<const RenderObjectWidget&>(widget()).updateRenderObject(*this, *renderObject_);
  Element::performRebuild();
}

void RenderObjectElement::performRebuild() {
  static_cast<const RenderObjectWidget&>(widget()).updateRenderObject(*this, *renderObject_);
  Element::performRebuild();
}

void RenderObjectElement::unmount() {
  Element::unmount();
  // Children were unmounted (and their render objects destroyed) first; destroying ours unlinks
  // it from a render parent it may still have.
  renderObject_.reset();
}

RenderObjectElement* RenderObjectElement::findAncestorRenderObjectElement() const {
  for (Element* e = parent(); e != nullptr; e = e->parent()) {
    // Only the nearest RenderObjectElement counts; the non-render elements in between are skipped.
    if (auto* r = dynamic_cast<RenderObjectElement*>(e)) return r;
  }
  return nullptr;
}

void RenderObjectElement::attachRenderObject(Slot newSlot) {
  // The slot is recorded first, so that a later detach removes the child from its parent with the
  // same slot.
  Element::updateSlot(newSlot);
  ancestorRenderObjectElement_ = findAncestorRenderObjectElement();
  if (ancestorRenderObjectElement_ != nullptr) {
    ancestorRenderObjectElement_->insertRenderObjectChild(*renderObject_, newSlot);
  }
  // Parent data is applied after the render object has been inserted under its render parent.
  applyParentData();
}

void RenderObjectElement::detachRenderObject() {
  if (ancestorRenderObjectElement_ != nullptr) {
    // The removal uses the slot stored at attach time or by the last updateSlot.
    ancestorRenderObjectElement_->removeRenderObjectChild(*renderObject_, slot());
    ancestorRenderObjectElement_ = nullptr;
  }
}

void RenderObjectElement::updateSlot(Slot newSlot) {
  // The old slot is read before the base update overwrites it, because the move needs both slots.
  Slot oldSlot = slot();
  Element::updateSlot(newSlot);
  if (ancestorRenderObjectElement_ != nullptr) {
    ancestorRenderObjectElement_->moveRenderObjectChild(*renderObject_, oldSlot, newSlot);
  }
}

void RenderObjectElement::applyParentData() {
  // The walk stops at the ancestor render element, so a ParentDataWidget above that element never
  // reaches this render object. Each one below it applies, nearest first.
  for (Element* e = parent(); e != nullptr && e != ancestorRenderObjectElement_; e = e->parent()) {
    if (auto* data = dynamic_cast<const ParentDataWidget*>(&e->widget())) {
      data->applyParentData(*renderObject_);
    }
  }
}

void RenderObjectElement::insertRenderObjectChild(RenderObject&, Slot) {
  // Leaf elements never host children, so reaching any of these three methods means a child was
  // placed under a leaf.
  assert(false && "this render object takes no children");
}
void RenderObjectElement::moveRenderObjectChild(RenderObject&, Slot, Slot) {
  assert(false && "this render object takes no children");
}
void RenderObjectElement::removeRenderObjectChild(RenderObject&, Slot) {
  assert(false && "this render object takes no children");
}

// ---------------------------------------------------------------------------------------------
// Leaf and single child

std::unique_ptr<Element> LeafRenderObjectWidget::createElement() const {
  return std::make_unique<RenderObjectElement>(self());
}

std::unique_ptr<Element> SingleChildRenderObjectWidget::createElement() const {
  return std::make_unique<SingleChildRenderObjectElement>(self());
}

void SingleChildRenderObjectElement::mount(Element* parent, Slot slot) {
  RenderObjectElement::mount(parent, slot);
  // The single child always uses Slot{}. Its slot never changes, which is why
  // moveRenderObjectChild does nothing.
  child_ = updateChild(nullptr, static_cast<const SingleChildRenderObjectWidget&>(widget()).child(),
                       Slot{});
}

void SingleChildRenderObjectElement::update(WidgetPtr newWidget) {
  RenderObjectElement::update(std::move(newWidget));
  child_ = updateChild(std::move(child_),
                       static_cast<const SingleChildRenderObjectWidget&>(widget()).child(), Slot{});
}

void SingleChildRenderObjectElement::visitChildren(
    const std::function<void(Element&)>& visitor) const {
  if (child_) visitor(*child_);
}

void SingleChildRenderObjectElement::insertRenderObjectChild(RenderObject& child, Slot) {
  auto* host = dynamic_cast<SingleChildRenderObject*>(renderObject());
  assert(host && "this render object takes no child");
  host->setChildObject(&child);
}

void SingleChildRenderObjectElement::moveRenderObjectChild(RenderObject&, Slot, Slot) {}

void SingleChildRenderObjectElement::removeRenderObjectChild(RenderObject& child, Slot) {
  auto* host = dynamic_cast<SingleChildRenderObject*>(renderObject());
  // The child is cleared only if it is still the host's child, so removing an old child after a
  // new one was set leaves the new one in place.
  if (host->childObject() == &child) host->setChildObject(nullptr);
}

// ---------------------------------------------------------------------------------------------
// Multiple children

MultiChildRenderObjectWidget::MultiChildRenderObjectWidget(KeyPtr key, WidgetList children)
    : RenderObjectWidget(std::move(key)), children_(std::move(children)) {
  for ([[maybe_unused]] const auto& child : children_) {
    // The loop body is only an assert, which is why the loop variable is marked maybe_unused.
    assert(child && "a child list holds no nulls");
  }
}

std::unique_ptr<Element> MultiChildRenderObjectWidget::createElement() const {
  return std::make_unique<MultiChildRenderObjectElement>(self());
}

void MultiChildRenderObjectElement::mount(Element* parent, Slot slot) {
  RenderObjectElement::mount(parent, slot);
  children_ =
      updateChildren({}, static_cast<const MultiChildRenderObjectWidget&>(widget()).children());
}

void MultiChildRenderObjectElement::update(WidgetPtr newWidget) {
  RenderObjectElement::update(std::move(newWidget));
  children_ = updateChildren(std::move(children_),
                             static_cast<const MultiChildRenderObjectWidget&>(widget()).children());
}

void MultiChildRenderObjectElement::visitChildren(
    const std::function<void(Element&)>& visitor) const {
  for (const auto& child : children_) visitor(*child);
}

namespace {
RenderObject* renderObjectAfter(const Slot& slot) {
  // The child is placed after the render object of its previous sibling element. A slot with no
  // previous sibling passes null.
  return slot.previous ? slot.previous->findRenderObject() : nullptr;
}
}  // namespace

void MultiChildRenderObjectElement::insertRenderObjectChild(RenderObject& child, Slot slot) {
  auto* host = dynamic_cast<MultiChildRenderObject*>(renderObject());
  assert(host && "this render object takes no children");
  host->insertChildObject(&child, renderObjectAfter(slot));
}

void MultiChildRenderObjectElement::moveRenderObjectChild(RenderObject& child, Slot, Slot newSlot) {
  dynamic_cast<MultiChildRenderObject&>(*renderObject())
      .moveChildObject(&child, renderObjectAfter(newSlot));
}

void MultiChildRenderObjectElement::removeRenderObjectChild(RenderObject& child, Slot) {
  dynamic_cast<MultiChildRenderObject&>(*renderObject()).removeChildObject(&child);
}

// ---------------------------------------------------------------------------------------------
// Parent data

std::unique_ptr<Element> ParentDataWidget::createElement() const {
  return std::make_unique<ParentDataElement>(self());
}

void ParentDataElement::updated(const ProxyWidget&) {
  // Apply to the render objects directly below: the first render-object element on each path.
  const auto& data = static_cast<const ParentDataWidget&>(widget());
  std::function<void(Element&)> apply = [&](Element& e) {
    if (RenderObject* r = renderObjectOf(e)) {
      data.applyParentData(*r);
    } else {
      e.visitChildren(apply);
    }
  };
  // This runs on each update of this element, so a changed ParentDataWidget reaches render objects
  // that are already attached, which applyParentData covered only at attach time. apply stops at
  // the first render object on each path, so deeper render objects are left untouched.
  visitChildren(apply);
}

}  // namespace ui
