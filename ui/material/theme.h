#pragma once

#include <memory>

#include "ui/material/theme_data.h"
#include "ui/widgets/framework.h"

namespace ui {

// Hands a ThemeData (and its icon theme) down the tree.
class Theme : public StatelessWidget {
 public:
  struct Args {
    KeyPtr key = {};
    ThemeData data = {};
    WidgetPtr child = {};
  };
  explicit Theme(Args args);
  // The theme above `context`, or the fallback light theme; the caller rebuilds when it changes.
  static const ThemeData& of(BuildContext& context);
  const ThemeData& data() const { return *data_; }
  WidgetPtr build(BuildContext& context) const override;

 private:
  std::shared_ptr<const ThemeData> data_;
  WidgetPtr child_;
};

}  // namespace ui
