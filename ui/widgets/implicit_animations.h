#pragma once

#include <functional>
#include <optional>

#include "ui/animation/animation.h"
#include "ui/animation/curves.h"
#include "ui/foundation/duration.h"
#include "ui/widgets/container.h"
#include "ui/widgets/framework.h"

namespace ui {

// A Container that animates to each new configuration over `duration` along `curve`: margin,
// padding, colour, decoration, width, height and alignment move from where they are to the new
// values (values set on only one side jump).
class AnimatedContainer : public StatefulWidget {
 public:
  struct Args {
    KeyPtr key = {};
    std::optional<Alignment> alignment = {};
    std::optional<EdgeInsets> padding = {};
    std::optional<Color> color = {};
    std::optional<BoxDecoration> decoration = {};
    std::optional<double> width = {};
    std::optional<double> height = {};
    std::optional<BoxConstraints> constraints = {};
    std::optional<EdgeInsets> margin = {};
    Clip clipBehavior = Clip::none;
    Duration duration = milliseconds(200);
    CurvePtr curve = Curves::linear;
    WidgetPtr child = {};
  };
  explicit AnimatedContainer(Args args);
  const Args& args() const { return args_; }
  std::unique_ptr<StateBase> createState() const override;

 private:
  Args args_;
};

enum class CrossFadeState { showFirst, showSecond };

// Fades between two children (and animates the size between theirs): showFirst shows the first,
// showSecond the second. The first's opacity is 1 - firstCurve(t), the second's secondCurve(t).
class AnimatedCrossFade : public StatefulWidget {
 public:
  struct Args {
    KeyPtr key = {};
    WidgetPtr firstChild = {};
    WidgetPtr secondChild = {};
    CrossFadeState crossFadeState = CrossFadeState::showFirst;
    Duration duration = milliseconds(200);
    std::optional<Duration> reverseDuration = {};
    CurvePtr firstCurve = Curves::linear;
    CurvePtr secondCurve = Curves::linear;
    CurvePtr sizeCurve = Curves::linear;
    Alignment alignment = Alignment::topCenter();
  };
  explicit AnimatedCrossFade(Args args);
  const Args& args() const { return args_; }
  std::unique_ptr<StateBase> createState() const override;

 private:
  Args args_;
};

// Builds the transition of a child coming in (animation 0 → 1) or going out (1 → 0).
using AnimatedSwitcherTransitionBuilder =
    std::function<WidgetPtr(const WidgetPtr& child, const AnimationPtr<double>& animation)>;

// Switches to a new child with a transition (a fade by default) whenever the child's type or key
// changes; the old child transitions out meanwhile. Children sit centred in a Stack.
class AnimatedSwitcher : public StatefulWidget {
 public:
  struct Args {
    KeyPtr key = {};
    WidgetPtr child = {};
    Duration duration = milliseconds(200);
    std::optional<Duration> reverseDuration = {};
    CurvePtr switchInCurve = Curves::linear;
    CurvePtr switchOutCurve = Curves::linear;
    AnimatedSwitcherTransitionBuilder transitionBuilder = {};
  };
  explicit AnimatedSwitcher(Args args);
  const Args& args() const { return args_; }
  std::unique_ptr<StateBase> createState() const override;

 private:
  Args args_;
};

}  // namespace ui
