/*
 * Implements the render tree's linking, dirty marking and the pipeline owner's flush loops. Layout
 * dirtiness climbs from a node to its relayout boundary, and only that boundary is queued with the
 * owner; paint dirtiness climbs to the nearest repaint boundary or root. flushLayout lays queued
 * boundaries out shallowest first and flushPaint repaints deepest first. Both skip nodes that were
 * cleaned, detached or destroyed after being queued, because destruction and detach call forget().
 */
#include "ui/rendering/render_object.h"

#include <algorithm>
#include <cassert>

#include "ui/rendering/painting_context.h"

namespace ui {

RenderObject::RenderObject() = default;

RenderObject::~RenderObject() {
  if (parent_) {
    RenderObject* parent = parent_;
    // The parent clears its slot through forgetChild before it is marked for layout, so a later
    // layout never visits the dying object.
    parent->forgetChild(this);
    parent_ = nullptr;
    parent->markNeedsLayout();
  }
  if (owner_) owner_->forget(this);
}

void RenderObject::setupParentData(RenderObject* child) {
  if (!child->parentData_) child->parentData_ = std::make_unique<ParentData>();
}

void RenderObject::visitChildren(const std::function<void(RenderObject*)>&) const {}

void RenderObject::forgetChild(RenderObject*) {}

void RenderObject::redepthChild(RenderObject* child) {
  // Only deepens: a child already deeper than this node keeps its depth, so a child always sorts
  // after its parent in flushLayout.
  if (child->depth_ <= depth_) {
    child->depth_ = depth_ + 1;
    child->visitChildren([child](RenderObject* c) { child->redepthChild(c); });
  }
}

void RenderObject::adoptChild(RenderObject* child) {
  assert(child && child != this && "adoptChild needs another render object");
  assert(!child->parent_ && "the child already has a parent");
  setupParentData(child);
  markNeedsLayout();
  child->parent_ = this;
  if (owner_) child->attach(owner_);
  redepthChild(child);
}

void RenderObject::dropChild(RenderObject* child) {
  assert(child->parent_ == this && "dropChild of an object that is not a child");
  // A child that is not its own boundary loses the boundary it inherited from this tree.
  child->cleanRelayoutBoundary();
  child->parent_ = nullptr;
  if (owner_) child->detach();
  markNeedsLayout();
}

void RenderObject::scheduleInitialFrame() {
  assert(owner_ && !parent_ && "scheduleInitialFrame is for an attached root");
  // A root is its own relayout boundary, so flushLayout's boundary check accepts it.
  relayoutBoundary_ = this;
  needsLayout_ = true;
  needsPaint_ = true;
  owner_->addNodeNeedingLayout(this);
  owner_->addNodeNeedingPaint(this);
  owner_->requestVisualUpdate();
}

void RenderObject::releaseChild(RenderObject* child) {
  child->cleanRelayoutBoundary();
  child->parent_ = nullptr;
  if (child->owner_) child->detach();
}

void RenderObject::attach(PipelineOwner* owner) {
  assert(owner && "attach needs an owner");
  owner_ = owner;
  // Dirty state set while detached is queued now. A node never laid out waits for its parent.
  if (needsLayout_ && relayoutBoundary_) {
    // The flag is cleared first because markNeedsLayout returns early on an already-dirty node and
    // would not queue it; needsPaint_ below is reset for the same reason.
    needsLayout_ = false;
    markNeedsLayout();
  }
  if (needsPaint_ && layer_) {
    needsPaint_ = false;
    markNeedsPaint();
  }
  visitChildren([owner](RenderObject* child) { child->attach(owner); });
}

void RenderObject::detach() {
  visitChildren([](RenderObject* child) { child->detach(); });
  if (owner_) owner_->forget(this);
  owner_ = nullptr;
}

void RenderObject::cleanRelayoutBoundary() {
  if (relayoutBoundary_ != this) {
    relayoutBoundary_ = nullptr;
    visitChildren([](RenderObject* child) { child->cleanRelayoutBoundary(); });
  }
}

void RenderObject::propagateRelayoutBoundary() {
  if (relayoutBoundary_ == this) return;
  RenderObject* boundary = parent_ ? parent_->relayoutBoundary_ : nullptr;
  if (boundary != relayoutBoundary_) {
    relayoutBoundary_ = boundary;
    visitChildren([](RenderObject* child) { child->propagateRelayoutBoundary(); });
  }
}

void RenderObject::markNeedsLayout() {
  if (measuredByParent_) {
    // The parent's layout read our measurements, which may change now.
    measuredByParent_ = false;
    if (parent_) {
      markParentNeedsLayout();
      return;
    }
  }
  if (needsLayout_) return;
  if (!relayoutBoundary_) {
    // Never laid out (or cut loose from its boundary): the parent lays it out.
    needsLayout_ = true;
    if (parent_) markParentNeedsLayout();
    return;
  }
  // Inside a boundary, dirtiness climbs parent by parent until it reaches the boundary.
  if (relayoutBoundary_ != this) {
    markParentNeedsLayout();
    return;
  }
  // Only a boundary is queued with the owner; while detached, the flag waits for attach() to queue
  // it.
  needsLayout_ = true;
  if (owner_) {
    owner_->addNodeNeedingLayout(this);
    owner_->requestVisualUpdate();
  }
}

void RenderObject::markParentNeedsLayout() {
  needsLayout_ = true;
  // While the parent's own performLayout runs (for example, a child built in a layout callback),
  // the parent is already being laid out, so it is not marked again.
  if (parent_ && !parent_->doingLayout_) parent_->markNeedsLayout();
}

void RenderObject::layoutImpl(bool constraintsChanged, bool constraintsAreTight,
                              bool parentUsesSize) {
  // A node is its own boundary when its parent does not read its size, its size comes from
  // constraints alone, the constraints are tight, or it has no parent. For example, a child given
  // tight 100x100 constraints can relayout without its parent.
  bool isBoundary = !parentUsesSize || sizedByParent() || constraintsAreTight || !parent_;
  RenderObject* boundary = isBoundary ? this : parent_->relayoutBoundary_;
  // Clean and given the same constraints: layout is skipped, but the boundary may still have moved
  // and is pushed down to the descendants.
  if (!needsLayout_ && !constraintsChanged) {
    if (boundary != relayoutBoundary_) {
      relayoutBoundary_ = boundary;
      visitChildren([](RenderObject* child) { child->propagateRelayoutBoundary(); });
    }
    return;
  }
  relayoutBoundary_ = boundary;
  if (sizedByParent()) performResize();
  doingLayout_ = true;
  performLayout();
  doingLayout_ = false;
  needsLayout_ = false;
  // Layout always dirties paint, since sizes or positions may have changed.
  markNeedsPaint();
}

void RenderObject::layoutWithoutResize() {
  assert(relayoutBoundary_ == this && "only relayout boundaries lay out on their own");
  doingLayout_ = true;
  performLayout();
  doingLayout_ = false;
  needsLayout_ = false;
  markNeedsPaint();
}

void RenderObject::invokeLayoutCallback(const std::function<void()>& callback) {
  assert(doingLayout_ && "invokeLayoutCallback outside performLayout");
  callback();
}

void RenderObject::markNeedsPaint() {
  if (needsPaint_) return;
  needsPaint_ = true;
  if (isRepaintBoundary() || !parent_) {
    if (owner_) {
      owner_->addNodeNeedingPaint(this);
      owner_->requestVisualUpdate();
    }
  } else {
    parent_->markNeedsPaint();
  }
}

void RenderObject::paint(PaintingContext&, Offset) {}

void RenderObject::applyPaintTransform(RenderObject*, Matrix&) const {}

Matrix RenderObject::getTransformTo(const RenderObject* ancestor) const {
  // Collect the chain from here up to the ancestor, then compose from the top down.
  std::vector<const RenderObject*> chain;
  for (const RenderObject* node = this; node && node != ancestor; node = node->parent_) {
    chain.push_back(node);
  }
  Matrix transform;
  // With chain [this, p, g], g first applies its step toward p, then p applies its step toward
  // this.
  for (std::size_t i = chain.size(); i-- > 1;) {
    const RenderObject* parent = chain[i];
    parent->applyPaintTransform(const_cast<RenderObject*>(chain[i - 1]), transform);
  }
  // With a null ancestor the root is the top of the chain and applies nothing of its own.
  return transform;
}

// PipelineOwner ----------------------------------------------------------------------------------

PipelineOwner::PipelineOwner(std::function<void()> onNeedVisualUpdate)
    : onNeedVisualUpdate_(std::move(onNeedVisualUpdate)) {}

PipelineOwner::~PipelineOwner() {
  if (rootNode_) rootNode_->detach();
}

void PipelineOwner::setRootNode(RenderObject* root) {
  if (root == rootNode_) return;
  if (rootNode_) rootNode_->detach();
  rootNode_ = root;
  if (rootNode_) {
    assert(!rootNode_->parent() && "the root render object cannot have a parent");
    rootNode_->attach(this);
    requestVisualUpdate();
  }
}

void PipelineOwner::requestVisualUpdate() {
  if (onNeedVisualUpdate_) onNeedVisualUpdate_();
}

void PipelineOwner::addNodeNeedingLayout(RenderObject* node) { needingLayout_.push_back(node); }

void PipelineOwner::addNodeNeedingPaint(RenderObject* node) { needingPaint_.push_back(node); }

// batch_ entries are nulled rather than erased, so the index of a running flush loop stays valid.
void PipelineOwner::forget(RenderObject* node) {
  std::erase(needingLayout_, node);
  std::erase(needingPaint_, node);
  std::replace(batch_.begin(), batch_.end(), node, static_cast<RenderObject*>(nullptr));
  if (rootNode_ == node) rootNode_ = nullptr;
}

void PipelineOwner::flushLayout() {
  doingLayout_ = true;
  while (!needingLayout_.empty()) {
    // Swapping lets nodes dirtied during this pass collect in a fresh needingLayout_, which the
    // while loop then flushes in another round.
    batch_.swap(needingLayout_);
    // Shallowest first: laying out an outer boundary may lay out and clean a deeper queued one,
    // which the needsLayout_ check then skips.
    std::sort(batch_.begin(), batch_.end(),
              [](RenderObject* a, RenderObject* b) { return a->depth_ < b->depth_; });
    // Indexed: forget() blanks entries of nodes destroyed while an earlier one lays out (a lazy
    // list drops children).
    for (std::size_t i = 0; i < batch_.size(); ++i) {
      RenderObject* node = batch_[i];
      // Skips nodes already cleaned, moved to another owner or detached, or no longer their own
      // boundary.
      if (node && node->needsLayout_ && node->owner_ == this && node->relayoutBoundary_ == node) {
        node->layoutWithoutResize();
      }
    }
    batch_.clear();
  }
  doingLayout_ = false;
}

void PipelineOwner::flushPaint() {
  doingPaint_ = true;
  // Unlike flushLayout there is one pass; nodes dirtied while painting wait in needingPaint_ for
  // the next flush.
  batch_.swap(needingPaint_);
  std::sort(batch_.begin(), batch_.end(),
            [](RenderObject* a, RenderObject* b) { return a->depth_ > b->depth_; });
  for (std::size_t i = 0; i < batch_.size(); ++i) {
    RenderObject* node = batch_[i];
    if (node && node->needsPaint_ && node->owner_ == this) {
      PaintingContext::repaintCompositedChild(node);
    }
  }
  batch_.clear();
  doingPaint_ = false;
}

}  // namespace ui
