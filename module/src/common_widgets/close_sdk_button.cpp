#include "module/src/common_widgets/close_sdk_button.h"

#include "ui/embedder/engine.h"
#include "ui/material/icon_button.h"
#include "ui/widgets/icon.h"
#include "ui/widgets/navigator.h"

namespace velk {

const ui::WidgetPtr& CloseSdkButton::constant() {
  static const ui::WidgetPtr instance = std::make_shared<const CloseSdkButton>();
  return instance;
}

ui::WidgetPtr CloseSdkButton::build(ui::BuildContext& context) const {
  ui::BuildContext* pressed = &context;
  return ui::make<ui::IconButton>({
      .onPressed =
          [pressed] {
            // 1. The host decides what leaving means; its answer is not awaited.
            if (ui::Engine* engine = ui::Engine::current()) engine->systemNavigatorPop();
            // 2. Back to the first route, whatever the host did.
            ui::Navigator::popUntil(*pressed,
                                    [](const ui::Route& route) { return route.isFirst(); });
          },
      .icon = ui::make<ui::Icon>({.icon = ui::IconData{.codePoint = 0xE16A}}),
  });
}

}  // namespace velk
