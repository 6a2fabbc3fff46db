#pragma once

#include <functional>
#include <utility>

namespace ui {

// Keeps a listener attached for as long as it lives: destroying, reassigning or cancelling the
// handle detaches the listener. A handle may outlive what it listens to; cancelling it then
// does nothing. Move-only.
class [[nodiscard]] Subscription {
 public:
  Subscription() = default;
  // A handle that calls `cancel` once, when it is cancelled or destroyed.
  explicit Subscription(std::function<void()> cancel) : cancel_(std::move(cancel)) {}
  ~Subscription() { cancel(); }
  Subscription(Subscription&& other) noexcept : cancel_(std::exchange(other.cancel_, {})) {}
  Subscription& operator=(Subscription&& other) noexcept {
    if (this != &other) {
      cancel();
      cancel_ = std::exchange(other.cancel_, {});
    }
    return *this;
  }
  Subscription(const Subscription&) = delete;
  Subscription& operator=(const Subscription&) = delete;

  // Detaches the listener now; later calls do nothing.
  void cancel() {
    if (auto c = std::exchange(cancel_, {})) c();
  }
  // True while the handle still holds a listener.
  bool active() const { return static_cast<bool>(cancel_); }

 private:
  std::function<void()> cancel_;
};

}  // namespace ui
