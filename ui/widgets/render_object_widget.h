#pragma once

#include <memory>
#include <vector>

#include "ui/rendering/render_object.h"
#include "ui/widgets/framework.h"

namespace ui {

class RenderObjectElement;

// A widget that configures a render object: made once by createRenderObject, then updated in
// place by updateRenderObject whenever a new widget of the same type and key arrives.
class RenderObjectWidget : public Widget {
 public:
  virtual std::unique_ptr<RenderObject> createRenderObject(BuildContext& context) const = 0;
  virtual void updateRenderObject(BuildContext& context, RenderObject& renderObject) const {
    (void)context;
    (void)renderObject;
  }

 protected:
  using Widget::Widget;
};

// The element of a RenderObjectWidget: owns the render object and links it into the render tree
// under the nearest ancestor render-object element.
class RenderObjectElement : public Element {
 public:
  using Element::Element;
  ~RenderObjectElement() override;

  RenderObject* renderObject() const { return renderObject_.get(); }

  void mount(Element* parent, Slot slot) override;
  void update(WidgetPtr newWidget) override;
  void unmount() override;

  // Links a child's render object in at `slot`, moves it, or unlinks it. Elements with render
  // children override these.
  virtual void insertRenderObjectChild(RenderObject& child, Slot slot);
  virtual void moveRenderObjectChild(RenderObject& child, Slot oldSlot, Slot newSlot);
  virtual void removeRenderObjectChild(RenderObject& child, Slot slot);

 protected:
  void performRebuild() override;
  void attachRenderObject(Slot newSlot) override;
  void detachRenderObject() override;
  void updateSlot(Slot newSlot) override;
  // Hands the render object to the ParentDataWidgets between this element and its render
  // ancestor.
  void applyParentData();

 private:
  RenderObjectElement* findAncestorRenderObjectElement() const;

  std::unique_ptr<RenderObject> renderObject_;
  RenderObjectElement* ancestorRenderObjectElement_ = nullptr;
};

// A render object without children.
class LeafRenderObjectWidget : public RenderObjectWidget {
 public:
  std::unique_ptr<Element> createElement() const override;

 protected:
  using RenderObjectWidget::RenderObjectWidget;
};

// A render object with at most one child, which its render object keeps in its `child` slot.
class SingleChildRenderObjectWidget : public RenderObjectWidget {
 public:
  const WidgetPtr& child() const { return child_; }
  std::unique_ptr<Element> createElement() const override;

 protected:
  SingleChildRenderObjectWidget(KeyPtr key, WidgetPtr child)
      : RenderObjectWidget(std::move(key)), child_(std::move(child)) {}

 private:
  WidgetPtr child_;
};

class SingleChildRenderObjectElement : public RenderObjectElement {
 public:
  using RenderObjectElement::RenderObjectElement;
  void mount(Element* parent, Slot slot) override;
  void update(WidgetPtr newWidget) override;
  void visitChildren(const std::function<void(Element&)>& visitor) const override;
  void insertRenderObjectChild(RenderObject& child, Slot slot) override;
  void moveRenderObjectChild(RenderObject& child, Slot oldSlot, Slot newSlot) override;
  void removeRenderObjectChild(RenderObject& child, Slot slot) override;

 private:
  std::unique_ptr<Element> child_;
};

// A render object with a list of children, kept in order in its child list.
class MultiChildRenderObjectWidget : public RenderObjectWidget {
 public:
  const WidgetList& children() const { return children_; }
  std::unique_ptr<Element> createElement() const override;

 protected:
  MultiChildRenderObjectWidget(KeyPtr key, WidgetList children);

 private:
  WidgetList children_;
};

class MultiChildRenderObjectElement : public RenderObjectElement {
 public:
  using RenderObjectElement::RenderObjectElement;
  void mount(Element* parent, Slot slot) override;
  void update(WidgetPtr newWidget) override;
  void visitChildren(const std::function<void(Element&)>& visitor) const override;
  void insertRenderObjectChild(RenderObject& child, Slot slot) override;
  void moveRenderObjectChild(RenderObject& child, Slot oldSlot, Slot newSlot) override;
  void removeRenderObjectChild(RenderObject& child, Slot slot) override;

 private:
  std::vector<std::unique_ptr<Element>> children_;
};

// Sets data on its child's render object that the render parent reads (flex factors, stack
// positions). The child's render object must sit directly in that parent.
class ParentDataWidget : public ProxyWidget {
 public:
  // Writes this widget's data into `renderObject`'s parent data, marking the parent dirty if
  // anything changed.
  virtual void applyParentData(RenderObject& renderObject) const = 0;
  std::unique_ptr<Element> createElement() const override;

 protected:
  using ProxyWidget::ProxyWidget;
};

class ParentDataElement : public ProxyElement {
 public:
  using ProxyElement::ProxyElement;

 protected:
  void updated(const ProxyWidget& oldWidget) override;
};

}  // namespace ui
