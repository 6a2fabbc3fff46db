#pragma once

#include <string>

#include "providers/widgets/consumer.h"

namespace velk {

// "You’ve updated N of M assessments." from the assessments list, in white; empty while the list
// holds no data (it is fetched again after every submission).
class TotalUpdatedText : public providers::ConsumerWidget {
 public:
  TotalUpdatedText() = default;
  static const ui::WidgetPtr& constant();
  ui::WidgetPtr build(ui::BuildContext& context, providers::WidgetRef& ref) const override;
  std::string typeName() const override { return "TotalUpdatedText"; }
};

}  // namespace velk
