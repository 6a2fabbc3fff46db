/*
 * Shows one video with iOS-style controls. ChewieController applies its settings to a
 * VideoPlayerController when created through create(): looping, initialisation and autoplay. It
 * then passes play, pause, seek and volume calls on to that video controller. Chewie stacks the
 * placeholder, the video and the controls in a box at the video's aspect ratio.
 * CupertinoControlsState listens to the video and keeps a copy (seen_) of the value it last built
 * from, and it drives a fade animation and a hide timer from changes to that value. Its callbacks
 * hold weak pointers, so a call that arrives after the state or controller is gone does nothing.
 */
#include "platform/widgets/chewie.h"

#include <algorithm>
#include <cassert>
#include <cstdio>
#include <vector>

#include "platform/widgets/video_player.h"
#include "ui/animation/animation_controller.h"
#include "ui/async/task_runner.h"
#include "ui/widgets/basic.h"
#include "ui/widgets/container.h"
#include "ui/widgets/gesture_detector.h"
#include "ui/widgets/icon.h"
#include "ui/widgets/layout_builder.h"
#include "ui/widgets/text.h"
#include "ui/widgets/ticker_provider.h"
#include "ui/widgets/transitions.h"

namespace platform {
namespace {

// Icons of the controls, in the code points of the Material Icons font on this machine.
constexpr int kPlayCodePoint = 0xE037;
constexpr int kPauseCodePoint = 0xE034;
constexpr int kReplayCodePoint = 0xE042;
constexpr int kVolumeUpCodePoint = 0xE050;
constexpr int kVolumeOffCodePoint = 0xE04F;
constexpr double kPlayIconSize = 18;
constexpr double kMuteIconSize = 16;
// Space around a button's icon, and after each time text.
constexpr double kButtonPadding = 6;
constexpr double kTextGap = 12;
constexpr double kTimeFontSize = 12;
// The progress bar: a rounded track across the bar's middle and a round handle.
constexpr double kTrackHeight = 5;
constexpr double kHandleRadius = 6;

}  // namespace

// Divides the count by 1,000,000 to get whole seconds, truncating, and clamps negatives to 0. For
// example, 3,725,000,000 gives 3725 s, which is 1 h, 2 min and 5 s, so the text is "01:02:05".
// 125,000,000 gives 125 s and so "02:05".
std::string formatDuration(ui::Duration position) {
  const long long seconds = std::max<long long>(0, position.count() / 1000000);
  const long long hours = seconds / 3600;
  char text[32];
  // Without hours the minutes never reach 60, so they need no wrapping. With hours they are taken
  // modulo 60.
  if (hours > 0) {
    std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld", hours, seconds / 60 % 60,
                  seconds % 60);
  } else {
    std::snprintf(text, sizeof text, "%02lld:%02lld", seconds / 60, seconds % 60);
  }
  return text;
}

// ---------------------------------------------------------------------------------------------
// ChewieController

std::shared_ptr<ChewieController> ChewieController::create(Args args) {
  // start() uses weak_from_this(), which is empty unless the object is already owned by a
  // shared_ptr. So it runs here and not in the constructor. A controller built with the
  // constructor alone never applies looping, initialisation or autoplay.
  auto controller = std::make_shared<ChewieController>(std::move(args));
  controller->start();
  return controller;
}

ChewieController::ChewieController(Args args) : args_(std::move(args)) {
  assert(args_.videoPlayerController && "a ChewieController needs a video player controller");
}

ChewieController::~ChewieController() = default;

