#pragma once

#include <functional>
#include <string>

#include "module/src/features/prescriptions/domain/exercise.h"
#include "ui/widgets/framework.h"

namespace velk {

// One exercise tile of a prescriptions row: the exercise's picture on a white bordered card that
// runs `onTap` when tapped, with the exercise's name under it.
class ExerciseItem : public ui::StatelessWidget {
 public:
  struct Args {
    ui::KeyPtr key = {};
    Exercise exercise = Exercise(Exercise::Fields{});
    std::function<void()> onTap = {};
    double width = 0;
    double height = 0;
  };
  explicit ExerciseItem(Args args) : StatelessWidget(args.key), args_(std::move(args)) {}
  const Exercise& exercise() const { return args_.exercise; }
  const std::function<void()>& onTap() const { return args_.onTap; }
  double width() const { return args_.width; }
  double height() const { return args_.height; }
  ui::WidgetPtr build(ui::BuildContext& context) const override;
  std::string typeName() const override { return "ExerciseItem"; }

 private:
  Args args_;
};

}  // namespace velk
