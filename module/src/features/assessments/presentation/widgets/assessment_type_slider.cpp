/*
 * Builds the two slider answers of the assessment screens and turns a slider position into answer
 * text. On every build, both states register a listener on the assessment's answer controller.
 * That listener resets their handle when newAnswerDue reports that a fresh answer is wanted. When
 * a drag ends, both hand the picked value to that controller through setPlaceholderAnswer. The
 * discrete slider maps its handle to an option index, while the video slider keeps a paused video
 * controller, moves the handle with the video's position and reports the handle's share of the
 * length through answerText.
 */
#include "module/src/features/assessments/presentation/widgets/assessment_type_slider.h"

#include <cmath>
#include <cstdio>
#include <optional>
#include <utility>
#include <vector>

#include "module/src/common_widgets/cached_image.h"
#include "module/src/common_widgets/custom_slider.h"
#include "module/src/common_widgets/video_player/empty_video.h"
#include "module/src/features/assessments/presentation/assessment_confirm_screen/assessment_confirm_controller.h"
#include "platform/media/video_player_controller.h"
#include "platform/widgets/video_player.h"
#include "ui/material/progress_indicator.h"
#include "ui/widgets/basic.h"
#include "ui/widgets/text.h"

namespace velk {

namespace {

// Whether the answer state asks for a new answer: the second side of a bilateral assessment is
// due, or every answer has been cleared.
bool newAnswerDue(const AssessmentConfirmState& state) {
  // For a bilateral assessment, an answered left side with no current or right answer means the
  // right side is still to come.
  const bool secondSideDue =
      state.assessment().isBilateral() && !state.currentAvailableAssessmentValue() &&
      state.leftAvailableAssessmentValue() && !state.rightAvailableAssessmentValue();
  // With all three answers empty the form starts over, as after a clearing.
  const bool cleared = !state.currentAvailableAssessmentValue() &&
                       !state.leftAvailableAssessmentValue() &&
                       !state.rightAvailableAssessmentValue();
  return secondSideDue || cleared;
}

// Calls `reset` whenever the answer state of `assessment` changes to one that asks for a new
// answer.
void listenForReset(providers::WidgetRef& ref, const Assessment& assessment,
                    std::function<void()> reset) {
  // The selector returns the whole state, so every change reaches the callback. Only the new state
  // is checked; the previous one, which may be absent, is ignored.
  ref.listen(
      assessmentConfirmControllerProvider(assessment).select([](const AssessmentConfirmState& s) {
        return s;
      }),
      [reset = std::move(reset)](const AssessmentConfirmState*,
                                 const AssessmentConfirmState& next) {
        if (newAnswerDue(next)) reset();
      });
}

// Hands `value` to the answer controller of `assessment` as a placeholder option.
void setPlaceholderAnswer(providers::WidgetRef& ref, const Assessment& assessment,
                          std::string value) {
  // The option is a blank one with only its value filled in, so the controller receives the picked
  // value without any other field of a real option.
  ref.read(assessmentConfirmControllerProvider(assessment).notifier())
      ->setAssessmentValue(AvailableAssessmentValue::blank().copyWith({.value = std::move(value)}));
}

// Keeps only the handle's position. The picked option is derived from it by rounding, both for the
// picture shown and for the answer sent.
class AssessmentTypeDiscreteSliderState
    : public providers::ConsumerState<AssessmentTypeDiscreteSlider> {
 public:
  ui::WidgetPtr build(ui::BuildContext&) override {
    const Assessment& assessment = widget().assessment();
    // 1. The pictures, an empty address for an option without one.
    const auto options = assessment.availableAssessmentValues();
    std::vector<std::string> pictures;
    for (const auto& option : options) {
      // An entry is kept even for an option without a picture, so picture indices and option
      // indices stay in step.
      pictures.push_back(option.assessmentValueImage().value_or(""));
    }
    // 2. The reset listener.
    listenForReset(ref(), assessment, [this] { setState([this] { sliderPosition_ = 0; }); });
    // 3. Nothing to pick.
    if (pictures.empty()) return ui::make<ui::Center>({.child = ui::Text::plain("Empty Values")});
    // 4. The picture under the handle above the slider.
    const auto index = static_cast<std::size_t>(std::lround(sliderPosition_));
    return ui::make<ui::Column>(
        {
            .children =
                {
                    ui::make<CachedImage>({
                        .imageUrl = pictures[std::min(index, pictures.size() - 1)],
                        .height = 250,
                        .width = 250,
                    }),
                    ui::make<CustomSlider>(
                        {
                            .values = {sliderPosition_},
                            .min = 0,
                            .max = static_cast<double>(pictures.size() - 1),
                            // 5. The option where the drag ends is the answer.
                            .onDragCompleted =
                                [this](int, double lowerValue, double) {
                                  // Stores the released position so the next build draws the
                                  // handle and the picture where the drag ended.
                                  setState([this, lowerValue] { sliderPosition_ = lowerValue; });
                                  const auto options =
                                      widget().assessment().availableAssessmentValues();
                                  // Uses the same rounding and clamping as build, over the options
                                  // read afresh from the widget, so the answer matches the picture
                                  // on screen.
                                  const auto picked = std::min(
                                      static_cast<std::size_t>(std::lround(sliderPosition_)),
                                      options.size() - 1);
                                  setPlaceholderAnswer(ref(), widget().assessment(),
                                                       options[picked].value());
                                },
                        }),
                },
        });
  }

 private:
  // A fractional index from 0 to the last option index. A reset returns it to 0, the first option.
  double sliderPosition_ = 0;
};

// Owns the video controller for the widget's lifetime: it is created and initialised in initState
// and released in dispose. Without a video, build shows the empty-video placeholder; until
// initialisation completes it shows a spinner; after that it shows the player and the scrubbing
// slider.
class AssessmentTypeSliderState : public providers::ConsumerState<AssessmentTypeSlider> {
 public:
  void initState() override {
    const auto& video = widget().assessment().assessmentVideo();
    // Without a video the controller stays empty, which build turns into the placeholder.
    if (!video) return;
    // 1. The video's own controller, initialised but never started.
    controller_ = platform::VideoPlayerController::network(*video);
    initializeVideoPlayerFuture_ = controller_->initialize();
    // The completion may arrive after the state is gone, so the callback holds only a weak pointer
    // and checks that the state is still mounted.
    std::weak_ptr<ui::StateBase> weak = weak_from_this();
    initializeVideoPlayerFuture_.onComplete([weak](const ui::Future<void>& done) {
      auto self = std::static_pointer_cast<AssessmentTypeSliderState>(weak.lock());
      // A completion after the control went is ignored.
      if (!self || !self->mounted()) return;
      self->setState([&self, &done] {
        self->initialized_ = true;
        // initialized_ is set even on failure, so the spinner gives way to the player. The maximum
        // then stays at 1.0 and the playback time stays unset.
        if (done.hasError()) return;
        const auto microseconds = self->controller_->value().duration.count();
        // Converts to whole seconds by integer division, so a length of 12,500,000 microseconds
        // gives a maximum of 12.
        self->sliderMaximum_ = static_cast<double>(microseconds / 1000000);
        self->playBackTime_ = 0;
      });
    });
    // Every report of the controller moves the handle to the video's position.
    controllerSubscription_ = controller_->addListener([this] {
      setState([this] {
        // Also truncated to whole seconds, so a position of 3.9 s puts the handle on 3.
        playBackTime_ = static_cast<int>(controller_->value().position.count() / 1000000);
      });
    });
  }

