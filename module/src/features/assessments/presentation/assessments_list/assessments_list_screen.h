#pragma once

#include <memory>
#include <string>
#include <vector>

#include "module/src/features/assessments/domain/assessment.h"
#include "providers/widgets/consumer.h"
#include "ui/widgets/framework.h"

namespace velk {

// The home of the assessments feature: every assessment as a card under a collapsing header
// that counts the answered ones ("3/8 updated"). A tap on a card opens its preview.
class AssessmentsListScreen : public providers::ConsumerStatefulWidget {
 public:
  AssessmentsListScreen() = default;
  // The one shared instance.
  static const ui::WidgetPtr& constant();
  std::unique_ptr<ui::StateBase> createState() const override;
  std::string typeName() const override { return "AssessmentsListScreen"; }

  // How far the list may scroll before the header counts as collapsed.
  static constexpr double kCollapseOffset = 144.0;
};

// The cards of `assessments`, as a sliver: done ones green with a badge, the others beige.
class AssessmentsList : public ui::StatelessWidget {
 public:
  struct Args {
    ui::KeyPtr key = {};
    std::vector<Assessment> assessments = {};
  };
  explicit AssessmentsList(Args args)
      : StatelessWidget(args.key),
        assessments_(std::make_shared<const std::vector<Assessment>>(std::move(args.assessments))) {
  }
  const std::vector<Assessment>& assessments() const { return *assessments_; }
  ui::WidgetPtr build(ui::BuildContext& context) const override;
  std::string typeName() const override { return "AssessmentsList"; }

 private:
  std::shared_ptr<const std::vector<Assessment>> assessments_;
};

// The round green badge with a white tick on a done card.
class AssessmentIconStatus : public ui::StatelessWidget {
 public:
  AssessmentIconStatus() = default;
  ui::WidgetPtr build(ui::BuildContext& context) const override;
  std::string typeName() const override { return "AssessmentIconStatus"; }
};

}  // namespace velk
