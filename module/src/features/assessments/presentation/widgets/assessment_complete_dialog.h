#pragma once

#include <functional>
#include <optional>
#include <string>

#include "ui/widgets/framework.h"

namespace velk {

// The full-page content of the "Switch sides" and "Test complete" pages: the video in a white
// rounded box, a big white title, the content, a white button (only with `primaryAction`) and a
// white text button.
class AssessmentCompleteDialog : public ui::StatelessWidget {
 public:
  struct Args {
    ui::KeyPtr key = {};
    std::string title = {};
    ui::WidgetPtr content = {};
    std::string primaryLabel = {};
    std::function<void()> primaryAction = {};
    std::string secondaryLabel = {};
    std::function<void()> secondaryAction = {};
    std::optional<std::string> videoUrl = {};
  };
  explicit AssessmentCompleteDialog(Args args)
      : StatelessWidget(args.key), args_(std::move(args)) {}
  const Args& args() const { return args_; }
  ui::WidgetPtr build(ui::BuildContext& context) const override;
  std::string typeName() const override { return "AssessmentCompleteDialog"; }

 private:
  Args args_;
};

}  // namespace velk