// needsInit is true only when initialisation was asked for and the video is not initialised yet.
// Without autoplay, this only starts initialisation and ignores the result. With autoplay on an
// initialised video, playback starts at once. Otherwise playback starts when initialisation
// completes. For example, autoPlay=true and autoInitialize=false on a fresh video leads to
// initialise-then-play.
void ChewieController::start() {
  auto& video = *args_.videoPlayerController;
  video.setLooping(args_.looping);
  bool needsInit = (args_.autoInitialize || args_.autoPlay) && !video.value().isInitialized;
  if (!args_.autoPlay) {
    if (needsInit) (void)video.initialize();
    return;
  }
  if (!needsInit) {
    video.play();
    return;
  }
  // The completion holds only a weak pointer, so a pending initialisation does not keep the
  // controller alive. The callback skips play() if the controller is gone or disposed, or if
  // initialisation failed.
  std::weak_ptr<ChewieController> weak = weak_from_this();
  video.initialize().onComplete([weak](const ui::Future<void>& done) {
    auto self = weak.lock();
    if (!self || self->disposed_ || done.hasError()) return;
    self->args_.videoPlayerController->play();
  });
}

// Decides from the video's current isPlaying, not from anything the controls last showed.
void ChewieController::togglePause() {
  if (args_.videoPlayerController->value().isPlaying) {
    pause();
  } else {
    play();
  }
}

// Only sets the flag that a pending autoplay completion checks. The video and its state are left
// as they are.
void ChewieController::dispose() { disposed_ = true; }

// ---------------------------------------------------------------------------------------------
// Chewie

Chewie::Chewie(Args args) : StatelessWidget(args.key), controller_(std::move(args.controller)) {
  assert(controller_ && "a Chewie view needs a controller");
}

// Chewie does not listen to the video, so the aspect ratio is read from the value each time this
// widget is built. The stack's children are painted bottom to top: placeholder, video, controls.
// StackFit::expand makes each layer fill the aspect-ratio box.
ui::WidgetPtr Chewie::build(ui::BuildContext&) const {
  const auto& video = controller_->videoPlayerController();
  ui::WidgetList layers;
  if (controller_->placeholder()) layers.push_back(controller_->placeholder());
  layers.push_back(ui::make<VideoPlayer>({.controller = video}));
  if (controller_->showControls()) {
    layers.push_back(ui::make<CupertinoControls>({.controller = controller_}));
  }
  // The player repaints with every frame of the video: a layer of its own keeps that from
  // repainting the screen around it.
  return ui::make<ui::RepaintBoundary>({
      .child = ui::make<ui::Center>({
          .child = ui::make<ui::AspectRatio>({
              .aspectRatio = video->value().aspectRatio(),
              .child = ui::make<ui::Stack>({.fit = ui::StackFit::expand, .children = layers}),
          }),
      }),
  });
}

// ---------------------------------------------------------------------------------------------
// CupertinoControls

CupertinoControls::CupertinoControls(Args args) : StatefulWidget(args.key), args_(std::move(args)) {
  assert(args_.controller && "CupertinoControls need a controller");
}

namespace {

// State of the controls. hidden_ is whether the controls should be away, and fade_ is the opacity
// moving toward that. hideTimer_ and runner_ identify the one pending hide timer. dragging_ holds
// the controls while the progress bar is dragged.
class CupertinoControlsState : public ui::State<CupertinoControls> {
 public:
  // The fade starts at 1, so the controls begin shown. seen_ is captured before the listener is
  // added, so the first change is compared with the value the controls started from.
  void initState() override {
    fade_ = ui::AnimationController::make(
        {.vsync = &vsync_, .value = 1.0, .duration = CupertinoControls::kFadeDuration});
    seen_ = video().value();
    std::weak_ptr<ui::StateBase> weak = weak_from_this();
    subscription_ = video().addListener([weak] {
      auto self = std::static_pointer_cast<CupertinoControlsState>(weak.lock());
      if (self && self->mounted()) self->videoChanged();
    });
    // Playback the controller has already started counts as starting now.
    if (seen_.isPlaying) startHideTimer();
  }

  void didChangeDependencies() override { vsync_.update(context()); }

  // The timer is cancelled and the listener removed before the fade is disposed. After this, no
  // callback of this state is left pending on the runner or on the video.
  void dispose() override {
    cancelHideTimer();
    subscription_.cancel();
    fade_->dispose();
  }

