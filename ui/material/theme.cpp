/*
 * Makes Theme publish its ThemeData through a private inherited widget and lets Theme::of find it,
 * falling back to a single shared light theme.
 */
#include "ui/material/theme.h"

#include "ui/widgets/icon.h"

namespace ui {
namespace {

// The inherited part of Theme; dependants rebuild whenever a new theme object arrives.
class InheritedTheme : public InheritedWidget {
 public:
  InheritedTheme(std::shared_ptr<const ThemeData> data, WidgetPtr child)
      : InheritedWidget(nullptr, std::move(child)), data_(std::move(data)) {}
  const ThemeData& data() const { return *data_; }
  bool updateShouldNotify(const InheritedWidget& oldWidget) const override {
    // This compares pointers, not contents: each Theme construction allocates a new ThemeData, so
    // a rebuilt Theme notifies its dependants even when the data is equal.
    return static_cast<const InheritedTheme&>(oldWidget).data_ != data_;
  }

 private:
  std::shared_ptr<const ThemeData> data_;
};

}  // namespace

const ThemeData& ThemeData::fallback() {
  // A function-local static, built on first use and shared after that.
  static const ThemeData kFallback = light();
  return kFallback;
}

Theme::Theme(Args args)
    : StatelessWidget(std::move(args.key)),
      data_(std::make_shared<const ThemeData>(std::move(args.data))),
      child_(std::move(args.child)) {}

const ThemeData& Theme::of(BuildContext& context) {
  const auto* theme = context.dependOnInheritedWidgetOfExactType<InheritedTheme>();
  return theme ? theme->data() : ThemeData::fallback();
}

WidgetPtr Theme::build(BuildContext&) const {
  return std::make_shared<const InheritedTheme>(
      data_, make<IconTheme>({.data = data_->iconTheme, .child = child_}));
}

}  // namespace ui
