#pragma once

#include <cassert>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "ui/foundation/geometry.h"
#include "ui/foundation/key.h"

namespace ui {

class Element;
class BuildOwner;
class RenderObject;
class InheritedElement;
class StatefulElement;
class StateBase;
class Widget;
class FrameScheduler;
class TickerProvider;

// Widgets are immutable and shared: an element keeps the one it was built from.
using WidgetPtr = std::shared_ptr<const Widget>;
using WidgetList = std::vector<WidgetPtr>;

// Makes a widget from its Args: `make<Padding>({.padding = EdgeInsets::all(8), .child = c})`.
template <class T>
std::shared_ptr<const T> make(typename T::Args args) {
  return std::make_shared<const T>(std::move(args));
}

// An immutable description of part of the interface. Elements are made from widgets and
// updated with new widgets of the same concrete type and key.
class Widget : public std::enable_shared_from_this<Widget> {
 public:
  virtual ~Widget() = default;
  Widget(const Widget&) = delete;
  Widget& operator=(const Widget&) = delete;

  const KeyPtr& key() const { return key_; }
  // The element that manages this widget's place in the tree.
  virtual std::unique_ptr<Element> createElement() const = 0;
  // A short name for diagnostics and finders: the class name.
  virtual std::string typeName() const;
  // Whether an element showing `oldWidget` can take `newWidget`: same concrete type and key.
  static bool canUpdate(const Widget& oldWidget, const Widget& newWidget);

  WidgetPtr self() const { return shared_from_this(); }

 protected:
  explicit Widget(KeyPtr key = nullptr) : key_(std::move(key)) {}

 private:
  KeyPtr key_;
};

// Where a child sits in its parent: its index and the sibling element before it (null for the
// first or only child). Multi-child render elements insert after the previous sibling's render
// object.
struct Slot {
  int index = 0;
  Element* previous = nullptr;
  bool operator==(const Slot&) const = default;
};

// What a build, layout or callback failure is reported with.
struct ErrorDetails {
  std::exception_ptr exception;
  std::string library;  // "widgets library", "rendering library", ...
  std::string context;  // "building Foo", "while handling a gesture", ...
  // The exception's text: what() for std::exception, "unknown exception" otherwise.
  std::string message() const;
};
using ErrorHandler = std::function<void(const ErrorDetails&)>;

// The handle a widget's build method receives: its element, seen through the questions a build
// may ask about its place in the tree.
class BuildContext {
 public:
  virtual ~BuildContext() = default;

  virtual const Widget& widget() const = 0;
  virtual bool mounted() const = 0;
  virtual BuildOwner* owner() const = 0;
  // The nearest render object at or below this element.
  virtual RenderObject* findRenderObject() const = 0;

  // The nearest InheritedWidget of type T above this element, registering this element to rebuild
  // when it changes (as its updateShouldNotify decides). Null if there is none.
  template <class T>
  const T* dependOnInheritedWidgetOfExactType() {
    InheritedElement* ancestor = inheritedElementFor(typeid(T));
    if (ancestor == nullptr) return nullptr;
    return static_cast<const T*>(&dependOnInheritedElement(*ancestor));
  }
  // The same lookup without a dependency.
  template <class T>
  const T* getInheritedWidgetOfExactType() const {
    InheritedElement* ancestor = inheritedElementFor(typeid(T));
    return ancestor ? static_cast<const T*>(&inheritedWidgetOf(*ancestor)) : nullptr;
  }
  // The nearest ancestor widget whose concrete type is T.
  template <class T>
  const T* findAncestorWidgetOfExactType() const {
    const T* found = nullptr;
    visitAncestors([&found](const Element& e) {
      const Widget& w = widgetOf(e);
      if (typeid(w) != typeid(T)) return true;
      found = static_cast<const T*>(&w);
      return false;
    });
    return found;
  }
  // The State of the nearest ancestor StatefulWidget whose state is a T.
  template <class T>
  T* findAncestorStateOfType() const {
    T* found = nullptr;
    visitAncestors([&found](const Element& e) {
      found = dynamic_cast<T*>(stateOf(e));
      return found == nullptr;
    });
    return found;
  }
  // The render object of the nearest ancestor render-object element whose render object is a T.
  template <class T>
  T* findAncestorRenderObjectOfType() const {
    T* found = nullptr;
    visitAncestors([&found](const Element& e) {
      found = dynamic_cast<T*>(renderObjectOf(e));
      return found == nullptr;
    });
    return found;
  }
  // Calls `visitor` with each ancestor element, nearest first, while it returns true.
  virtual void visitAncestors(const std::function<bool(const Element&)>& visitor) const = 0;

