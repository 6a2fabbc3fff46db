#pragma once

#include <cstdint>
#include <string>

#include "module/src/features/assessments/domain/assessment.h"
#include "providers/widgets/consumer.h"
#include "ui/widgets/framework.h"

namespace velk {

// One assessment before it is answered: its title, instruction video, cues and the
// "Input score" button that opens the answering screen. Loads the assessment by id.
class AssessmentPreviewScreen : public providers::ConsumerWidget {
 public:
  struct Args {
    ui::KeyPtr key = {};
    std::int64_t assessmentId = 0;
  };
  explicit AssessmentPreviewScreen(Args args)
      : ConsumerWidget(args.key), assessmentId_(args.assessmentId) {}
  std::int64_t assessmentId() const { return assessmentId_; }
  ui::WidgetPtr build(ui::BuildContext& context, providers::WidgetRef& ref) const override;
  std::string typeName() const override { return "AssessmentPreviewScreen"; }

 private:
  std::int64_t assessmentId_;
};

// The body of the preview once the assessment is there.
class AssessmentSliderItem : public ui::StatelessWidget {
 public:
  struct Args {
    ui::KeyPtr key = {};
    Assessment assessment;
  };
  explicit AssessmentSliderItem(Args args)
      : StatelessWidget(args.key), assessment_(std::move(args.assessment)) {}
  const Assessment& assessment() const { return assessment_; }
  ui::WidgetPtr build(ui::BuildContext& context) const override;
  std::string typeName() const override { return "AssessmentSliderItem"; }

 private:
  Assessment assessment_;
};

}  // namespace velk
