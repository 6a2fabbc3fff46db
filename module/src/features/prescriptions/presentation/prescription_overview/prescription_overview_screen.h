#pragma once

#include <string>

#include "module/src/features/prescriptions/domain/exercise.h"
#include "providers/widgets/consumer.h"
#include "ui/widgets/framework.h"

namespace velk {

// One prescribed exercise: its name, its video with playback controls and its instruction cues
// as a timeline, under a "PRESCRIPTIONS" app bar with the back control (and the close button
// unless the module stands on its own menu).
class PrescriptionOverviewScreen : public providers::ConsumerWidget {
 public:
  struct Args {
    ui::KeyPtr key = {};
    Exercise exercise = Exercise(Exercise::Fields{});
  };
  explicit PrescriptionOverviewScreen(Args args)
      : ConsumerWidget(args.key), exercise_(std::move(args.exercise)) {}
  const Exercise& exercise() const { return exercise_; }
  ui::WidgetPtr build(ui::BuildContext& context, providers::WidgetRef& ref) const override;
  std::string typeName() const override { return "PrescriptionOverviewScreen"; }

 private:
  Exercise exercise_;
};

}  // namespace velk
