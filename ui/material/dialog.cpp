/*
 * Builds Material dialogs and shows them as routes. Dialog centres a card-type Material inside
 * inset padding that grows by the media's view insets. AlertDialog stacks an optional title,
 * optional content and a spaced row of actions in a column, shrinks that column to its intrinsic
 * width and hands it to Dialog. showDialog pushes a general dialog route whose page is the
 * builder's widget, wrapped in a SafeArea when asked, and fades it in with an ease-out curve.
 */
#include "ui/material/dialog.h"

#include "ui/material/material.h"
#include "ui/material/theme.h"
#include "ui/rendering/proxy_box.h"
#include "ui/widgets/basic.h"
#include "ui/widgets/container.h"
#include "ui/widgets/media_query.h"
#include "ui/widgets/render_object_widget.h"
#include "ui/widgets/text.h"
#include "ui/widgets/transitions.h"

namespace ui {
namespace {

// Sizes its child to the child's widest natural width.
class IntrinsicWidthBox : public SingleChildRenderObjectWidget {
 public:
  // The key is null, since this widget is only made inside AlertDialog::build.
  explicit IntrinsicWidthBox(WidgetPtr child)
      : SingleChildRenderObjectWidget(nullptr, std::move(child)) {}
  // No updateRenderObject override is needed, because the widget carries no settings to pass on.
  std::unique_ptr<RenderObject> createRenderObject(BuildContext&) const override {
    return std::make_unique<RenderIntrinsicWidth>();
  }
};

// A new shape is made on each call, the same borderless 4-radius shape that Card uses.
ShapeBorderPtr dialogShape() {
  return std::make_shared<RoundedRectangleBorder>(BorderSide::none(), BorderRadius::circular(4));
}

}  // namespace

WidgetPtr Dialog::build(BuildContext& context) const {
  const ThemeData& theme = Theme::of(context);
  const MediaQueryData& media = MediaQuery::of(context);
  // The view insets add to the chosen padding, so a bottom view inset of 300 adds 300 to the
  // bottom padding and keeps the dialog clear of it.
  EdgeInsets inset = args_.insetPadding + media.viewInsets;
  // Center lets the dialog be smaller than the padded area, and the ConstrainedBox sets only the
  // 280 minimum width.
  return make<Padding>({
      .padding = inset,
      .child = make<Center>({
          .child = make<ConstrainedBox>({
              .constraints = BoxConstraints{280, kInfinity, 0, kInfinity},
              .child = make<Material>({
                  .type = MaterialType::card,
                  .elevation = args_.elevation.value_or(24),
                  .color = args_.backgroundColor.value_or(theme.dialogBackgroundColor),
                  .shape = args_.shape ? args_.shape : dialogShape(),
                  .clipBehavior = args_.clipBehavior,
                  .child = args_.child,
              }),
          }),
      }),
  });
}

WidgetPtr AlertDialog::build(BuildContext& context) const {
  const ThemeData& theme = Theme::of(context);
  WidgetList column;
  if (args_.title) {
    // With no content, the title takes a bottom padding of 20 itself. With content it takes 0,
    // because contentPadding (20 on top by default) makes the gap.
    EdgeInsets padding =
        args_.titlePadding.value_or(EdgeInsets::fromLTRB(24, 24, 24, args_.content ? 0 : 20));
    column.push_back(make<Padding>({
        .padding = padding,
        .child = make<DefaultTextStyle>(
            {.style = args_.titleTextStyle.value_or(theme.textTheme.titleLarge),
             .child = args_.title}),
    }));
  }
  // Only the content is Flexible. When the dialog is bounded in height, the title and actions keep
  // their size and the content gets what is left.
  if (args_.content) {
    column.push_back(make<Flexible>(
        {.child = make<Padding>({
             .padding = args_.contentPadding,
             .child = make<DefaultTextStyle>({
                 .style = args_.contentTextStyle.value_or(theme.textTheme.titleMedium),
                 .child = args_.content,
             }),
         })}));
  }
  if (!args_.actions.empty()) {
    WidgetList row;
    for (const WidgetPtr& action : args_.actions) {
      // A spacer goes only between two actions, so three actions become five children, two of them
      // SizedBoxes of actionsSpacing width.
      if (!row.empty()) row.push_back(make<SizedBox>({.width = args_.actionsSpacing}));
      row.push_back(action);
    }
    column.push_back(make<Padding>({
        .padding = args_.actionsPadding,
        .child = make<Row>({.mainAxisAlignment = MainAxisAlignment::end, .children = row}),
    }));
  }
  // The appearance fields pass through unchanged, and Dialog fills in defaults for the unset ones.
  // IntrinsicWidthBox makes the column as wide as its widest child, and stretch then widens every
  // row to that width.
  return make<Dialog>({
      .backgroundColor = args_.backgroundColor,
      .elevation = args_.elevation,
      .insetPadding = args_.insetPadding,
      .clipBehavior = args_.clipBehavior,
      .shape = args_.shape,
      .child = std::make_shared<const IntrinsicWidthBox>(make<Column>({
          .mainAxisSize = MainAxisSize::min,
          .crossAxisAlignment = CrossAxisAlignment::stretch,
          .children = column,
      })),
  });
}

// The builder and useSafeArea are copied out of args into the page builder's captures, because the
// page is built later, when args no longer exists.
Future<std::any> showDialog(BuildContext& context, DialogArgs args) {
  auto builder = std::move(args.builder);
  bool useSafeArea = args.useSafeArea;
  return showGeneralDialog(
      context,
      {
          .pageBuilder = [builder, useSafeArea](BuildContext& ctx, const AnimationPtr<double>&,
                                                const AnimationPtr<double>&) -> WidgetPtr {
            // This runs whenever the route builds its page.
            WidgetPtr page = builder(ctx);
            return useSafeArea ? WidgetPtr(make<SafeArea>({.child = page})) : page;
          },
          .barrierDismissible = args.barrierDismissible,
          .barrierLabel = args.barrierLabel,
          .barrierColor = args.barrierColor,
          .transitionDuration = milliseconds(150),
          .transitionBuilder = [](BuildContext&, const AnimationPtr<double>& animation,
                                  const AnimationPtr<double>&, WidgetPtr child) -> WidgetPtr {
            // Only the route's primary animation, eased out, drives the opacity; the secondary
            // animation is ignored.
            return make<FadeTransition>({
                .opacity = CurvedAnimation::make({.parent = animation, .curve = Curves::easeOut}),
                .child = std::move(child),
            });
          },
          .useRootNavigator = args.useRootNavigator,
          .routeSettings = std::move(args.routeSettings),
      });
}

}  // namespace ui
