/*
 * Chooses what the video area shows. With no URL it shows the shared EmptyVideo; otherwise a
 * 200-high box holds a Consumer that watches the URL's notifier and maps its loading, error and
 * data states to a spinner, an error text or a VideoPlayerWidget.
 */
#include "module/src/common_widgets/video_player/cached_video_player.h"

#include "module/src/common_widgets/video_player/empty_video.h"
#include "module/src/common_widgets/video_player/video_player_controller_notifier.h"
#include "module/src/common_widgets/video_player/video_player_widget.h"
#include "module/src/utils/exception.h"
#include "ui/material/progress_indicator.h"
#include "ui/widgets/basic.h"
#include "ui/widgets/text.h"

namespace velk {

ui::WidgetPtr CachedVideoPlayer::build(ui::BuildContext&) const {
  // An absent URL never reaches the provider, so no notifier or controller is created.
  if (!args_.videoUrl) return EmptyVideo::constant();
  // URL and flag are copied into the builder's captures, so the lambda does not depend on this
  // widget staying alive.
  std::string url = *args_.videoUrl;
  bool showControls = args_.showControls;
  return ui::make<ui::SizedBox>({
      .height = 200,
      .child = ui::make<providers::Consumer>({
          .builder = [url, showControls](ui::BuildContext&, providers::WidgetRef& ref,
                                         ui::WidgetPtr) -> ui::WidgetPtr {
            // Watching rebuilds this builder whenever the URL's notifier changes state; widgets
            // with the same URL share one notifier.
            VideoControllerState state = ref.watch(videoPlayerControllerNotifierProvider(url));
            return state.when(
                [&](const VideoControllerPtr& controller) -> ui::WidgetPtr {
                  // Keying by URL makes the framework replace the player's state when the URL
                  // changes, instead of reusing a state bound to the old controller.
                  return ui::make<VideoPlayerWidget>({
                      .key = ui::ValueKey<std::string>::make(url),
                      .controller = controller,
                      .showControls = showControls,
                  });
                },
                [](const std::exception_ptr& error, const std::string&) -> ui::WidgetPtr {
                  // The second argument is not used; only the error's text is shown.
                  return ui::Text::plain("Error Occured " + textForm(error));
                },
                []() -> ui::WidgetPtr { return ui::make<ui::CircularProgressIndicator>({}); });
          },
      }),
  });
}

}  // namespace velk
