#include "module/src/features/prescriptions/presentation/prescription_overview/prescription_overview_screen.h"

#include <vector>

#include "module/src/common_widgets/close_sdk_button.h"
#include "module/src/common_widgets/instructions_list.h"
#include "module/src/common_widgets/powered_by_bottom.h"
#include "module/src/common_widgets/video_player/cached_video_player.h"
#include "module/src/constants/styles.h"
#include "module/src/persistence/module_keys_manager.h"
#include "ui/material/app_bar.h"
#include "ui/material/scaffold.h"
#include "ui/material/theme.h"
#include "ui/widgets/basic.h"
#include "ui/widgets/text.h"

namespace velk {

ui::WidgetPtr PrescriptionOverviewScreen::build(ui::BuildContext& context,
                                                providers::WidgetRef& ref) const {
  // 1. The cue texts, in cue order (none when the exercise has no cues).
  std::vector<std::string> cues;
  if (auto exerciseCues = exercise_.exerciseCues()) {
    for (const ExerciseCue& cue : *exerciseCues) cues.push_back(cue.label());
  }

  // 2-3. The close button unless the module stands on its own menu.
  const std::string startingPage = ref.watch(
      moduleKeysManagerProvider.select([](const ModuleKeys& k) { return k.startingPage(); }));
  ui::WidgetList actions;
  if (startingPage != "velkModuleMenu") actions.push_back(CloseSdkButton::constant());

  // 4. The app bar: the theme's title style and icons, the automatic back control.
  ui::WidgetPtr appBar = ui::make<ui::AppBar>({
      .title = ui::Text::plain("PRESCRIPTIONS"),
      .actions = std::move(actions),
      .backgroundColor = kPrescriptionsAccentColor,
  });

  // 5. The name, the video, a gap and the instructions filling the rest.
  ui::TextStyle nameChanges;
  nameChanges.color = kTextGreyColor;
  nameChanges.fontWeight = ui::FontWeight::w800;
  ui::WidgetList children = {
      ui::make<ui::Padding>({
          .padding = ui::EdgeInsets::symmetric(0, 40),
          .child =
              ui::Text::plain(exercise_.name(),
                              ui::Theme::of(context).textTheme.headlineSmall.copyWith(nameChanges)),
      }),
      ui::make<CachedVideoPlayer>({.videoUrl = exercise_.exerciseVideo(), .showControls = true}),
      ui::make<ui::SizedBox>({.height = 32}),
  };
  if (!cues.empty()) {
    children.push_back(ui::make<ui::Expanded>({
        .flex = 1,
        .child = ui::make<InstructionsList>(
            {.items = std::move(cues), .color = kPrescriptionsAccentColor}),
    }));
  }
  ui::WidgetPtr body = ui::make<ui::Center>({
      .child = ui::make<ui::Padding>({
          .padding = ui::EdgeInsets::symmetric(16, 0),
          .child = ui::make<ui::Column>({
              .mainAxisAlignment = ui::MainAxisAlignment::start,
              .mainAxisSize = ui::MainAxisSize::max,
              .crossAxisAlignment = ui::CrossAxisAlignment::center,
              .children = std::move(children),
          }),
      }),
  });

  // 6. The frame, with the footer flat.
  return ui::make<ui::Scaffold>({
      .appBar = appBar,
      .body = body,
      .bottomNavigationBar = ui::make<PoweredByBottom>({.showShadow = false}),
  });
}

}  // namespace velk
