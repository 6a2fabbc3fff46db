#include "platform/widgets/chewie.h"

#include <algorithm>
#include <cassert>
#include <vector>

#include "platform/widgets/video_player.h"
#include "ui/widgets/basic.h"
#include "ui/widgets/container.h"
#include "ui/widgets/gesture_detector.h"
#include "ui/widgets/icon.h"
#include "ui/widgets/layout_builder.h"

namespace platform {
namespace {

// Icons of the player controls, in the code points of the Material Icons font on this machine.
const ui::IconData kPlayIcon{.codePoint = 0xE037};
constexpr int kPauseCodePoint = 0xE034;
constexpr int kReplayCodePoint = 0xE042;
constexpr double kBarHeight = 40;
constexpr double kTrackHeight = 5;
constexpr double kHandleRadius = 6;

}  // namespace

std::shared_ptr<ChewieController> ChewieController::create(Args args) {
  auto controller = std::make_shared<ChewieController>(std::move(args));
  controller->start();
  return controller;
}

ChewieController::ChewieController(Args args) : args_(std::move(args)) {
  assert(args_.videoPlayerController && "a ChewieController needs a video player controller");
}

ChewieController::~ChewieController() = default;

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
  std::weak_ptr<ChewieController> weak = weak_from_this();
  video.initialize().onComplete([weak](const ui::Future<void>& done) {
    auto self = weak.lock();
    if (!self || self->disposed_ || done.hasError()) return;
    self->args_.videoPlayerController->play();
  });
}

void ChewieController::togglePause() {
  if (args_.videoPlayerController->value().isPlaying) {
    pause();
  } else {
    play();
  }
}

void ChewieController::dispose() { disposed_ = true; }

Chewie::Chewie(Args args) : StatelessWidget(args.key), controller_(std::move(args.controller)) {
  assert(controller_ && "a Chewie view needs a controller");
}

