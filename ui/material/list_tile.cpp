#include "ui/material/list_tile.h"

#include "ui/material/colors.h"
#include "ui/material/ink_well.h"
#include "ui/material/theme.h"
#include "ui/widgets/basic.h"
#include "ui/widgets/container.h"
#include "ui/widgets/icon.h"
#include "ui/widgets/text.h"

namespace ui {

double ListTile::tileHeight() const {
  bool twoLine = args_.subtitle && !args_.isThreeLine;
  if (args_.isThreeLine) return args_.dense ? 76 : 88;
  if (twoLine) return args_.dense ? 64 : 72;
  return args_.dense ? 48 : 56;
}

WidgetPtr ListTile::build(BuildContext& context) const {
  const ThemeData& theme = Theme::of(context);
  Color selected = args_.selectedColor.value_or(theme.colorScheme.primary);
  std::optional<Color> iconColor = !args_.enabled   ? theme.disabledColor
                                   : args_.selected ? selected
                                                    : args_.iconColor.value_or(Colors::black45);
  std::optional<Color> textColor = !args_.enabled   ? std::optional<Color>(theme.disabledColor)
                                   : args_.selected ? std::optional<Color>(selected)
                                                    : args_.textColor;
  TextStyle titleStyle = theme.textTheme.titleMedium;
  if (args_.dense) titleStyle.fontSize = 13;
  if (textColor) titleStyle.color = textColor;
  TextStyle subtitleStyle = theme.textTheme.bodyMedium;
  subtitleStyle.color = textColor ? textColor : theme.textTheme.bodySmall.color;

  WidgetList row;
  if (args_.leading) {
    row.push_back(make<ConstrainedBox>({
        .constraints = BoxConstraints{args_.minLeadingWidth, kInfinity, 0, kInfinity},
        .child =
            make<IconTheme>({.data = IconThemeData{.color = iconColor}, .child = args_.leading}),
    }));
    row.push_back(make<SizedBox>({.width = args_.horizontalTitleGap}));
  }
  WidgetList lines;
  if (args_.title)
    lines.push_back(make<DefaultTextStyle>({.style = titleStyle, .child = args_.title}));
  if (args_.subtitle) {
    lines.push_back(make<DefaultTextStyle>({.style = subtitleStyle, .child = args_.subtitle}));
  }
  row.push_back(
      make<Expanded>({.child = make<Column>({.mainAxisAlignment = MainAxisAlignment::center,
                                             .crossAxisAlignment = CrossAxisAlignment::start,
                                             .children = lines})}));
  if (args_.trailing) {
    row.push_back(make<SizedBox>({.width = args_.horizontalTitleGap}));
    row.push_back(
        make<IconTheme>({.data = IconThemeData{.color = iconColor}, .child = args_.trailing}));
  }
  WidgetPtr tile = make<Container>({
      .padding = args_.contentPadding.value_or(EdgeInsets::symmetric(16, 0)),
      .color = args_.tileColor,
      .constraints = BoxConstraints{0, kInfinity, tileHeight(), kInfinity},
      .child = make<Padding>({.padding = EdgeInsets::symmetric(0, args_.minVerticalPadding),
                              .child = make<Row>({.children = row})}),
  });
  if (!args_.enabled || !args_.onTap) return tile;
  return make<InkWell>({.onTap = args_.onTap, .child = tile});
}

}  // namespace ui
