/*
 * Shows how many assessments have been updated out of those listed, computed from two watched
 * providers.
 */
#include "module/src/features/assessments/presentation/widgets/total_updated_text.h"

#include <memory>

#include "module/src/constants/styles.h"
#include "module/src/features/assessments/presentation/assessments_list/assessments_list_controller.h"
#include "ui/material/theme.h"
#include "ui/widgets/text.h"

namespace velk {

const ui::WidgetPtr& TotalUpdatedText::constant() {
  static const ui::WidgetPtr instance = std::make_shared<const TotalUpdatedText>();
  return instance;
}

ui::WidgetPtr TotalUpdatedText::build(ui::BuildContext& context, providers::WidgetRef& ref) const {
  // Both values are watched, so a change in either one rebuilds the text.
  const int count = ref.watch(completedAssessmentsCount);
  const AssessmentsListState list = ref.watch(assessmentsListControllerProvider);
  std::string text;
  // Without list data the text stays empty. With 3 completed and 10 listed it reads "You’ve
  // updated 3 of 10 assessments."
  if (const auto* assessments = list.valueOrNull()) {
    text = "You\u2019ve updated " + std::to_string(count) + " of " +
           std::to_string(assessments->size()) + " assessments.";
  }
  return ui::make<ui::Text>({
      .data = std::move(text),
      .style = ui::Theme::of(context).textTheme.bodyMedium.copyWith({.color = kWhiteColor}),
      .textAlign = ui::TextAlign::center,
  });
}

}  // namespace velk
