/*
 * Draws vertical timelines from a theme handed down the tree. Timeline places a TimelineTheme,
 * holding its own data or the inherited data, above a ListView whose items come from
 * TimelineTileBuilder. Each TimelineTile reads the theme to size and place its node column. The
 * indicators and connectors inside a tile read the same theme for their colours, sizes and
 * indents.
 */
#include "platform/widgets/timeline.h"

#include <algorithm>
#include <cmath>

#include "ui/widgets/basic.h"
#include "ui/widgets/container.h"
#include "ui/widgets/layout_builder.h"
#include "ui/widgets/scroll_view.h"

namespace platform {
namespace {

// Flex factors carry the indicator position to two decimal places.
constexpr double kFlexMultiplier = 100;

}  // namespace

TimelineTheme::TimelineTheme(Args args)
    : InheritedWidget(std::move(args.key), std::move(args.child)), data_(args.data) {}

TimelineThemeData TimelineTheme::of(ui::BuildContext& context) {
  const auto* theme = context.dependOnInheritedWidgetOfExactType<TimelineTheme>();
  // With no theme above, default data is returned, so these widgets also work outside a Timeline.
  return theme ? theme->data_ : TimelineThemeData{};
}

bool TimelineTheme::updateShouldNotify(const ui::InheritedWidget& oldWidget) const {
  // The defaulted equality compares every field, so any change to the data rebuilds dependents.
  return static_cast<const TimelineTheme&>(oldWidget).data_ != data_;
}

ui::WidgetPtr OutlinedDotIndicator::build(ui::BuildContext& context) const {
  TimelineThemeData theme = TimelineTheme::of(context);
  double size = args_.size.value_or(theme.indicatorSize());
  // A missing background is Color(0), a fully transparent fill, so only the border ring shows.
  return ui::make<ui::Container>({
      .decoration =
          ui::BoxDecoration{.color = args_.backgroundColor.value_or(ui::Color(0)),
                            .border = ui::Border::all(args_.color.value_or(theme.indicatorColor()),
                                                      args_.borderWidth),
                            .shape = ui::BoxShape::circle},
      .width = size,
      .height = size,
      .child = args_.child,
  });
}

ui::WidgetPtr DotIndicator::build(ui::BuildContext& context) const {
  TimelineThemeData theme = TimelineTheme::of(context);
  double size = args_.size.value_or(theme.indicatorSize());
  return ui::make<ui::Container>({
      .decoration = ui::BoxDecoration{.color = args_.color.value_or(theme.indicatorColor()),
                                      .shape = ui::BoxShape::circle},
      .width = size,
      .height = size,
      .child = args_.child,
  });
}

ui::WidgetPtr SolidLineConnector::build(ui::BuildContext& context) const {
  TimelineThemeData theme = TimelineTheme::of(context);
  double thickness = args_.thickness.value_or(theme.connectorThickness());
  // The indents pad the top and bottom of the line. The line is centred across the node, and its
  // infinite height takes all the height its parent allows; inside a tile, that is its flex share
  // of the node column.
  return ui::make<ui::Padding>({
      .padding = ui::EdgeInsets::only(0, args_.indent.value_or(theme.connectorTheme.indent), 0,
                                      args_.endIndent.value_or(theme.connectorTheme.endIndent)),
      .child = ui::make<ui::Center>({
          .child = ui::make<ui::SizedBox>({
              .width = thickness,
              .height = ui::kInfinity,
              .child =
                  ui::make<ui::ColoredBox>({.color = args_.color.value_or(theme.connectorColor())}),
          }),
      }),
  });
}

ui::WidgetPtr TimelineTile::build(ui::BuildContext& context) const {
  TimelineThemeData theme = TimelineTheme::of(context);
  double nodeWidth = args_.nodeWidth.value_or(theme.indicatorSize());
  // Positions outside [0, 1] are clamped, so the node never sits beyond the tile's edges.
  double nodePosition = std::clamp(args_.nodePosition.value_or(theme.nodePosition), 0.0, 1.0);
  double indicatorPosition =
      std::clamp(args_.indicatorPosition.value_or(theme.resolvedIndicatorPosition()), 0.0, 1.0);

  // The node: connectors share the height around the indicator by its position.
  int before = int(std::lround(indicatorPosition * kFlexMultiplier));
  int after = int(std::lround((1 - indicatorPosition) * kFlexMultiplier));
  ui::WidgetList node;
  if (before > 0) {
    node.push_back(ui::make<ui::Expanded>(
        {.flex = before,
         .child = args_.startConnector ? args_.startConnector : ui::SizedBox::shrink()}));
  }
  // A missing indicator or connector becomes a zero-size box, so the column's layout still holds.
  node.push_back(args_.indicator ? args_.indicator : ui::SizedBox::shrink());
  if (after > 0) {
    node.push_back(ui::make<ui::Expanded>(
        {.flex = after,
         .child = args_.endConnector ? args_.endConnector : ui::SizedBox::shrink()}));
  }
  ui::WidgetPtr nodeColumn = ui::make<ui::Column>({.children = std::move(node)});

  ui::WidgetPtr contents = args_.contents ? args_.contents : ui::SizedBox::shrink();
  // Captured by value into the layout closure, which runs later, during layout.
  ui::WidgetPtr opposite = args_.oppositeContents;
  return ui::make<ui::LayoutBuilder>({
      .builder = [=](ui::BuildContext&, const ui::BoxConstraints& constraints) -> ui::WidgetPtr {
        // The node column's left edge: its share of the width left beside it.
        double width = std::isfinite(constraints.maxWidth) ? constraints.maxWidth : nodeWidth;
        // With unbounded width, the width is taken as nodeWidth, so nodeLeft is 0. Example:
        // maxWidth 300, nodeWidth 15 and nodePosition 0.5 give nodeLeft (300 - 15) * 0.5 = 142.5.
        // The opposite contents then get 142.5, followed by a 15-wide gap and the contents in the
        // rest.
        double nodeLeft = std::max(0.0, (width - nodeWidth) * nodePosition);
        ui::WidgetList row;
        if (nodeLeft > 0) {
          row.push_back(ui::make<ui::SizedBox>(
              {.width = nodeLeft, .child = opposite ? opposite : ui::SizedBox::shrink()}));
        }
        // The row only reserves the node's width. The node itself is drawn by the Positioned
        // below, stretched from top to bottom, so its height follows the row, which the contents
        // set.
        row.push_back(ui::make<ui::SizedBox>({.width = nodeWidth}));
        row.push_back(ui::make<ui::Expanded>({.child = contents}));
        return ui::make<ui::Stack>({
            .children = {ui::make<ui::Row>({.crossAxisAlignment = ui::CrossAxisAlignment::start,
                                            .children = std::move(row)}),
                         ui::make<ui::Positioned>({.left = nodeLeft,
                                                   .top = 0,
                                                   .bottom = 0,
                                                   .width = nodeWidth,
                                                   .child = nodeColumn})},
        });
      },
  });
}

ui::WidgetPtr TimelineTileBuilder::build(ui::BuildContext& context, int index) const {
  ui::WidgetPtr start;
  ui::WidgetPtr end;
  if (connectorBuilder) {
    // The first tile gets no start connector and the last no end connector; with one item, neither
    // is asked for.
    if (index > 0) start = connectorBuilder(context, index, ConnectorType::start);
    if (index < itemCount - 1) end = connectorBuilder(context, index, ConnectorType::end);
  }
  return ui::make<TimelineTile>({
      .contents = contentsBuilder ? contentsBuilder(context, index) : nullptr,
      .oppositeContents =
          oppositeContentsBuilder ? oppositeContentsBuilder(context, index) : nullptr,
      .indicator = indicatorBuilder ? indicatorBuilder(context, index) : nullptr,
      .startConnector = start,
      .endConnector = end,
  });
}

ui::WidgetPtr Timeline::build(ui::BuildContext& context) const {
  // An explicit theme wins over the inherited one. Either way it is provided again here, so the
  // tiles, indicators and connectors read this data.
  TimelineThemeData theme = args_.theme ? *args_.theme : TimelineTheme::of(context);
  // Copied, and captured by value in the item closure, so each item is built from this copy.
  TimelineTileBuilder builder = args_.builder;
  return ui::make<TimelineTheme>({
      .data = theme,
      .child = ui::make<ui::ListView>({
          .shrinkWrap = args_.shrinkWrap,
          .padding = args_.padding,
          .itemBuilder = [builder](ui::BuildContext& c,
                                   int index) { return builder.build(c, index); },
          .itemCount = builder.itemCount,
      }),
  });
}

}  // namespace platform