 protected:
  virtual InheritedElement* inheritedElementFor(std::type_index type) const = 0;
  virtual const Widget& dependOnInheritedElement(InheritedElement& ancestor) = 0;
  static const Widget& inheritedWidgetOf(const InheritedElement& e);
  static const Widget& widgetOf(const Element& e);
  static StateBase* stateOf(const Element& e);
  static RenderObject* renderObjectOf(const Element& e);
};

// An instantiation of a widget at a place in the tree. Owned by its parent element; keeps the
// widget it shows and, by kind, a State or a render object.
class Element : public BuildContext {
 public:
  enum class Lifecycle { initial, active, inactive, defunct };

  explicit Element(WidgetPtr widget);
  ~Element() override;
  Element(const Element&) = delete;
  Element& operator=(const Element&) = delete;

  const Widget& widget() const override { return *widget_; }
  const WidgetPtr& widgetPtr() const { return widget_; }
  Element* parent() const { return parent_; }
  const Slot& slot() const { return slot_; }
  int depth() const { return depth_; }
  BuildOwner* owner() const override { return owner_; }
  Lifecycle lifecycle() const { return lifecycle_; }
  bool mounted() const override { return lifecycle_ == Lifecycle::active; }
  bool dirty() const { return dirty_; }
  RenderObject* findRenderObject() const override;
  void visitAncestors(const std::function<bool(const Element&)>& visitor) const override;

  // Calls `visitor` with each child element, in order.
  virtual void visitChildren(const std::function<void(Element&)>& visitor) const;

  // Places this element under `parent` (null for the root) and builds what it needs.
  virtual void mount(Element* parent, Slot slot);
  // Shows `newWidget`, which canUpdate the current one.
  virtual void update(WidgetPtr newWidget);
  // Leaves the tree for good: releases dependencies, states and render objects.
  virtual void unmount();
  // Taken out of the tree: stop being found by lookups and notifications.
  virtual void deactivate();
  // Put back into the tree after a deactivate within the same frame.
  virtual void activate();
  // Called when an inherited widget this element depends on changed.
  virtual void didChangeDependencies();

  // Schedules a rebuild for the next frame.
  void markNeedsBuild();
  // Rebuilds now if dirty and active.
  void rebuild();

  // The root element of a tree starts with its owner set by hand.
  void attachRootOwner(BuildOwner& owner) { owner_ = &owner; }

 protected:
  // Rebuild this element's children from its widget.
  virtual void performRebuild() { dirty_ = false; }
  // Rebuilds now, dirty or not: after an update with a new widget.
  void rebuildNow() {
    dirty_ = true;
    rebuild();
  }

  // Reconciles one child: keeps, updates, replaces or removes it.
  std::unique_ptr<Element> updateChild(std::unique_ptr<Element> child, const WidgetPtr& newWidget,
                                       Slot newSlot);
  // Reconciles a list of children by type and key.
  std::vector<std::unique_ptr<Element>> updateChildren(
      std::vector<std::unique_ptr<Element>> oldChildren, const WidgetList& newWidgets);
  // Makes and mounts the element for `widget` as a child of this one.
  std::unique_ptr<Element> inflateWidget(const WidgetPtr& widget, Slot slot);
  // Takes `child` out of the tree; it is unmounted at the end of the build.
  void deactivateChild(std::unique_ptr<Element> child);
  // Tells `child` (and the render objects below it) about a new slot.
  void updateSlotForChild(Element& child, Slot newSlot);
  virtual void updateSlot(Slot newSlot) { slot_ = newSlot; }

  // Render-object elements attach their render object to the nearest render ancestor; others
  // pass the call to their child.
  virtual void attachRenderObject(Slot newSlot);
  virtual void detachRenderObject();

  InheritedElement* inheritedElementFor(std::type_index type) const override;
  const Widget& dependOnInheritedElement(InheritedElement& ancestor) override;

  // Inherited elements visible from here by widget type; shared with the parent unless this
  // element adds one.
  std::shared_ptr<const std::unordered_map<std::type_index, InheritedElement*>> inherited_;
  WidgetPtr widget_;