  void dispose() override {
    // The subscription is cancelled before the controller is released, so no report from the
    // controller reaches this state after disposal.
    controllerSubscription_.cancel();
    if (controller_) controller_->dispose();
  }

  ui::WidgetPtr build(ui::BuildContext&) override {
    // Only the handle returns to 0; the video itself is not sought back here.
    listenForReset(ref(), widget().assessment(),
                   [this] { setState([this] { playBackTime_ = 0; }); });
    if (!controller_) {
      return ui::make<ui::Column>(
          {.mainAxisSize = ui::MainAxisSize::min, .children = {EmptyVideo::constant()}});
    }
    if (!initialized_) {
      return ui::make<ui::Center>({.child = ui::make<ui::CircularProgressIndicator>({})});
    }
    return ui::make<ui::Column>(
        {
            .mainAxisSize = ui::MainAxisSize::min,
            .children =
                {
                    ui::make<ui::SizedBox>({
                        .height = 250,
                        .child = ui::make<ui::AspectRatio>({
                            .aspectRatio = controller_->value().aspectRatio(),
                            .child = ui::make<platform::VideoPlayer>({.controller = controller_}),
                        }),
                    }),
                    ui::make<ui::SizedBox>({.height = 30}),
                    ui::make<CustomSlider>(
                        {
                            .values = {static_cast<double>(playBackTime_.value_or(0))},
                            .min = 0,
                            .max = sliderMaximum_,
                            // 3. The picture follows the handle while it moves.
                            .onDragging =
                                [this](int, double lowerValue, double) {
                                  // The handle's value is truncated for the stored time and
                                  // floored for the seek. Both agree on this slider's non-negative
                                  // range, so 7.8 seeks to 7 s and shows 7.
                                  const int seconds = static_cast<int>(lowerValue);
                                  controller_->seekTo(
                                      ui::seconds(static_cast<int>(std::floor(lowerValue))));
                                  setState([this, seconds] { playBackTime_ = seconds; });
                                },
                            // 4. The answer is the handle's share of the length.
                            .onDragCompleted =
                                [this](int, double, double) {
                                  // The answer uses the last whole second stored while dragging,
                                  // not the fractional release point. For example, 15 of a
                                  // 60-second maximum gives 0.25, written "0.3".
                                  setPlaceholderAnswer(
                                      ref(), widget().assessment(),
                                      AssessmentTypeSlider::answerText(playBackTime_.value_or(0),
                                                                       sliderMaximum_));
                                },
                        }),
                },
        });
  }

