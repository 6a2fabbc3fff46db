#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "ui/foundation/geometry.h"
#include "ui/foundation/matrix.h"
#include "ui/gestures/hit_test.h"

namespace ui {

class PaintingContext;
class PictureLayer;
class PipelineOwner;
class RenderObject;

// Data a parent keeps on each child (its offset, flex factor, position...). The child owns it;
// the parent's setupParentData() decides its type.
struct ParentData {
  virtual ~ParentData() = default;
};

// A node of the render tree: lays out under constraints its parent gives, paints into display
// lists, and answers hit tests. Render objects are owned by the widgets layer's elements (or a
// test); the tree itself holds non-owning links. Destroying a render object unlinks it from its
// parent and its children.
class RenderObject : public HitTestTarget {
 public:
  RenderObject();
  ~RenderObject() override;
  RenderObject(const RenderObject&) = delete;
  RenderObject& operator=(const RenderObject&) = delete;

  // Tree ------------------------------------------------------------------------------------
  RenderObject* parent() const { return parent_; }
  int depth() const { return depth_; }
  ParentData* parentData() const { return parentData_.get(); }
  void setParentData(std::unique_ptr<ParentData> data) { parentData_ = std::move(data); }
  // Gives `child` the parent data this parent needs (before it is adopted).
  virtual void setupParentData(RenderObject* child);
  // Calls `visitor` on each child, in paint order.
  virtual void visitChildren(const std::function<void(RenderObject*)>& visitor) const;
  // Makes `child` a child of this object; container helpers call it when they add a child.
  void adoptChild(RenderObject* child);
  // Undoes adoptChild; container helpers call it when they remove a child.
  void dropChild(RenderObject* child);
  // Called when a child is destroyed while still linked here: forget it without touching it.
  virtual void forgetChild(RenderObject* child);

  // Owner --------------------------------------------------------------------------------------
  PipelineOwner* owner() const { return owner_; }
  bool attached() const { return owner_ != nullptr; }
  // Links this subtree to `owner` (a child is attached when its parent is).
  virtual void attach(PipelineOwner* owner);
  virtual void detach();

  // Layout -------------------------------------------------------------------------------------
  bool needsLayout() const { return needsLayout_; }
  // Schedules a layout of this object; goes up to the nearest relayout boundary.
  void markNeedsLayout();
  // Marks this object and its parent dirty (for changes that affect the parent's layout).
  void markParentNeedsLayout();
  // True when this object's size depends only on its constraints (then performResize sizes it).
  virtual bool sizedByParent() const { return false; }
  // The nearest object at or above this one whose layout does not affect its parent's.
  RenderObject* relayoutBoundary() const { return relayoutBoundary_; }
  // Lays out again with the last constraints (the pipeline owner calls this on boundaries).
  void layoutWithoutResize();
  // Runs `callback` during this object's layout; lets a lazy list build children while it lays
  // out.
  void invokeLayoutCallback(const std::function<void()>& callback);
  // The object's own rectangle in its own coordinates.
  virtual Rect paintBounds() const = 0;

  // Pointer events delivered after a hit test found this object; nothing by default.
  void handleEvent(const PointerEvent&, const HitTestEntry&) override {}

  // Paint --------------------------------------------------------------------------------------
  bool needsPaint() const { return needsPaint_; }
  void markNeedsPaint();
  // Repaint boundaries paint into their own layer, cached by the raster step.
  virtual bool isRepaintBoundary() const { return false; }
  // The layer a repaint boundary paints into (null until its first paint).
  const std::shared_ptr<PictureLayer>& layer() const { return layer_; }
  // Paints this object at `offset` (its top-left in the context's coordinates).
  virtual void paint(PaintingContext& context, Offset offset);
  // Applies to `transform` the step from this object's coordinates to `child`'s paint
  // coordinates (the child's offset, a transform...): transform = transform * step.
  virtual void applyPaintTransform(RenderObject* child, Matrix& transform) const;
  // The transform from this object's coordinates to `ancestor`'s (the root when null).
  Matrix getTransformTo(const RenderObject* ancestor) const;

 protected:
  // Derived layout entry points call this with what they know about the new constraints.
  void layoutImpl(bool constraintsChanged, bool constraintsAreTight, bool parentUsesSize);
  // Sizes the object from its constraints alone (only when sizedByParent()).
  virtual void performResize() {}
  // Computes the size (unless sizedByParent) and lays out the children.
  virtual void performLayout() = 0;
  // For a root: queues its first layout and paint with its owner (it is its own relayout
  // boundary).
  void scheduleInitialFrame();
  // Unlinks `child` while this object is being destroyed (no layout marks on this object).
  void releaseChild(RenderObject* child);
  // True while this object's performLayout runs.
  bool doingLayout() const { return doingLayout_; }
  // Records that the parent read measurements other than the size (intrinsic sizes, a dry
  // layout, a baseline): a change of this object then re-lays the parent out as well.
  void noteMeasuredByParent() const { measuredByParent_ = true; }

 private:
  friend class PipelineOwner;
  friend class PaintingContext;
  void redepthChild(RenderObject* child);
  void cleanRelayoutBoundary();
  void propagateRelayoutBoundary();

  RenderObject* parent_ = nullptr;
  PipelineOwner* owner_ = nullptr;
  std::unique_ptr<ParentData> parentData_;
  int depth_ = 0;
  RenderObject* relayoutBoundary_ = nullptr;
  bool needsLayout_ = true;
  bool needsPaint_ = true;
  bool doingLayout_ = false;
  mutable bool measuredByParent_ = false;
  std::shared_ptr<PictureLayer> layer_;
};

// Owns the dirty lists of one render tree and runs the layout and paint phases of a frame.
class PipelineOwner {
 public:
  // `onNeedVisualUpdate` is called when something becomes dirty (the engine schedules a frame).
  explicit PipelineOwner(std::function<void()> onNeedVisualUpdate = {});
  ~PipelineOwner();
  PipelineOwner(const PipelineOwner&) = delete;
  PipelineOwner& operator=(const PipelineOwner&) = delete;

  RenderObject* rootNode() const { return rootNode_; }
  // Attaches `root` (detaching the previous root).
  void setRootNode(RenderObject* root);

  void requestVisualUpdate();
  // Lays out every dirty relayout boundary, shallowest first.
  void flushLayout();
  // Repaints every dirty repaint boundary, deepest first.
  void flushPaint();
  bool hasDirtyNodes() const { return !needingLayout_.empty() || !needingPaint_.empty(); }
  bool debugDoingLayout() const { return doingLayout_; }
  bool debugDoingPaint() const { return doingPaint_; }

 private:
  friend class RenderObject;
  void addNodeNeedingLayout(RenderObject* node);
  void addNodeNeedingPaint(RenderObject* node);
  void forget(RenderObject* node);

  std::function<void()> onNeedVisualUpdate_;
  RenderObject* rootNode_ = nullptr;
  std::vector<RenderObject*> needingLayout_;
  std::vector<RenderObject*> needingPaint_;
  // The batch being flushed; forget() blanks nodes that go away while it runs.
  std::vector<RenderObject*> batch_;
  bool doingLayout_ = false;
  bool doingPaint_ = false;
};

}  // namespace ui