 private:
  friend class BuildOwner;
  friend class InheritedElement;
  void deactivateRecursively();

  Element* parent_ = nullptr;
  Slot slot_;
  int depth_ = 0;
  BuildOwner* owner_ = nullptr;
  Lifecycle lifecycle_ = Lifecycle::initial;
  bool dirty_ = true;
  bool inDirtyList_ = false;
  std::unordered_set<InheritedElement*> dependencies_;
};

// Keeps the dirty elements and rebuilds them once per frame, parents before children.
class BuildOwner {
 public:
  BuildOwner();
  ~BuildOwner();

  // Called the first time an element turns dirty since the last build: the engine schedules a
  // frame.
  void setOnBuildScheduled(std::function<void()> callback) {
    onBuildScheduled_ = std::move(callback);
  }
  // Where build failures go.
  void setErrorHandler(ErrorHandler handler) { errorHandler_ = std::move(handler); }
  void reportError(const ErrorDetails& details) const;

  void scheduleBuildFor(Element& element);
  // Runs `callback` (if any) and then rebuilds every dirty element by depth, including those
  // made dirty meanwhile.
  void buildScope(Element& context, const std::function<void()>& callback = {});
  // Unmounts the elements deactivated during the build.
  void finalizeTree();
  bool hasDirtyElements() const { return !dirty_.empty(); }
  // Where widgets get frame callbacks and tickers (the engine); null in a bare tree.
  FrameScheduler* frameScheduler() const { return frameScheduler_; }
  TickerProvider* tickerProvider() const { return tickerProvider_; }
  void setFrameScheduler(FrameScheduler* scheduler, TickerProvider* tickers) {
    frameScheduler_ = scheduler;
    tickerProvider_ = tickers;
  }
  bool building() const { return building_; }

  // Holds a deactivated element until finalizeTree.
  void addInactive(std::unique_ptr<Element> element);
  // Forgets `element` (it is being unmounted).
  void removeDirty(Element& element);

 private:
  std::vector<Element*> dirty_;
  bool dirtyNeedsSort_ = false;
  bool building_ = false;
  bool scheduled_ = false;
  std::vector<std::unique_ptr<Element>> inactive_;
  std::function<void()> onBuildScheduled_;
  ErrorHandler errorHandler_;
  FrameScheduler* frameScheduler_ = nullptr;
  TickerProvider* tickerProvider_ = nullptr;
};

// Elements with one child that come from build methods.
class ComponentElement : public Element {
 public:
  using Element::Element;
  void mount(Element* parent, Slot slot) override;
  void unmount() override;
  void visitChildren(const std::function<void(Element&)>& visitor) const override;
  Element* child() const { return child_.get(); }

 protected:
  virtual WidgetPtr build() = 0;
  void performRebuild() override;
  void updateSlot(Slot newSlot) override;
  virtual void firstBuild() { rebuild(); }

  std::unique_ptr<Element> child_;
};

// A widget made of other widgets, with no state of its own.
class StatelessWidget : public Widget {
 public:
  virtual WidgetPtr build(BuildContext& context) const = 0;
  std::unique_ptr<Element> createElement() const override;

 protected:
  using Widget::Widget;
};

class StatelessElement : public ComponentElement {
 public:
  using ComponentElement::ComponentElement;
  void update(WidgetPtr newWidget) override;

 protected:
  WidgetPtr build() override;
};

// A widget whose element keeps a State across rebuilds.
class StatefulWidget : public Widget {
 public:
  virtual std::unique_ptr<StateBase> createState() const = 0;
  std::unique_ptr<Element> createElement() const override;

 protected:
  using Widget::Widget;
};

// The mutable part of a StatefulWidget, owned by its element. Use State<W>. A callback or
// coroutine that may outlive the element holds `shared_from_this()` and checks mounted().
class StateBase : public std::enable_shared_from_this<StateBase> {
 public:
  virtual ~StateBase() = default;

  // True between initState and dispose.
  bool mounted() const { return context_ != nullptr; }
  BuildContext& context() const {
    assert(context_ && "context() of a state that is not mounted");
    return *context_;
  }
  // Runs `fn` and rebuilds this state's widget in the next frame. Ignored once disposed: a
  // late callback (a future completing after the screen went) must not touch anything.
  void setState(const std::function<void()>& fn = {});

