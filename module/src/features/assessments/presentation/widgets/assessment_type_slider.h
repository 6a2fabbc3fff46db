#pragma once

#include <memory>
#include <string>

#include "module/src/features/assessments/domain/assessment.h"
#include "providers/widgets/consumer.h"

namespace velk {

// The "Discrete slider" answer: the picture of the option under the handle above a slider over
// the option indices; the option where a drag ends is the answer.
class AssessmentTypeDiscreteSlider : public providers::ConsumerStatefulWidget {
 public:
  struct Args {
    ui::KeyPtr key = {};
    Assessment assessment;
  };
  explicit AssessmentTypeDiscreteSlider(Args args)
      : ConsumerStatefulWidget(args.key), assessment_(std::move(args.assessment)) {}
  const Assessment& assessment() const { return assessment_; }
  std::unique_ptr<ui::StateBase> createState() const override;
  std::string typeName() const override { return "AssessmentTypeDiscreteSlider"; }

 private:
  Assessment assessment_;
};

// The "Video-Slider" answer: the assessment's video, held paused, above a slider over its length
// in whole seconds; dragging scrubs the video, and the answer is the handle's share of the length
// with one decimal.
class AssessmentTypeSlider : public providers::ConsumerStatefulWidget {
 public:
  struct Args {
    ui::KeyPtr key = {};
    Assessment assessment;
  };
  explicit AssessmentTypeSlider(Args args)
      : ConsumerStatefulWidget(args.key), assessment_(std::move(args.assessment)) {}
  const Assessment& assessment() const { return assessment_; }
  std::unique_ptr<ui::StateBase> createState() const override;
  std::string typeName() const override { return "AssessmentTypeSlider"; }

  // `playBackTime / sliderMaximum` in fixed notation with one decimal: the exact value of the
  // double quotient rounded to the nearest tenth, a half upward ("0.3" for 1 of 4). A maximum of
  // 0 gives "NaN" or "Infinity".
  static std::string answerText(int playBackTime, double sliderMaximum);

 private:
  Assessment assessment_;
};

}  // namespace velk