  // seen_ is refreshed at each build, so the bars show, and videoChanged compares against, the
  // value last built. act turns a member function into a callback that does nothing once this
  // state is gone or unmounted. The Spacer pushes the bottom bar to the video's lower edge,
  // whether or not the top bar is there.
  ui::WidgetPtr build(ui::BuildContext&) override {
    seen_ = video().value();
    std::weak_ptr<ui::StateBase> weak = weak_from_this();
    auto act = [weak](void (CupertinoControlsState::*action)()) {
      return [weak, action] {
        auto self = std::static_pointer_cast<CupertinoControlsState>(weak.lock());
        if (self && self->mounted()) ((*self).*action)();
      };
    };
    ui::WidgetList rows;
    if (widget().controller()->allowMuting()) rows.push_back(fading(topBar(act)));
    rows.push_back(ui::make<ui::Spacer>({}));
    rows.push_back(fading(bottomBar(act)));
    // A tap anywhere on the video that no control takes brings the controls back.
    return ui::make<ui::GestureDetector>({
        .onTap = act(&CupertinoControlsState::showAndRestartTimer),
        .behavior = ui::HitTestBehavior::opaque,
        .child = ui::make<ui::Column>({.children = std::move(rows)}),
    });
  }

 private:
  using Act = std::function<std::function<void()>(void (CupertinoControlsState::*)())>;

  VideoPlayerController& video() { return *widget().controller()->videoPlayerController(); }
  const CupertinoControls::Args& look() { return widget().args(); }
  // During a fade-out hidden_ is already true, but the controls still count as visible until the
  // fade reaches 0. Until then they keep updating their time texts.
  bool fullyHidden() const { return hidden_ && fade_->isDismissed(); }

  // Rebuilds for what the controls show; hidden controls follow only what brings them back.
  void videoChanged() {
    const VideoPlayerValue& value = video().value();
    const bool started = value.isPlaying && !seen_.isPlaying;
    const bool stopped = !value.isPlaying && seen_.isPlaying;
    if (started) startHideTimer();
    if (stopped || (value.isCompleted && !seen_.isCompleted)) {
      // Paused or ended: the controls come back and stay.
      cancelHideTimer();
      if (hidden_) {
        show();
      } else {
        setState();
      }
      return;
    }
    if (fullyHidden()) {
      // No build will refresh seen_ here, so the flags are copied by hand. Without that, the next
      // call would compare against stale flags and detect the same start or stop again.
      seen_.isPlaying = value.isPlaying;
      seen_.isCompleted = value.isCompleted;
      return;
    }
    // A rebuild happens only when a field the bars display has changed. A change to any other
    // field of the value is ignored.
    if (value.isPlaying != seen_.isPlaying || value.isCompleted != seen_.isCompleted ||
        value.position != seen_.position || value.duration != seen_.duration ||
        value.buffered != seen_.buffered || value.volume != seen_.volume) {
      setState();
    }
  }

  // show() and hide() return early when already in the wanted state, so a repeated call does not
  // restart the fade. setState rebuilds so that IgnorePointer follows hidden_.
  void show() {
    if (!hidden_) return;
    hidden_ = false;
    fade_->forward();
    setState();
  }

  void hide() {
    if (hidden_) return;
    hidden_ = true;
    fade_->reverse();
    setState();
  }

  // The timer restarts only while playing, so a tap on paused controls shows them and leaves them
  // up.
  void showAndRestartTimer() {
    show();
    if (video().value().isPlaying) startHideTimer();
  }

