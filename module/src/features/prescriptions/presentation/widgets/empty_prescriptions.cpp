/*
 * Builds the empty state of the prescriptions list as a single sliver: a column of a spacer and
 * two centred navy lines of text that fills the space the viewport has left. constant() hands out
 * one shared instance, so every caller gets the same widget object.
 */
#include "module/src/features/prescriptions/presentation/widgets/empty_prescriptions.h"

#include <memory>

#include "module/src/constants/styles.h"
#include "ui/material/theme.h"
#include "ui/widgets/basic.h"
#include "ui/widgets/scroll_view.h"
#include "ui/widgets/text.h"

namespace velk {

const ui::WidgetPtr& EmptyPrescriptions::constant() {
  // A function-local static, created on the first call and returned by reference afterwards; the
  // reference stays valid for the life of the program.
  static const ui::WidgetPtr instance = std::make_shared<const EmptyPrescriptions>();
  return instance;
}

ui::WidgetPtr EmptyPrescriptions::build(ui::BuildContext& context) const {
  const ui::TextTheme& text = ui::Theme::of(context).textTheme;
  // These change styles are laid over the theme's styles through copyWith: the heading gets navy
  // and weight 800, the body only navy, so everything else comes from the theme.
  ui::TextStyle headingChanges;
  headingChanges.color = kDarkNavyColor;
  headingChanges.fontWeight = ui::FontWeight::w800;
  ui::TextStyle bodyChanges;
  bodyChanges.color = kDarkNavyColor;

  // The remaining space of the viewport, never less than the content and never the overscroll.
  return ui::make<ui::SliverFillRemaining>({
      .child = ui::make<ui::Padding>({
          .padding = ui::EdgeInsets::symmetric(76, 0),
          .child = ui::make<ui::Column>({
              .crossAxisAlignment = ui::CrossAxisAlignment::center,
              .children =
                  {
                      ui::make<ui::SizedBox>({.height = 130}),
                      ui::make<ui::Padding>({
                          .padding = ui::EdgeInsets::symmetric(32, 16),
                          .child = ui::make<ui::Text>({
                              .data = "You don\u2019t have any prescriptions\u2026 yet!",
                              .style = text.labelMedium.copyWith(headingChanges),
                              .textAlign = ui::TextAlign::center,
                          }),
                      }),
                      ui::make<ui::Text>({
                          .data = "Complete your assessments to get exercises prescribed for you.",
                          .style = text.bodyMedium.copyWith(bodyChanges),
                          .textAlign = ui::TextAlign::center,
                      }),
                  },
          }),
      }),
  });
}

}  // namespace velk
