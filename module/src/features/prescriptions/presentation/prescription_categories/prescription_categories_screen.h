#pragma once

#include <memory>
#include <string>
#include <vector>

#include "module/src/features/prescriptions/domain/body_segment_exercise.h"
#include "providers/widgets/consumer.h"
#include "ui/widgets/framework.h"

namespace velk {

// The home of the prescriptions feature: a collapsing header over one row of exercise tiles per
// body segment. A tap on a tile opens that exercise's overview.
class PrescriptionCategoriesScreen : public providers::ConsumerStatefulWidget {
 public:
  PrescriptionCategoriesScreen() = default;
  // The one shared instance, so that a rebuild above that returns it keeps the screen's state.
  static const ui::WidgetPtr& constant();
  std::unique_ptr<ui::StateBase> createState() const override;
  std::string typeName() const override { return "PrescriptionCategoriesScreen"; }

  // How far the list may scroll before the header counts as collapsed (strictly beyond it).
  static constexpr double kCollapseOffset = 144.0;
};

// The rows of `bodySegments` as a lazily built sliver: per segment its label and a 175-high
// strip of exercise tiles that scrolls sideways (or a note that it has none).
class PrescriptioCategoriesList : public ui::StatelessWidget {
 public:
  struct Args {
    ui::KeyPtr key = {};
    std::vector<BodySegmentExercise> bodySegments = {};
  };
  explicit PrescriptioCategoriesList(Args args)
      : StatelessWidget(args.key),
        bodySegments_(std::make_shared<const std::vector<BodySegmentExercise>>(
            std::move(args.bodySegments))) {}
  const std::vector<BodySegmentExercise>& bodySegments() const { return *bodySegments_; }
  ui::WidgetPtr build(ui::BuildContext& context) const override;
  std::string typeName() const override { return "PrescriptioCategoriesList"; }

 private:
  std::shared_ptr<const std::vector<BodySegmentExercise>> bodySegments_;
};

}  // namespace velk
