#pragma once

#include <string>

#include "module/src/features/assessments/domain/assessment.h"
#include "providers/widgets/consumer.h"

namespace velk {

// The "Drop-down" answer: an accordion with one panel per option, its picture as the body; the
// open panel is the answer being picked, and tapping it again clears the answer.
class AssessmentTypeDropDown : public providers::ConsumerWidget {
 public:
  struct Args {
    ui::KeyPtr key = {};
    Assessment assessment;
  };
  explicit AssessmentTypeDropDown(Args args)
      : ConsumerWidget(args.key), assessment_(std::move(args.assessment)) {}
  const Assessment& assessment() const { return assessment_; }
  ui::WidgetPtr build(ui::BuildContext& context, providers::WidgetRef& ref) const override;
  std::string typeName() const override { return "AssessmentTypeDropDown"; }

 private:
  Assessment assessment_;
};

// The "Multiple Choice" answer: the assessment's video above a two-column grid of option
// buttons; the highlighted button is the answer being picked.
class AssessmentTypeMultipleChoice : public providers::ConsumerWidget {
 public:
  struct Args {
    ui::KeyPtr key = {};
    Assessment assessment;
  };
  explicit AssessmentTypeMultipleChoice(Args args)
      : ConsumerWidget(args.key), assessment_(std::move(args.assessment)) {}
  const Assessment& assessment() const { return assessment_; }
  ui::WidgetPtr build(ui::BuildContext& context, providers::WidgetRef& ref) const override;
  std::string typeName() const override { return "AssessmentTypeMultipleChoice"; }

 private:
  Assessment assessment_;
};

}  // namespace velk
