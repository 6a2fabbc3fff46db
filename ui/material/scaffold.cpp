/*
 * Builds the Scaffold as a column on a canvas Material, holding the app bar, the expanded body and
 * the bottom bar. The app bar and the body each sit under a MediaQuery that removes the padding
 * they should no longer see.
 */
#include "ui/material/scaffold.h"

#include "ui/material/material.h"
#include "ui/material/theme.h"
#include "ui/widgets/basic.h"
#include "ui/widgets/media_query.h"

namespace ui {

WidgetPtr Scaffold::build(BuildContext& context) const {
  const ThemeData& theme = Theme::of(context);
  const MediaQueryData& media = MediaQuery::of(context);
  WidgetList children;
  if (args_.appBar) {
    // The app bar gets the same removal flag that the body sets for a bottom bar, so its bottom
    // padding is dropped.
    children.push_back(make<MediaQuery>(
        {.data = media.removePadding(false, false, false, true), .child = args_.appBar}));
  }
  WidgetPtr body = args_.body ? args_.body : SizedBox::shrink();
  // The second flag follows appBar and the fourth follows bottomNavigationBar, so padding already
  // taken by a bar is removed from the body.
  body = make<MediaQuery>({
      .data = media.removePadding(false, args_.appBar != nullptr, false,
                                  args_.bottomNavigationBar != nullptr),
      .child = body,
  });
  // With a 300-pixel keyboard inset, the body gets 300 pixels of bottom padding, so it ends above
  // the keyboard.
  if (args_.resizeToAvoidBottomInset && media.viewInsets.bottom > 0) {
    body = make<Padding>(
        {.padding = EdgeInsets::only(0, 0, 0, media.viewInsets.bottom), .child = body});
  }
  // The body stretches across; the bars take their own height.
  children.push_back(make<Expanded>({.child = make<Align>({.child = make<SizedBox>({
                                                               .width = kInfinity,
                                                               .height = kInfinity,
                                                               .child = body,
                                                           })})}));
  if (args_.bottomNavigationBar) children.push_back(args_.bottomNavigationBar);
  return make<Material>({
      .type = MaterialType::canvas,
      .color = args_.backgroundColor.value_or(theme.scaffoldBackgroundColor),
      .child =
          make<Column>({.crossAxisAlignment = CrossAxisAlignment::stretch, .children = children}),
  });
}

}  // namespace ui
