/*
 * LayoutBuilder builds its child during layout rather than during the build phase. On mount, the
 * element installs a callback on its render object, and RenderLayoutBuilder calls it at the start
 * of each performLayout with the incoming constraints. The callback runs the widget's builder
 * inside the owner's build scope and updates the single child element, whose render object
 * attaches through insertRenderObjectChild. A widget update or a dependency change only marks
 * layout dirty, so the builder runs again at the next layout.
 */
#include "ui/widgets/layout_builder.h"

#include <cassert>

#include "ui/rendering/painting_context.h"
#include "ui/rendering/render_box.h"
#include "ui/rendering/render_object_with_child.h"

namespace ui {
namespace {

// Asks its element for a child each time it lays out, then sizes itself to that child.
class RenderLayoutBuilder : public RenderObjectWithChild<RenderBox, RenderBox> {
 public:
  // Set by the element on mount and cleared on unmount.
  std::function<void(const BoxConstraints&)> onLayout;

  void paint(PaintingContext& context, Offset offset) override {
    if (child()) context.paintChild(child(), offset);
  }

 protected:
  void performLayout() override {
    BoxConstraints c = constraints();
    // The child is built before it is laid out, so the child laid out below is the one made for
    // these constraints.
    if (onLayout) invokeLayoutCallback([&] { onLayout(c); });
    if (child()) {
      child()->layout(c, true);
      // Takes the child's size within the constraints; with no child, for example when the builder
      // failed, it takes the smallest allowed size.
      setSize(c.constrain(child()->size()));
    } else {
      setSize(c.smallest());
    }
  }
  bool hitTestChildren(HitTestResult& result, Offset position) override {
    // Tests the child at a zero offset, matching where paint draws it.
    return child() && hitTestChild(result, child(), position, {});
  }
};

class LayoutBuilderElement : public RenderObjectElement {
 public:
  using RenderObjectElement::RenderObjectElement;

  void mount(Element* parent, Slot slot) override {
    RenderObjectElement::mount(parent, slot);
    // The callback captures this element; unmount clears it so a later layout cannot call into an
    // unmounted element.
    render().onLayout = [this](const BoxConstraints& constraints) {
      owner()->buildScope(*this, [&] {
        WidgetPtr built;
        try {
          built = static_cast<const LayoutBuilder&>(widget()).builder()(*this, constraints);
        } catch (...) {
          owner()->reportError(
              {std::current_exception(), "widgets library", "building a LayoutBuilder"});
        }
        child_ = updateChild(std::move(child_), built, Slot{});
      });
    };
  }
  void update(WidgetPtr newWidget) override {
    RenderObjectElement::update(std::move(newWidget));
    // A new widget may carry a different builder, so the child is rebuilt at the next layout.
    render().markNeedsLayout();
  }
  void unmount() override {
    render().onLayout = nullptr;
    RenderObjectElement::unmount();
  }
  void visitChildren(const std::function<void(Element&)>& visitor) const override {
    if (child_) visitor(*child_);
  }
  void insertRenderObjectChild(RenderObject& child, Slot) override {
    render().setChildObject(&child);
  }
  // There is only one child, so there is nothing to move.
  void moveRenderObjectChild(RenderObject&, Slot, Slot) override {}
  void removeRenderObjectChild(RenderObject& child, Slot) override {
    // Detaches only if this object is still the attached child.
    if (render().childObject() == &child) render().setChildObject(nullptr);
  }

 protected:
  void performRebuild() override {
    // A dependency changed: build again at the next layout.
    render().markNeedsLayout();
    RenderObjectElement::performRebuild();
  }

 private:
  RenderLayoutBuilder& render() const { return static_cast<RenderLayoutBuilder&>(*renderObject()); }
  std::unique_ptr<Element> child_;
};

}  // namespace

LayoutBuilder::LayoutBuilder(Args args)
    : RenderObjectWidget(std::move(args.key)), builder_(std::move(args.builder)) {
  assert(builder_ && "a LayoutBuilder needs a builder");
}

std::unique_ptr<Element> LayoutBuilder::createElement() const {
  return std::make_unique<LayoutBuilderElement>(self());
}

std::unique_ptr<RenderObject> LayoutBuilder::createRenderObject(BuildContext&) const {
  return std::make_unique<RenderLayoutBuilder>();
}

}  // namespace ui
