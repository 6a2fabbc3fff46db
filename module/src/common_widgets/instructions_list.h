#pragma once

#include <string>
#include <vector>

#include "ui/foundation/color.h"
#include "ui/widgets/framework.h"

namespace velk {

// Instruction texts as a vertical timeline: one tile per text, a ringed dot on a white disc at
// the top of each, joined by thin grey lines. Shrink-wrapped, for use inside a scrolling page.
class InstructionsList : public ui::StatelessWidget {
 public:
  struct Args {
    ui::KeyPtr key = {};
    std::vector<std::string> items = {};
    ui::Color color = {};
  };
  explicit InstructionsList(Args args) : StatelessWidget(args.key), args_(std::move(args)) {}
  const Args& args() const { return args_; }
  ui::WidgetPtr build(ui::BuildContext& context) const override;
  std::string typeName() const override { return "InstructionsList"; }

 private:
  Args args_;
};

}  // namespace velk
