#pragma once

#include <cassert>
#include <functional>
#include <memory>
#include <vector>

#include "ui/foundation/geometry.h"
#include "ui/foundation/matrix.h"
#include "ui/gestures/pointer_event.h"

namespace ui {

class HitTestEntry;

// An object that pointer events can be delivered to once a hit test has found it.
class HitTestTarget {
 public:
  HitTestTarget() : alive_(std::make_shared<HitTestTarget*>(this)) {}
  HitTestTarget(const HitTestTarget&) : HitTestTarget() {}
  HitTestTarget& operator=(const HitTestTarget&) { return *this; }
  virtual ~HitTestTarget() { *alive_ = nullptr; }

  // Handles an event for a pointer this target was hit by. `event` is already in the target's
  // local coordinates (entry.transform() maps global positions there).
  virtual void handleEvent(const PointerEvent& event, const HitTestEntry& entry) = 0;

 private:
  friend class HitTestEntry;
  // Cleared when the target goes, so that stored hit test results never call a dead target.
  std::shared_ptr<HitTestTarget*> alive_;
};

// One target on a hit test path, with the transform from global to its local coordinates.
class HitTestEntry {
 public:
  explicit HitTestEntry(HitTestTarget& target, const Matrix& transform = {})
      : target_(target.alive_), transform_(transform) {}

  // The target, or null once it has been destroyed.
  HitTestTarget* target() const {
    auto alive = target_.lock();
    return alive ? *alive : nullptr;
  }
  // Global to local coordinates of the target.
  const Matrix& transform() const { return transform_; }

 private:
  friend class HitTestResult;
  std::weak_ptr<HitTestTarget*> target_;
  Matrix transform_;
};

// The targets under a point, the deepest first, as a hit test collects them. While walking down
// the tree a parent pushes the transform into a child's space (pushOffset, pushTransform), hit
// tests the child and pops it again; add() records the transform current at that moment.
class HitTestResult {
 public:
  HitTestResult() : transforms_{Matrix{}} {}

  const std::vector<HitTestEntry>& path() const { return path_; }
  bool empty() const { return path_.empty(); }

  // Appends `target` with the current global-to-local transform.
  void add(HitTestTarget& target) { path_.emplace_back(target, transforms_.back()); }
  // Appends an entry whose transform is already set.
  void addEntry(HitTestEntry entry) { path_.push_back(std::move(entry)); }

  // Enters a child space: `parentToChild` maps the current local coordinates to the child's.
  void pushTransform(const Matrix& parentToChild) {
    transforms_.push_back(parentToChild * transforms_.back());
  }
  // Enters a child space that is this one moved by `offset`; a point p becomes p + offset.
  void pushOffset(Offset offset) { pushTransform(Matrix::translation(offset.dx, offset.dy)); }
  // Leaves the space entered by the last push.
  void popTransform() {
    assert(transforms_.size() > 1 && "popTransform without a matching push");
    transforms_.pop_back();
  }
  // The current global-to-local transform.
  const Matrix& currentTransform() const { return transforms_.back(); }

  // Runs `hitTest` at `position` moved into a child painted at `paintOffset` (the child's
  // origin in this space), with the matching transform pushed. Returns what `hitTest` returns.
  bool addWithPaintOffset(Offset paintOffset, Offset position,
                          const std::function<bool(HitTestResult&, Offset)>& hitTest) {
    pushOffset(-paintOffset);
    const bool hit = hitTest(*this, position - paintOffset);
    popTransform();
    return hit;
  }
  // Like addWithPaintOffset for a child painted through `paintTransform` (child to this
  // space). A singular transform hits nothing.
  bool addWithPaintTransform(const Matrix& paintTransform, Offset position,
                             const std::function<bool(HitTestResult&, Offset)>& hitTest) {
    auto inverse = paintTransform.inverted();
    if (!inverse) return false;
    pushTransform(*inverse);
    const bool hit = hitTest(*this, inverse->transformPoint(position));
    popTransform();
    return hit;
  }

 private:
  std::vector<HitTestEntry> path_;
  std::vector<Matrix> transforms_;
};

}  // namespace ui
