#pragma once

#include <optional>
#include <string>

#include "ui/foundation/color.h"
#include "ui/painting/text_style.h"
#include "ui/widgets/framework.h"

namespace velk {

// The pinned collapsing header of the list screens: a big white title over the subtitle while the
// list is at the top, a small title on a square bar once it has scrolled (collapsed). A sliver,
// placed first in a CustomScrollView.
class CustomSliverAppBar : public ui::StatelessWidget {
 public:
  struct Args {
    ui::KeyPtr key = {};
    std::string title;
    std::string subtitle;
    std::optional<ui::TextStyle> subtitleStyle = {};
    ui::Color backgroundColor;
    // True once the list has scrolled far enough for the header to count as collapsed.
    bool isSliverAppBarExpanded = false;
    bool showCloseButton = false;
  };
  explicit CustomSliverAppBar(Args args) : StatelessWidget(args.key), args_(std::move(args)) {}
  const Args& args() const { return args_; }
  ui::WidgetPtr build(ui::BuildContext& context) const override;
  std::string typeName() const override { return "CustomSliverAppBar"; }

 private:
  Args args_;
};

}  // namespace velk
