#pragma once

#include <memory>
#include <vector>

#include "ui/painting/display_list.h"
#include "ui/rendering/painting_context.h"
#include "ui/rendering/render_box.h"

namespace ui::testing_boxes {

// A leaf that wants a size (clamped by its constraints), takes hits and paints a rectangle.
class FixedBox : public RenderBox {
 public:
  explicit FixedBox(Size wanted = {}) : wanted_(wanted) {}
  void setWanted(Size s) {
    wanted_ = s;
    markNeedsLayout();
  }
  BoxConstraints lastConstraints;
  int layouts = 0;
  int paints = 0;
  void paint(PaintingContext& context, Offset offset) override {
    ++paints;
    context.canvas().drawRect(Rect::fromOffsetSize(offset, size()), Paint::fill(colors::kBlack));
  }

 protected:
  void performLayout() override {
    ++layouts;
    lastConstraints = constraints();
    setSize(constraints().constrain(wanted_));
  }
  Size computeDryLayout(const BoxConstraints& c) const override { return c.constrain(wanted_); }
  double computeMinIntrinsicWidth(double) const override { return wanted_.width; }
  double computeMaxIntrinsicWidth(double) const override { return wanted_.width; }
  double computeMinIntrinsicHeight(double) const override { return wanted_.height; }
  double computeMaxIntrinsicHeight(double) const override { return wanted_.height; }
  bool hitTestSelf(Offset) override { return true; }

 private:
  Size wanted_;
};

// Keeps render objects alive for a test (the widgets layer's elements own them in the app).
class Arena {
 public:
  template <class T, class... Args>
  T* make(Args&&... args) {
    auto owned = std::make_unique<T>(std::forward<Args>(args)...);
    T* raw = owned.get();
    objects_.push_back(std::move(owned));
    return raw;
  }

 private:
  std::vector<std::unique_ptr<RenderObject>> objects_;
};

}  // namespace ui::testing_boxes
