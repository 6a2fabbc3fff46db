#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "providers/provider.h"
#include "ui/widgets/framework.h"

namespace providers {

// Makes a container available to the widgets below it, without owning it.
class UncontrolledProviderScope : public ui::InheritedWidget {
 public:
  struct Args {
    ui::KeyPtr key = {};
    ProviderContainer* container = nullptr;
    ui::WidgetPtr child;
  };
  explicit UncontrolledProviderScope(Args args);
  ProviderContainer& container() const { return *container_; }
  bool updateShouldNotify(const ui::InheritedWidget& oldWidget) const override;
  std::string typeName() const override { return "UncontrolledProviderScope"; }

 private:
  ProviderContainer* container_;
};

// Owns the container of its subtree, made with `overrides` when the scope is first built and
// disposed with the scope.
class ProviderScope : public ui::StatefulWidget {
 public:
  struct Args {
    ui::KeyPtr key = {};
    std::vector<Override> overrides;
    ui::WidgetPtr child;
  };
  explicit ProviderScope(Args args);
  std::unique_ptr<ui::StateBase> createState() const override;
  std::string typeName() const override { return "ProviderScope"; }

  const std::vector<Override>& overrides() const { return overrides_; }
  const ui::WidgetPtr& child() const { return child_; }

 private:
  std::vector<Override> overrides_;
  ui::WidgetPtr child_;
};

// The container of the nearest scope above `context`.
ProviderContainer& containerOf(ui::BuildContext& context);

// What consumer widgets and states use to reach providers. Watches and listens made during a
// build are replaced by those of the next build; all end when the widget leaves the tree.
class WidgetRef {
 public:
  explicit WidgetRef(ui::Element& element) : element_(element) {}

  // Reads and subscribes: a change rebuilds the widget.
  template <class L>
  typename L::Value watch(const L& listenable) {
    ui::Element* element = &element_;
    auto alive = alive_;
    auto subscription = container().listen(
        listenable, [element, alive](const typename L::Value*, const typename L::Value&) {
          if (*alive && element->mounted()) element->markNeedsBuild();
        });
    auto value = subscription->read();
    current_.push_back(std::move(subscription));
    return value;
  }
  template <class L>
  typename L::Value read(const L& listenable) {
    return container().read(listenable);
  }
  // Calls `listener` on each change until the next build replaces it.
  template <class L>
  void listen(const L& listenable, ProviderListener<typename L::Value> listener) {
    current_.push_back(container().listen(listenable, std::move(listener)));
  }
  ProviderContainer& container() { return containerOf(element_); }
  Reader reader() { return Reader(container()); }

  // Called by consumer elements around each build.
  void beginBuild();
  void endBuild();
  void closeAll();

 private:
  ui::Element& element_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  std::vector<std::unique_ptr<ProviderSubscriptionBase>> current_;
  std::vector<std::unique_ptr<ProviderSubscriptionBase>> previous_;
};

// A stateless widget whose build can watch providers.
class ConsumerWidget : public ui::Widget {
 public:
  virtual ui::WidgetPtr build(ui::BuildContext& context, WidgetRef& ref) const = 0;
  std::unique_ptr<ui::Element> createElement() const override;

 protected:
  using ui::Widget::Widget;
};

// A stateful widget whose state (a ConsumerState) can watch providers.
class ConsumerStatefulWidget : public ui::StatefulWidget {
 public:
  std::unique_ptr<ui::Element> createElement() const override;

 protected:
  using ui::StatefulWidget::StatefulWidget;
};

// The element behind a ConsumerStatefulWidget: a stateful element with a WidgetRef.
class ConsumerStatefulElement : public ui::StatefulElement {
 public:
  explicit ConsumerStatefulElement(ui::WidgetPtr widget);
  ~ConsumerStatefulElement() override;
  WidgetRef& ref() { return ref_; }
  void unmount() override;

 protected:
  ui::WidgetPtr build() override;

 private:
  WidgetRef ref_;
};

template <class W>
class ConsumerState : public ui::State<W> {
 public:
  WidgetRef& ref() const { return static_cast<ConsumerStatefulElement&>(this->context()).ref(); }
};

// Builds with a callback that gets a WidgetRef; `child` is passed through unchanged.
class Consumer : public ConsumerWidget {
 public:
  using BuilderFn = std::function<ui::WidgetPtr(ui::BuildContext&, WidgetRef&, ui::WidgetPtr)>;
  struct Args {
    ui::KeyPtr key = {};
    BuilderFn builder;
    ui::WidgetPtr child = {};
  };
  explicit Consumer(Args args);
  ui::WidgetPtr build(ui::BuildContext& context, WidgetRef& ref) const override;
  std::string typeName() const override { return "Consumer"; }

 private:
  BuilderFn builder_;
  ui::WidgetPtr child_;
};

}  // namespace providers