  // Any earlier timer is cancelled first, so at most one is pending. The runner is remembered
  // because cancellation must go to the runner the timer was started on. When the timer fires, the
  // callback clears hideTimer_ first, since that timer no longer exists. It then hides only if the
  // video still plays and no drag is under way.
  void startHideTimer() {
    cancelHideTimer();
    ui::TaskRunner* runner = ui::TaskRunner::current();
    assert(runner && "the controls' hide timer needs a task runner on this thread");
    std::weak_ptr<ui::StateBase> weak = weak_from_this();
    runner_ = runner;
    hideTimer_ = runner->startTimer(widget().controller()->hideControlsTimer(), [weak] {
      auto self = std::static_pointer_cast<CupertinoControlsState>(weak.lock());
      if (!self || !self->mounted()) return;
      self->hideTimer_.reset();
      if (self->video().value().isPlaying && !self->dragging_) self->hide();
    });
  }

  void cancelHideTimer() {
    if (hideTimer_ && runner_) runner_->cancelTimer(*hideTimer_);
    hideTimer_.reset();
  }

  // If the video already reports playing at this point, the timer starts here. Otherwise the
  // started case in videoChanged starts it once playback begins.
  void togglePlay() {
    widget().controller()->togglePause();
    if (video().value().isPlaying) startHideTimer();
  }

  // The volume is saved before muting and restored on unmute. For example, a volume of 0.4 is
  // muted to 0, and the next tap sets it back to 0.4. If the volume was 0 without this button
  // having muted it, unmuting sets it to 1.0.
  void toggleMute() {
    const double volume = video().value().volume;
    if (volume > 0) {
      volumeBeforeMute_ = volume;
      widget().controller()->setVolume(0);
    } else {
      widget().controller()->setVolume(volumeBeforeMute_);
    }
    showAndRestartTimer();
  }

  // Hidden controls neither show nor take taps, which then reach the video. Each bar fades as a
  // layer of its own, so a frame of the fade redraws the bars alone and not the video under
  // them; the clip to the bar's box (whose margins keep what it paints inside) holds the
  // translucent group the fade is drawn through to the bar, instead of all that is redrawn.
  ui::WidgetPtr fading(ui::WidgetPtr child) {
    return ui::make<ui::IgnorePointer>({
        .ignoring = hidden_,
        .child = ui::make<ui::ClipRect>({
            .child = ui::make<ui::FadeTransition>({
                .opacity = fade_,
                .child = ui::make<ui::RepaintBoundary>({.child = std::move(child)}),
            }),
        }),
    });
  }

  ui::WidgetPtr icon(int codePoint, double size) {
    return ui::make<ui::Icon>(
        {.icon = ui::IconData{.codePoint = codePoint}, .size = size, .color = look().iconColor});
  }

  // The opaque detector makes the whole padded box, at bar height, take the tap, not just the
  // icon's glyph.
  ui::WidgetPtr button(std::function<void()> onTap, ui::WidgetPtr child) {
    return ui::make<ui::GestureDetector>({
        .onTap = std::move(onTap),
        .behavior = ui::HitTestBehavior::opaque,
        .child = ui::make<ui::Container>({
            .padding = ui::EdgeInsets::symmetric(kButtonPadding, 0),
            .height = CupertinoControls::kBarHeight,
            .child = ui::make<ui::Center>({.child = std::move(child)}),
        }),
    });
  }

  ui::WidgetPtr timeText(std::string text) {
    return ui::make<ui::Padding>({
        .padding = ui::EdgeInsets::only(0, 0, kTextGap, 0),
        .child = ui::Text::plain(
            std::move(text), ui::TextStyle{.color = look().iconColor, .fontSize = kTimeFontSize}),
    });
  }

  ui::BoxDecoration barDecoration() {
    return {.color = look().backgroundColor,
            .borderRadius = ui::BorderRadius::circular(CupertinoControls::kCornerRadius)};
  }

