/*
 * Lays out an accordion of panels inside a MergeableMaterial. Each panel becomes a keyed slice
 * holding a beige card with a tappable header row and a body that cross-fades with overlapping
 * fade intervals, and keyed gaps set an open panel apart from its neighbours. The open flags come
 * from the widget's arguments on each build. A tap only forwards the panel index and its flag to
 * the expansion callback, so opening and closing depend on the caller rebuilding with new flags.
 * The header's indicator swaps between two icons with a turn-and-grow transition.
 */
#include "module/src/features/assessments/presentation/widgets/custom_expansion_panel.h"

#include <cassert>
#include <cmath>
#include <numbers>
#include <utility>

#include "module/src/constants/styles.h"
#include "ui/animation/curves.h"
#include "ui/animation/tween.h"
#include "ui/material/card.h"
#include "ui/material/ink_well.h"
#include "ui/material/mergeable_material.h"
#include "ui/widgets/basic.h"
#include "ui/widgets/container.h"
#include "ui/widgets/icon.h"
#include "ui/widgets/implicit_animations.h"
#include "ui/widgets/transitions.h"

namespace velk {

namespace {

constexpr int kOpenIconCodePoint = 0xE1F6;
constexpr int kClosedIconCodePoint = 0xE353;
constexpr ui::Color kOpenIconColor{0xFF49D054};
// The space left between an open panel and its neighbours.
constexpr double kGapSize = 16;

// Its child turned about its centre by the animation's value in whole turns.
ui::WidgetPtr rotationTransition(ui::AnimationPtr<double> turns, ui::WidgetPtr child) {
  return ui::make<ui::AnimatedBuilder>({
      .animation = turns,
      .builder =
          [turns](ui::BuildContext&, const ui::WidgetPtr& c) {
            // One turn is 2π radians, so a value of 0.75 turns the child by three quarters.
            return ui::Transform::rotate(turns->value() * 2 * std::numbers::pi, c);
          },
      .child = std::move(child),
  });
}

// The incoming indicator grows from nothing while turning the last quarter turn into place; the
// outgoing one runs the same motion backwards.
ui::WidgetPtr turnAndGrow(const ui::WidgetPtr& child, const ui::AnimationPtr<double>& animation) {
  // Over the same animation, the turn runs from 0.75 to 1.0 while the scale runs from 0 to 1, so
  // the icon ends upright at full size.
  return rotationTransition(ui::Tween<double>(0.75, 1.0).animate(animation),
                            ui::make<ui::ScaleTransition>({.scale = animation, .child = child}));
}

}  // namespace

// Has no state of its own and rebuilds the whole layout from the widget's arguments on each build.
class CustomExpansionPanelListState : public ui::State<CustomExpansionPanelList> {
 public:
  using Key = CustomExpansionPanelList::SaltedKey<const ui::BuildContext*, int>;