 private:
  std::shared_ptr<platform::VideoPlayerController> controller_;
  ui::Future<void> initializeVideoPlayerFuture_;
  platform::VideoPlayerController::Subscription controllerSubscription_;
  // Stays false until the initialisation future completes, with or without an error.
  bool initialized_ = false;
  // Serves as the slider's maximum until a successful initialisation replaces it with the video's
  // length in seconds.
  double sliderMaximum_ = 1.0;
  // No value until the initialisation completes or the controller first reports.
  std::optional<int> playBackTime_;
};

}  // namespace

std::unique_ptr<ui::StateBase> AssessmentTypeDiscreteSlider::createState() const {
  return std::make_unique<AssessmentTypeDiscreteSliderState>();
}

std::unique_ptr<ui::StateBase> AssessmentTypeSlider::createState() const {
  return std::make_unique<AssessmentTypeSliderState>();
}

std::string AssessmentTypeSlider::answerText(int playBackTime, double sliderMaximum) {
  // A maximum of 0 gives NaN for a time of 0 and an infinity otherwise. Every other pair goes on
  // to the decimal form.
  const double quotient = static_cast<double>(playBackTime) / sliderMaximum;
  if (std::isnan(quotient)) return "NaN";
  if (std::isinf(quotient)) return quotient > 0 ? "Infinity" : "-Infinity";
  // The exact decimal expansion of the double (enough digits for every value it can hold at
  // this size), then a half-up rounding at the first decimal by hand.
  std::vector<char> buffer(1200);
  std::snprintf(buffer.data(), buffer.size(), "%.1100f", std::fabs(quotient));
  std::string digits(buffer.data());
  // The digits are of the absolute value; the sign is put back at the end.
  const auto point = digits.find('.');
  // Joins the integer digits and the first decimal into one digit string, so 0.25 gives "02".
  std::string kept = digits.substr(0, point) + digits.substr(point + 1, 1);
  // The second decimal of the exact expansion alone decides the rounding. 0.25 becomes "03", while
  // 0.95, stored as 0.94999…, stays "09".
  if (digits[point + 2] >= '5') {
    int i = static_cast<int>(kept.size()) - 1;
    // A carry runs leftward over nines, so "09" becomes "10", which reads 1.0.
    while (i >= 0 && kept[static_cast<std::size_t>(i)] == '9')
      kept[static_cast<std::size_t>(i--)] = '0';
    // All digits were nines, so the carry adds a digit: 9.96 gives "99", then "100", which reads
    // 10.0.
    if (i < 0) {
      kept.insert(kept.begin(), '1');
    } else {
      ++kept[static_cast<std::size_t>(i)];
    }
  }
  // Puts the point back before the last digit: "03" becomes "0.3" and "100" becomes "10.0".
  std::string text = kept.substr(0, kept.size() - 1) + "." + kept.substr(kept.size() - 1);
  // A negative quotient that rounds to zero, such as -0.04, is written "0.0" without a sign.
  if (quotient < 0 && text != "0.0") text = "-" + text;
  return text;
}

}  // namespace velk
