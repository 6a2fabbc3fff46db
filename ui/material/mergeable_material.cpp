#include "ui/material/mergeable_material.h"

#include "ui/material/material.h"
#include "ui/material/theme.h"
#include "ui/widgets/basic.h"
#include "ui/widgets/container.h"

namespace ui {

WidgetPtr MergeableMaterial::build(BuildContext& context) const {
  const ThemeData& theme = Theme::of(context);
  Color divider = args_.dividerColor.value_or(theme.dividerColor);
  WidgetList column;
  WidgetList run;
  std::optional<Color> runColor;
  // Step 1: close a run of slices into one sheet.
  auto flush = [&] {
    if (run.empty()) return;
    column.push_back(make<Material>({
        .type = MaterialType::card,
        .elevation = args_.elevation,
        .color = runColor.value_or(theme.cardColor),
        .borderRadius = BorderRadius::circular(2),
        .child = make<Column>({.mainAxisSize = MainAxisSize::min,
                               .crossAxisAlignment = CrossAxisAlignment::stretch,
                               .children = run}),
    }));
    run.clear();
    runColor.reset();
  };
  // Step 2: walk the items; gaps end runs.
  for (const MergeableMaterialItem& item : args_.children) {
    if (const auto* gap = std::get_if<MaterialGap>(&item)) {
      flush();
      column.push_back(make<SizedBox>({.key = gap->key, .height = gap->size}));
      continue;
    }
    const auto& slice = std::get<MaterialSlice>(item);
    if (!runColor) runColor = slice.color;
    WidgetPtr child = slice.child ? slice.child : SizedBox::shrink();
    if (args_.hasDividers && !run.empty()) {
      child = make<Container>({
          .decoration = BoxDecoration{.border = Border{.top = BorderSide{divider, 0.5},
                                                       .right = BorderSide::none(),
                                                       .bottom = BorderSide::none(),
                                                       .left = BorderSide::none()}},
          .child = child,
      });
    }
    run.push_back(child);
  }
  flush();
  return make<Column>({.mainAxisSize = MainAxisSize::min,
                       .crossAxisAlignment = CrossAxisAlignment::stretch,
                       .children = column});
}

}  // namespace ui