  ui::WidgetPtr build(ui::BuildContext& context) override {
    const auto& args = widget().args();
    // The build context's address salts every key, so the slices and gaps of two lists never share
    // a key.
    const ui::BuildContext* salt = &context;
    std::vector<ui::MergeableMaterialItem> items;
    const int count = static_cast<int>(args.children.size());
    for (int i = 0; i < count; ++i) {
      const CustomExpansionPanel& panel = args.children[static_cast<std::size_t>(i)];
      // 1. A gap before an open panel that follows a closed one.
      if (isChildExpanded(i) && i != 0 && !isChildExpanded(i - 1)) {
        // Added only when the previous panel is closed. After an open panel, its own after-gap
        // already separates the pair, so each pair gets one gap at most.
        items.push_back(ui::MaterialGap{.key = Key::make(salt, 2 * i - 1), .size = kGapSize});
      }
      // 2.-5. The header and its indicator.
      ui::WidgetPtr header = panel.headerBuilder(context, panel.isExpanded);
      // The two icons carry different value keys, so the switcher sees a new child whenever the
      // open flag changes and runs the transition.
      ui::WidgetPtr icon =
          panel.isExpanded
              ? ui::make<ui::Icon>({.key = ui::valueKey("icon1"),
                                    .icon = ui::IconData{.codePoint = kOpenIconCodePoint},
                                    .size = 35,
                                    .color = kOpenIconColor})
              : ui::make<ui::Icon>({.key = ui::valueKey("icon2"),
                                    .icon = ui::IconData{.codePoint = kClosedIconCodePoint},
                                    .size = 35,
                                    .color = panel.collapsedIconColor});
      // The icon switch runs linearly over 350 ms, independent of the panel's animation duration.
      ui::WidgetPtr indicator = ui::make<ui::Container>({
          .margin = ui::EdgeInsets::only(0, 0, 8, 0),
          .child = ui::make<ui::AnimatedSwitcher>({
              .child = std::move(icon),
              .duration = ui::milliseconds(350),
              .switchInCurve = ui::Curves::linear,
              .switchOutCurve = ui::Curves::linear,
              .transitionBuilder = turnAndGrow,
          }),
      });
      // 6. The header row.
      ui::WidgetPtr
          headerRow =
              ui::make<ui::Row>(
                  {
                      .children =
                          {
                              ui::make<ui::Expanded>(
                                  {
                                      .child =
                                          ui::make<ui::AnimatedContainer>(
                                              {
                                                  .margin = panel.isExpanded
                                                                ? args.expandedHeaderPadding
                                                                : ui::EdgeInsets{},
                                                  .duration = args.animationDuration,
                                                  .curve = ui::Curves::fastOutSlowIn,
                                                  .child =
                                                      ui::make<ui::ConstrainedBox>({
                                                          .constraints =
                                                              ui::BoxConstraints{0, ui::kInfinity,
                                                                                 48, ui::kInfinity},
                                                          .child = std::move(header),
                                                      }),
                                              }),
                                  }),
                              std::move(indicator),
                          },
                  });
      // 7. The whole header row is the tap target; the flag is read when the tap happens.
      auto* self = this;
      // The flag is read from the arguments at tap time and handed to the callback as it was
      // before the tap; the callback decides what changes.
      ui::WidgetPtr tapTarget = ui::make<ui::InkWell>({
          .onTap = [self, i] { self->handlePressed(self->isChildExpanded(i), i); },
          .child = std::move(headerRow),
      });
      // 8. The body cross-fades in and out.
      ui::WidgetPtr body = ui::make<ui::AnimatedCrossFade>({
          .firstChild = ui::make<ui::Container>({.height = 0}),
          .secondChild = panel.body,
          .crossFadeState =
              panel.isExpanded ? ui::CrossFadeState::showSecond : ui::CrossFadeState::showFirst,
          .duration = args.animationDuration,
          .firstCurve = ui::Interval::make(0.0, 0.6, ui::Curves::fastOutSlowIn),
          .secondCurve = ui::Interval::make(0.4, 1.0, ui::Curves::fastOutSlowIn),
          .sizeCurve = ui::Curves::fastOutSlowIn,
          .alignment = ui::Alignment::topCenter(),
      });
      // 9. The slice: a padded beige card holding the header and the body.
      items.push_back(ui::MaterialSlice{
          .key = Key::make(salt, 2 * i),
          .child = ui::make<ui::Padding>({
              .padding = ui::EdgeInsets::symmetric(0, 4),
              .child = ui::make<ui::Card>({
                  .color = kPanelBeigeColor,
                  .elevation = 3,
                  .shape = std::make_shared<const ui::RoundedRectangleBorder>(
                      ui::BorderSide::none(), kSmallBorderRadiusCircular),
                  .child = ui::make<ui::Column>({
                      .children = {std::move(tapTarget), std::move(body)},
                  }),
              }),
          }),
      });
      // 10. A gap after an open panel that is not the last.
      if (isChildExpanded(i) && i != count - 1) {
        // Skipped for the last panel, so the list never ends with a gap.
        items.push_back(ui::MaterialGap{.key = Key::make(salt, 2 * i + 1), .size = kGapSize});
      }
    }
    // The outer material has no elevation and no dividers; each card carries its own elevation of
    // 3.
    return ui::make<ui::MergeableMaterial>({
        .elevation = 0,
        .hasDividers = false,
        .children = std::move(items),
    });
  }

 private:
  // Reads the flag from the current widget's arguments, so a tap after a rebuild sees the latest
  // flags.
  bool isChildExpanded(int index) const {
    return widget().args().children[static_cast<std::size_t>(index)].isExpanded;
  }
  void handlePressed(bool isExpanded, int index) {
    // Forwards the values unchanged; nothing in this state toggles a flag.
    widget().args().expansionCallback(index, isExpanded);
  }
};

CustomExpansionPanelList::CustomExpansionPanelList(Args args)
    : StatefulWidget(args.key), args_(std::move(args)) {
  // Checked only in builds with assertions enabled; a tap calls the callback without any further
  // check.
  assert(args_.expansionCallback && "CustomExpansionPanelList needs an expansionCallback");
}

std::unique_ptr<ui::StateBase> CustomExpansionPanelList::createState() const {
  return std::make_unique<CustomExpansionPanelListState>();
}

}  // namespace velk