  // The mute button alone at the top right, in a rounded box of its own.
  ui::WidgetPtr topBar(const Act& act) {
    const bool muted = seen_.volume <= 0;
    return ui::make<ui::Padding>({
        // (A margin below too, which the space under the bar would take anyway, keeps the
        // bar's edge inside the clip it fades in.)
        .padding = ui::EdgeInsets::all(CupertinoControls::kMargin),
        .child = ui::make<ui::Row>({
            .children =
                {
                    ui::make<ui::Spacer>({}),
                    ui::make<ui::DecoratedBox>({
                        .decoration = barDecoration(),
                        .child = button(
                            act(&CupertinoControlsState::toggleMute),
                            icon(muted ? kVolumeOffCodePoint : kVolumeUpCodePoint, kMuteIconSize)),
                    }),
                },
        }),
    });
  }

  // Play/pause, the time played, the progress bar and the time left.
  ui::WidgetPtr bottomBar(const Act& act) {
    // Playing takes precedence over completed: pause while playing, replay once ended and stopped,
    // play otherwise.
    const int playIcon = seen_.isPlaying     ? kPauseCodePoint
                         : seen_.isCompleted ? kReplayCodePoint
                                             : kPlayCodePoint;
    // Clamped at zero, so a position past the duration shows "-00:00" instead of a negative time.
    const ui::Duration left = std::max(seen_.duration - seen_.position, ui::Duration(0));
    return ui::make<ui::Container>({
        .decoration = barDecoration(),
        .height = CupertinoControls::kBarHeight,
        .margin = ui::EdgeInsets::all(CupertinoControls::kMargin),
        .child = ui::make<ui::Row>({
            .children =
                {
                    button(act(&CupertinoControlsState::togglePlay), icon(playIcon, kPlayIconSize)),
                    timeText(formatDuration(seen_.position)),
                    ui::make<ui::Expanded>({.child = progressBar(act)}),
                    timeText("-" + formatDuration(left)),
                },
        }),
    });
  }