  virtual void initState() {}
  virtual void didChangeDependencies() {}
  virtual WidgetPtr build(BuildContext& context) = 0;
  virtual void deactivate() {}
  virtual void activate() {}
  virtual void dispose() {}

 protected:
  const WidgetPtr& widgetPtr() const { return widget_; }

 private:
  friend class StatefulElement;
  virtual void didUpdateWidgetUntyped(const Widget& oldWidget) = 0;

  StatefulElement* element_ = nullptr;
  BuildContext* context_ = nullptr;
  WidgetPtr widget_;
};

// The state of a W: `widget()` is the current configuration.
template <class W>
class State : public StateBase {
 public:
  const W& widget() const { return static_cast<const W&>(*widgetPtr()); }
  // Called after the element took a new widget of the same type and key.
  virtual void didUpdateWidget(const W& oldWidget) { (void)oldWidget; }

 private:
  void didUpdateWidgetUntyped(const Widget& oldWidget) final {
    didUpdateWidget(static_cast<const W&>(oldWidget));
  }
};

class StatefulElement : public ComponentElement {
 public:
  explicit StatefulElement(WidgetPtr widget);
  ~StatefulElement() override;
  StateBase& state() const { return *state_; }
  void update(WidgetPtr newWidget) override;
  void unmount() override;
  void deactivate() override;
  void activate() override;
  void didChangeDependencies() override;

 protected:
  WidgetPtr build() override;
  void firstBuild() override;
  void performRebuild() override;

 private:
  std::shared_ptr<StateBase> state_;
  bool didChangeDependencies_ = false;
};

// A widget that shows one child and adds something around it.
class ProxyWidget : public Widget {
 public:
  const WidgetPtr& child() const { return child_; }

 protected:
  ProxyWidget(KeyPtr key, WidgetPtr child) : Widget(std::move(key)), child_(std::move(child)) {}

 private:
  WidgetPtr child_;
};

class ProxyElement : public ComponentElement {
 public:
  using ComponentElement::ComponentElement;
  void update(WidgetPtr newWidget) override;

 protected:
  WidgetPtr build() override;
  // Called after update, with the widget shown before.
  virtual void updated(const ProxyWidget& oldWidget) { (void)oldWidget; }
};

// Data that descendants read through dependOnInheritedWidgetOfExactType; they rebuild when a new
// widget of this type replaces it and updateShouldNotify says so.
class InheritedWidget : public ProxyWidget {
 public:
  virtual bool updateShouldNotify(const InheritedWidget& oldWidget) const = 0;
  std::unique_ptr<Element> createElement() const override;

 protected:
  using ProxyWidget::ProxyWidget;
};

class InheritedElement : public ProxyElement {
 public:
  using ProxyElement::ProxyElement;
  void mount(Element* parent, Slot slot) override;
  void activate() override;
  void addDependent(Element& dependent) { dependents_.insert(&dependent); }
  void removeDependent(Element& dependent) { dependents_.erase(&dependent); }
  std::size_t dependentCount() const { return dependents_.size(); }

 protected:
  void updated(const ProxyWidget& oldWidget) override;

 private:
  void updateInheritance();
  std::unordered_set<Element*> dependents_;
};

// A widget that builds with a callback: `make<Builder>({.builder = [](BuildContext& c) {...}})`.
class Builder : public StatelessWidget {
 public:
  struct Args {
    KeyPtr key = {};
    std::function<WidgetPtr(BuildContext&)> builder = {};
  };
  explicit Builder(Args args);
  WidgetPtr build(BuildContext& context) const override;

 private:
  std::function<WidgetPtr(BuildContext&)> builder_;
};

// A StatefulWidget whose state calls a builder with a setState to call: handy in tests.
class StatefulBuilder : public StatefulWidget {
 public:
  using SetState = std::function<void(const std::function<void()>&)>;
  struct Args {
    KeyPtr key = {};
    std::function<WidgetPtr(BuildContext&, const SetState&)> builder = {};
  };
  explicit StatefulBuilder(Args args);
  std::unique_ptr<StateBase> createState() const override;
  const std::function<WidgetPtr(BuildContext&, const SetState&)>& builder() const {
    return builder_;
  }

 private:
  std::function<WidgetPtr(BuildContext&, const SetState&)> builder_;
};

}  // namespace ui
