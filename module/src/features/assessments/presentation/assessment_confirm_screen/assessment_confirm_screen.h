#pragma once

#include <string>

#include "module/src/features/assessments/domain/assessment.h"
#include "providers/widgets/consumer.h"
#include "ui/widgets/navigator.h"

namespace velk {

// The answering screen of one assessment: the question for the side being answered, the answer
// control of the assessment's type and "Confirm". It turns the answer state's changes into the
// "Switch sides" page, the "Test complete" page or the error dialog.
class AssessmentConfirmScreen : public providers::ConsumerWidget {
 public:
  struct Args {
    ui::KeyPtr key = {};
    Assessment assessment;
  };
  explicit AssessmentConfirmScreen(Args args)
      : ConsumerWidget(args.key), assessment_(std::move(args.assessment)) {}
  const Assessment& assessment() const { return assessment_; }
  ui::WidgetPtr build(ui::BuildContext& context, providers::WidgetRef& ref) const override;
  std::string typeName() const override { return "AssessmentConfirmScreen"; }

  // The route predicate of "See assessments": the assessments list as the directory opens it
  // (a modal route named "assessments" that does not handle the pop itself), or the module's
  // first route, which is never popped.
  static bool isAssessmentsListRoute(const ui::Route& route);

 private:
  // The answer control that the assessment's type names exactly, or a text saying there is none.
  static ui::WidgetPtr getAssessmentByType(const Assessment& assessment);

  Assessment assessment_;
};

}  // namespace velk