  // The track with the buffered ranges and the played part over it, and a handle; a tap or a
  // drag seeks, and the controls stay while a drag lasts.
  ui::WidgetPtr progressBar(const Act& act) {
    // The builder receives the bar's constraints after build returns, so it captures copies of the
    // colours and of seen_, not this state. It reaches the controller only through a weak pointer.
    auto controller = widget().controller();
    const ChewieProgressColors colors = controller->progressColors();
    const VideoPlayerValue value = seen_;
    std::weak_ptr<ChewieController> weak = controller;
    auto startDrag = act(&CupertinoControlsState::startDrag);
    auto endDrag = act(&CupertinoControlsState::endDrag);
    auto restart = act(&CupertinoControlsState::showAndRestartTimer);
    return ui::make<ui::Padding>(
        {
            .padding = ui::EdgeInsets::only(0, 0, kTextGap, 0),
            .child =
                ui::make<ui::LayoutBuilder>(
                    {
                        .builder =
                            [weak, colors, value, startDrag, endDrag, restart](
                                ui::BuildContext&, const ui::BoxConstraints& constraints) {
                              const double width = constraints.maxWidth;
                              const double height = CupertinoControls::kBarHeight;
                              // Seeks to the touched fraction of the bar's width, clamped to 0–1,
                              // times the duration read at the moment of the gesture. For example,
                              // a width of 200, a touch at dx 50 and a duration of 120 s seek to
                              // 30 s. A zero width returns early instead of dividing by it.
                              auto seek = [weak, width](ui::Offset local) {
                                auto c = weak.lock();
                                if (!c || width <= 0) return;
                                const double at = std::clamp(local.dx / width, 0.0, 1.0);
                                const auto& duration = c->videoPlayerController()->value().duration;
                                c->seekTo(
                                    ui::Duration(std::int64_t(at * double(duration.count()))));
                              };
                              // Each track piece is centred vertically in the bar and rounded to
                              // half its height. A reversed range gives width 0 instead of a
                              // negative width.
                              auto part = [height](double from, double to, ui::Color color) {
                                return ui::make<ui::Positioned>({
                                    .left = from,
                                    .top = (height - kTrackHeight) / 2,
                                    .width = std::max(0.0, to - from),
                                    .height = kTrackHeight,
                                    .child = ui::make<ui::DecoratedBox>(
                                        {.decoration =
                                             {
                                                 .color = color,
                                                 .borderRadius =
                                                     ui::BorderRadius::circular(kTrackHeight / 2),
                                             }}),
                                });
                              };
                              const double total = double(value.duration.count());
                              // Maps a time to an x position on the bar. When the duration is not
                              // known yet (0), every piece and the handle sit at 0.
                              auto at = [total, width](ui::Duration time) {
                                return total > 0 ? width * std::clamp(double(time.count()) / total,
                                                                      0.0, 1.0)
                                                 : 0;
                              };
                              // Pieces are painted in order, so the buffered ranges lie over the
                              // background and the played part lies over them.
                              ui::WidgetList parts{part(0, width, colors.backgroundColor)};
                              for (const DurationRange& range : value.buffered) {
                                parts.push_back(
                                    part(at(range.start), at(range.end), colors.bufferedColor));
                              }
                              const double played = at(value.position);
                              parts.push_back(part(0, played, colors.playedColor));
                              // The handle is centred on the played position, so at the ends it
                              // reaches past the bar by its radius. Clip::none on the stack keeps
                              // that overhang from being cut at the bar's own box.
                              parts.push_back(ui::make<ui::Positioned>({
                                  .left = played - kHandleRadius,
                                  .top = height / 2 - kHandleRadius,
                                  .width = kHandleRadius * 2,
                                  .height = kHandleRadius * 2,
                                  .child = ui::make<ui::DecoratedBox>(
                                      {.decoration =
                                           {
                                               .color = colors.handleColor,
                                               .shape = ui::BoxShape::circle,
                                           }}),
                              }));
                              // A tap seeks and restarts the hide timer. A drag start first stops
                              // the timer and then seeks. Each update seeks again. The end or a
                              // cancel restarts the timer if the video is playing.
                              return ui::make<ui::GestureDetector>({
                                  .onTapDown =
                                      [seek, restart](const ui::TapDownDetails& d) {
                                        seek(d.localPosition);
                                        restart();
                                      },
                                  .onHorizontalDragStart =
                                      [seek, startDrag](const ui::DragStartDetails& d) {
                                        startDrag();
                                        seek(d.localPosition);
                                      },
                                  .onHorizontalDragUpdate =
                                      [seek](const ui::DragUpdateDetails& d) {
                                        seek(d.localPosition);
                                      },
                                  .onHorizontalDragEnd =
                                      [endDrag](const ui::DragEndDetails&) { endDrag(); },
                                  .onHorizontalDragCancel = endDrag,
                                  .behavior = ui::HitTestBehavior::opaque,
                                  .child = ui::make<ui::SizedBox>({
                                      .width = width,
                                      .height = height,
                                      .child = ui::make<ui::Stack>({.clipBehavior = ui::Clip::none,
                                                                    .children = std::move(parts)}),
                                  }),
                              });
                            },
                    }),
        });
  }

  // The timer callback also checks dragging_. So a timer started during a drag, for example by
  // playback resuming, cannot hide the controls mid-drag.
  void startDrag() {
    dragging_ = true;
    cancelHideTimer();
  }

  void endDrag() {
    dragging_ = false;
    if (video().value().isPlaying) startHideTimer();
  }

  ui::StateTickerProvider vsync_;
  std::shared_ptr<ui::AnimationController> fade_;  // 1 shown, 0 hidden
  VideoPlayerController::Subscription subscription_;
  VideoPlayerValue seen_;
  bool hidden_ = false;
  bool dragging_ = false;
  // Used when unmuting a volume that was not muted through this button.
  double volumeBeforeMute_ = 1.0;
  ui::TaskRunner* runner_ = nullptr;
  std::optional<ui::TaskRunner::TimerId> hideTimer_;
};

}  // namespace

std::unique_ptr<ui::StateBase> CupertinoControls::createState() const {
  return std::make_unique<CupertinoControlsState>();
}

}  // namespace platform
