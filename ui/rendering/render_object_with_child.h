#pragma once

#include <cassert>
#include <functional>

#include "ui/rendering/render_object.h"

namespace ui {

// The widgets layer's view of a render object with one child slot, whatever its types.
class SingleChildRenderObject {
 public:
  virtual ~SingleChildRenderObject() = default;
  virtual RenderObject* childObject() const = 0;
  // Puts `child` (or nothing) in the slot; asserts that it has the type the slot takes.
  virtual void setChildObject(RenderObject* child) = 0;
};

// A `Base` render object (RenderBox, RenderSliver...) with one child of type `ChildT`.
template <class Base, class ChildT>
class RenderObjectWithChild : public Base, public SingleChildRenderObject {
 public:
  ~RenderObjectWithChild() override {
    if (child_) this->releaseChild(child_);
  }

  ChildT* child() const { return child_; }
  void setChild(ChildT* child) {
    if (child == child_) return;
    if (child_) this->dropChild(child_);
    child_ = child;
    if (child_) this->adoptChild(child_);
  }

  RenderObject* childObject() const override { return child_; }
  void setChildObject(RenderObject* child) override {
    auto* typed = dynamic_cast<ChildT*>(child);
    assert((child == nullptr || typed) && "a child of the wrong render object type");
    setChild(typed);
  }

  void visitChildren(const std::function<void(RenderObject*)>& visitor) const override {
    if (child_) visitor(child_);
  }
  void forgetChild(RenderObject* child) override {
    if (child == child_) child_ = nullptr;
  }

 private:
  ChildT* child_ = nullptr;
};

}  // namespace ui
