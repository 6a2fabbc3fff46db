#pragma once

#include <exception>
#include <functional>
#include <memory>
#include <optional>

#include "ui/async/future.h"
#include "ui/widgets/framework.h"

namespace ui {

enum class ConnectionState { none, waiting, active, done };

// What a FutureBuilder knows about its future when it builds.
template <class T>
struct AsyncSnapshot {
  ConnectionState connectionState = ConnectionState::none;
  std::optional<T> data = {};
  std::exception_ptr error = {};

  bool hasData() const { return data.has_value(); }
  bool hasError() const { return error != nullptr; }
};

// Builds from the latest state of a future: waiting, then done with a value or an error. A new
// future restarts it (keeping the last data, as the platform does); a result that arrives after a
// newer future was given, or after the builder went, is ignored.
template <class T>
class FutureBuilder : public StatefulWidget {
 public:
  struct Args {
    KeyPtr key = {};
    std::optional<Future<T>> future = {};
    std::optional<T> initialData = {};
    std::function<WidgetPtr(BuildContext&, const AsyncSnapshot<T>&)> builder = {};
  };
  explicit FutureBuilder(Args args) : StatefulWidget(args.key), args_(std::move(args)) {}
  const Args& args() const { return args_; }
  std::unique_ptr<StateBase> createState() const override;

 private:
  Args args_;
};

namespace detail {

template <class T>
class FutureBuilderState : public State<FutureBuilder<T>> {
 public:
  void initState() override {
    snapshot_.data = this->widget().args().initialData;
    subscribe();
  }
  void didUpdateWidget(const FutureBuilder<T>& old) override {
    const auto& now = this->widget().args().future;
    bool same = old.args().future.has_value() == now.has_value() &&
                (!now || sameFuture(*old.args().future, *now));
    if (same) return;
    ++generation_;
    snapshot_.connectionState = ConnectionState::none;
    subscribe();
  }
  WidgetPtr build(BuildContext& context) override {
    return this->widget().args().builder(context, snapshot_);
  }

 private:
  static bool sameFuture(const Future<T>& a, const Future<T>& b) { return a.sameAs(b); }
  void subscribe() {
    const auto& future = this->widget().args().future;
    if (!future) return;
    snapshot_.connectionState = ConnectionState::waiting;
    std::weak_ptr<StateBase> weak = this->weak_from_this();
    int generation = generation_;
    future->onComplete([weak, generation](const Future<T>& done) {
      auto self = std::static_pointer_cast<FutureBuilderState>(weak.lock());
      if (!self || !self->mounted() || self->generation_ != generation) return;
      self->setState([&] {
        self->snapshot_.connectionState = ConnectionState::done;
        if (done.hasError()) {
          self->snapshot_.error = done.error();
          self->snapshot_.data.reset();
        } else {
          self->snapshot_.error = nullptr;
          self->snapshot_.data = done.get();
        }
      });
    });
  }

  AsyncSnapshot<T> snapshot_;
  int generation_ = 0;
};

}  // namespace detail

template <class T>
std::unique_ptr<StateBase> FutureBuilder<T>::createState() const {
  return std::make_unique<detail::FutureBuilderState<T>>();
}

}  // namespace ui