ui::WidgetPtr Chewie::build(ui::BuildContext&) const {
  const auto& video = controller_->videoPlayerController();
  ui::WidgetList layers;
  if (controller_->placeholder()) layers.push_back(controller_->placeholder());
  layers.push_back(ui::make<VideoPlayer>({.controller = video}));
  if (controller_->showControls()) {
    layers.push_back(ui::make<PlayerControls>({.controller = controller_}));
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

PlayerControls::PlayerControls(Args args)
    : StatefulWidget(args.key), controller_(std::move(args.controller)) {}

namespace {

class PlayerControlsState : public ui::State<PlayerControls> {
 public:
  void initState() override {
    std::weak_ptr<ui::StateBase> weak = weak_from_this();
    subscription_ = widget().controller()->videoPlayerController()->addListener([weak] {
      auto self = std::static_pointer_cast<PlayerControlsState>(weak.lock());
      if (!self || !self->mounted()) return;
      const auto& value = self->widget().controller()->videoPlayerController()->value();
      // The controls change with the play state and the position, not with every frame.
      if (value.isPlaying != self->seen_.isPlaying || value.position != self->seen_.position ||
          value.duration != self->seen_.duration || value.isCompleted != self->seen_.isCompleted ||
          value.buffered != self->seen_.buffered) {
        self->setState();
      }
    });
  }
  void dispose() override { subscription_.cancel(); }

  ui::WidgetPtr build(ui::BuildContext&) override {
    auto controller = widget().controller();
    seen_ = controller->videoPlayerController()->value();
    int codePoint = seen_.isPlaying     ? kPauseCodePoint
                    : seen_.isCompleted ? kReplayCodePoint
                                        : kPlayIcon.codePoint;
    std::weak_ptr<ChewieController> weak = controller;
    auto button = ui::make<ui::GestureDetector>({
        .onTap =
            [weak] {
              if (auto c = weak.lock()) c->togglePause();
            },
        .behavior = ui::HitTestBehavior::opaque,
        .child = ui::make<ui::Padding>({
            .padding = ui::EdgeInsets::symmetric(8, 0),
            .child = ui::make<ui::Icon>({.icon = ui::IconData{.codePoint = codePoint},
                                         .size = 24,
                                         .color = ui::Color(0xFFFFFFFF)}),
        }),
    });
    return ui::make<ui::Column>({
        .mainAxisAlignment = ui::MainAxisAlignment::end,
        .children = {ui::make<ui::Container>({
            .color = ui::Color(0x66000000),
            .height = kBarHeight,
            .child = ui::make<ui::Row>({.children = {button, ui::make<ui::Expanded>({
                                                                 .child = progressBar(),
                                                             })}}),
        })},
    });
  }

 private:
  // The bar: background, buffered ranges, played part and a handle; dragging or tapping it
  // seeks.
  ui::WidgetPtr progressBar() {
    auto controller = widget().controller();
    ChewieProgressColors colors = controller->progressColors();
    double total = double(seen_.duration.count());
    double fraction = total > 0 ? std::clamp(double(seen_.position.count()) / total, 0.0, 1.0) : 0;
    std::vector<DurationRange> buffered = seen_.buffered;
    const ui::Duration duration = seen_.duration;
    std::weak_ptr<ChewieController> weak = controller;
    return ui::make<ui::Padding>({
        .padding = ui::EdgeInsets::only(0, 0, 12, 0),
        .child = ui::make<ui::LayoutBuilder>({
            .builder =
                [weak, colors, fraction, buffered, duration](
                    ui::BuildContext&, const ui::BoxConstraints& constraints) {
                  double width = constraints.maxWidth;
                  auto seek = [weak, width](ui::Offset local) {
                    auto c = weak.lock();
                    if (!c || width <= 0) return;
                    const auto& value = c->videoPlayerController()->value();
                    double at = std::clamp(local.dx / width, 0.0, 1.0);
                    c->seekTo(ui::Duration(std::int64_t(at * double(value.duration.count()))));
                  };
                  double played = width * fraction;
                  auto bar = [](double left, double barWidth, ui::Color color) {
                    return ui::make<ui::Positioned>({
                        .left = left,
                        .top = (kBarHeight - kTrackHeight) / 2,
                        .width = std::max(0.0, barWidth),
                        .height = kTrackHeight,
                        .child = ui::make<ui::DecoratedBox>(
                            {.decoration =
                                 {
                                     .color = color,
                                     .borderRadius = ui::BorderRadius::circular(4),
                                 }}),
                    });
                  };
                  auto handle = ui::make<ui::Positioned>({
                      .left = played - kHandleRadius,
                      .top = kBarHeight / 2 - kHandleRadius,
                      .width = kHandleRadius * 2,
                      .height = kHandleRadius * 2,
                      .child = ui::make<ui::DecoratedBox>(
                          {.decoration = {.color = colors.handleColor,
                                          .shape = ui::BoxShape::circle}}),
                  });
                  ui::WidgetList bars{bar(0, width, colors.backgroundColor)};
                  for (const DurationRange& range : buffered) {
                    const double start = std::clamp(range.startFraction(duration), 0.0, 1.0);
                    const double end = std::clamp(range.endFraction(duration), 0.0, 1.0);
                    bars.push_back(bar(width * start, width * (end - start), colors.bufferedColor));
                  }
                  bars.push_back(bar(0, played, colors.playedColor));
                  bars.push_back(handle);
                  return ui::make<ui::GestureDetector>({
                      .onTapDown = [seek](const ui::TapDownDetails& d) { seek(d.localPosition); },
                      .onHorizontalDragStart =
                          [seek](const ui::DragStartDetails& d) { seek(d.localPosition); },
                      .onHorizontalDragUpdate =
                          [seek](const ui::DragUpdateDetails& d) { seek(d.localPosition); },
                      .behavior = ui::HitTestBehavior::opaque,
                      .child = ui::make<ui::SizedBox>({
                          .width = width,
                          .height = kBarHeight,
                          .child = ui::make<ui::Stack>({
                              .clipBehavior = ui::Clip::none,
                              .children = std::move(bars),
                          }),
                      }),
                  });
                },
        }),
    });
  }

  VideoPlayerController::Subscription subscription_;
  VideoPlayerValue seen_;
};

}  // namespace

std::unique_ptr<ui::StateBase> PlayerControls::createState() const {
  return std::make_unique<PlayerControlsState>();
}

}  // namespace platform
