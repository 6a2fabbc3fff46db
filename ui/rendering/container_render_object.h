#pragma once

#include <cassert>
#include <functional>
#include <memory>
#include <vector>

#include "ui/rendering/render_object.h"

namespace ui {

// The links of one child in its parent's child list (parent data types derive from it).
template <class ChildT>
struct ContainerParentData {
  ChildT* previousSibling = nullptr;
  ChildT* nextSibling = nullptr;
};

// The widgets layer's view of a render object with a list of children, whatever its types.
class MultiChildRenderObject {
 public:
  virtual ~MultiChildRenderObject() = default;
  // Inserts `child` after `after` (at the front when null).
  virtual void insertChildObject(RenderObject* child, RenderObject* after) = 0;
  virtual void moveChildObject(RenderObject* child, RenderObject* after) = 0;
  virtual void removeChildObject(RenderObject* child) = 0;
};

// A `Base` render object with an ordered list of `ChildT` children whose parent data is
// `ParentDataT` (which derives from ContainerParentData<ChildT>). Paint order is list order.
template <class Base, class ChildT, class ParentDataT>
class ContainerRenderObject : public Base, public MultiChildRenderObject {
 public:
  ~ContainerRenderObject() override {
    for (ChildT* child = first_; child;) {
      ChildT* next = links(child)->nextSibling;
      links(child)->previousSibling = links(child)->nextSibling = nullptr;
      this->releaseChild(child);
      child = next;
    }
  }

  ChildT* firstChild() const { return first_; }
  ChildT* lastChild() const { return last_; }
  ChildT* childAfter(const ChildT* child) const { return links(child)->nextSibling; }
  ChildT* childBefore(const ChildT* child) const { return links(child)->previousSibling; }
  int childCount() const { return count_; }
  std::vector<ChildT*> children() const {
    std::vector<ChildT*> list;
    list.reserve(count_);
    for (ChildT* c = first_; c; c = childAfter(c)) list.push_back(c);
    return list;
  }

  // Inserts `child` after `after` (at the front when null).
  void insert(ChildT* child, ChildT* after = nullptr) {
    assert(child && child != after && "insert needs a child");
    this->adoptChild(child);
    link(child, after);
  }
  void add(ChildT* child) { insert(child, last_); }
  void addAll(const std::vector<ChildT*>& children) {
    for (ChildT* c : children) add(c);
  }
  void remove(ChildT* child) {
    assert(child->parent() == this && "remove of a child of another parent");
    unlink(child);
    this->dropChild(child);
  }
  void removeAll() {
    while (first_) remove(first_);
  }
  // Moves `child` to after `after` (to the front when null).
  void move(ChildT* child, ChildT* after) {
    assert(child->parent() == this && "move of a child of another parent");
    if (links(child)->previousSibling == after) return;
    unlink(child);
    link(child, after);
    this->markNeedsLayout();
  }

  void setupParentData(RenderObject* child) override {
    if (!dynamic_cast<ParentDataT*>(child->parentData())) {
      child->setParentData(std::make_unique<ParentDataT>());
    }
  }
  void visitChildren(const std::function<void(RenderObject*)>& visitor) const override {
    for (ChildT* c = first_; c; c = childAfter(c)) visitor(c);
  }
  // Runs while `child` is being destroyed, so it is touched only as a RenderObject.
  void forgetChild(RenderObject* child) override { unlink(child); }

  void insertChildObject(RenderObject* child, RenderObject* after) override {
    insert(typed(child), after ? typed(after) : nullptr);
  }
  void moveChildObject(RenderObject* child, RenderObject* after) override {
    move(typed(child), after ? typed(after) : nullptr);
  }
  void removeChildObject(RenderObject* child) override { remove(typed(child)); }

 protected:
  static ParentDataT* links(const RenderObject* child) {
    return static_cast<ParentDataT*>(child->parentData());
  }

 private:
  static ChildT* typed(RenderObject* child) {
    auto* t = dynamic_cast<ChildT*>(child);
    assert(t && "a child of the wrong render object type");
    return t;
  }
  void link(ChildT* child, ChildT* after) {
    ParentDataT* data = links(child);
    data->previousSibling = after;
    data->nextSibling = after ? links(after)->nextSibling : first_;
    if (data->nextSibling) {
      links(data->nextSibling)->previousSibling = child;
    } else {
      last_ = child;
    }
    if (after) {
      links(after)->nextSibling = child;
    } else {
      first_ = child;
    }
    ++count_;
  }
  void unlink(RenderObject* child) {
    ParentDataT* data = links(child);
    if (data->previousSibling) {
      links(data->previousSibling)->nextSibling = data->nextSibling;
    } else {
      first_ = data->nextSibling;
    }
    if (data->nextSibling) {
      links(data->nextSibling)->previousSibling = data->previousSibling;
    } else {
      last_ = data->previousSibling;
    }
    data->previousSibling = data->nextSibling = nullptr;
    --count_;
  }

  ChildT* first_ = nullptr;
  ChildT* last_ = nullptr;
  int count_ = 0;
};

}  // namespace ui
