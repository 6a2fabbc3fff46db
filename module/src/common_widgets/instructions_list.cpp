/*
 * Lays out instruction strings as a vertical timeline with one tile per string. Each tile has
 * padded plain text for its content, a ringed dot on a shadowed white disc for its indicator, and
 * a solid line connecting it to the next tile. The builders are called lazily by index, so the
 * strings are copied into shared storage that the content lambda keeps alive.
 */
#include "module/src/common_widgets/instructions_list.h"

#include "module/src/constants/styles.h"
#include "platform/widgets/timeline.h"
#include "ui/widgets/basic.h"
#include "ui/widgets/container.h"
#include "ui/widgets/text.h"

namespace velk {

ui::WidgetPtr InstructionsList::build(ui::BuildContext&) const {
  // The lambda below can run after this widget is gone, so it owns a shared copy of the strings
  // rather than pointing into args_. An empty list gives an itemCount of 0 and no tiles.
  auto items = std::make_shared<const std::vector<std::string>>(args_.items);
  // Positions of 0 put each indicator at the start of its tile; the connector lines use a fixed
  // colour at thickness 1, independent of args_.color.
  platform::TimelineThemeData theme{
      .color = args_.color,
      .nodePosition = 0,
      .indicatorPosition = 0,
      .indicatorTheme = {.size = 16, .position = 0},
      .connectorTheme = {.color = ui::Color(0xFF707070), .thickness = 1},
  };
  return platform::Timeline::tileBuilder({
      .theme = theme,
      .padding = ui::EdgeInsets::only(40, 0, 40, 0),
      .shrinkWrap = true,
      .builder = {
          .itemCount = int(items->size()),
          .contentsBuilder = [items](ui::BuildContext&, int index) -> ui::WidgetPtr {
            // The index always lies below itemCount, the vector's size, so the lookup stays in
            // range.
            return ui::make<ui::Padding>({
                .padding = ui::EdgeInsets::only(16, 16, 0, 16),
                .child = ui::Text::plain((*items)[std::size_t(index)]),
            });
          },
          .indicatorBuilder = [](ui::BuildContext&, int) -> ui::WidgetPtr {
            // The 8 of vertical padding keeps the 16-size dot clear of the connectors above and
            // below it.
            return ui::make<ui::Padding>(
                {
                    .padding = ui::EdgeInsets::symmetric(0, 8),
                    .child =
                        ui::make<ui::Container>(
                            {
                                .decoration =
                                    ui::BoxDecoration{
                                        .color = kWhiteColor,
                                        .boxShadow = {ui::BoxShadow{.color = kShadowColor,
                                                                    .offset = {0, 2},
                                                                    .blurRadius = 4}},
                                        .shape = ui::BoxShape::circle,
                                    },
                                .child =
                                    ui::make<platform::OutlinedDotIndicator>({.borderWidth = 1}),
                            }),
                });
          },
          .connectorBuilder = [](ui::BuildContext&, int, platform::ConnectorType) -> ui::WidgetPtr {
            return ui::make<platform::SolidLineConnector>({});
          },
      },
  });
}

}  // namespace velk
