/*
 * Draws the assessments home screen: a scroll view with a collapsing header that shows the
 * answered count, and one card per assessment. The screen's state watches the list and count
 * providers. It rebuilds on scroll only when the collapse test flips, and it keeps the cards
 * widget while the list is unchanged, so header-only rebuilds leave the cards alone.
 * `assessmentCard` styles done cards differently, and a tap on it pushes a preview route for that
 * assessment's id. `AssessmentsList` turns the shared vector into a lazily built sliver list, and
 * `AssessmentIconStatus` is the badge shown on done cards.
 */
#include "module/src/features/assessments/presentation/assessments_list/assessments_list_screen.h"

#include <memory>
#include <utility>

#include "module/src/common_widgets/cached_image.h"
#include "module/src/common_widgets/custom_sliver_app_bar.h"
#include "module/src/common_widgets/powered_by_bottom.h"
#include "module/src/constants/styles.h"
#include "module/src/features/assessments/presentation/assessment_preview_screen/assessment_preview_screen.h"
#include "module/src/features/assessments/presentation/assessments_list/assessments_list_controller.h"
#include "module/src/features/assessments/presentation/widgets/loading_view.h"
#include "module/src/persistence/module_keys_manager.h"
#include "ui/foundation/subscription.h"
#include "ui/material/card.h"
#include "ui/material/ink_well.h"
#include "ui/material/page.h"
#include "ui/material/progress_indicator.h"
#include "ui/material/scaffold.h"
#include "ui/material/theme.h"
#include "ui/widgets/basic.h"
#include "ui/widgets/container.h"
#include "ui/widgets/icon.h"
#include "ui/widgets/navigator.h"
#include "ui/widgets/scroll_controller.h"
#include "ui/widgets/scroll_view.h"
#include "ui/widgets/text.h"

namespace velk {

namespace {

// Fill colours for a done card and its badge, and the glyph of the badge's icon.
constexpr ui::Color kDoneCardColor{0xFFD3EFD6};
constexpr ui::Color kDoneBadgeColor{0xFF43BE4D};
constexpr int kDoneIconCodePoint = 0xE1F6;

class AssessmentsListScreenState : public providers::ConsumerState<AssessmentsListScreen> {
 public:
  void initState() override {
    // The controller is made here, before the first build, because `build` hands it to the scroll
    // view.
    scrollController_ = ui::ScrollController::make();
    // Only the header's collapsed look and the footer's shadow follow the offset: the screen
    // rebuilds when the collapse test turns, not for every scroll step.
    scrollSubscription_ = scrollController_->addListener([this] {
      // With `kCollapseOffset` at 144, scrolling from 100 to 150 flips the test to true while
      // `shownCollapsed_` is still false, so the screen rebuilds. A later step to 160 finds both
      // true and does nothing.
      if (isSliverAppBarExpanded() != shownCollapsed_) setState();
    });
  }

  void dispose() override {
    // The subscription is dropped before the controller, so the listener, which captures `this`,
    // is detached first.
    scrollSubscription_ = {};
    scrollController_.reset();
  }

  ui::WidgetPtr build(ui::BuildContext& context) override {
    providers::WidgetRef& r = ref();
    // Watching both providers means a change in either the list or the answered count rebuilds the
    // screen.
    const AssessmentsListState list = r.watch(assessmentsListControllerProvider);
    const int count = r.watch(completedAssessmentsCount);
    const ui::ThemeData& theme = ui::Theme::of(context);
    const ui::Color primary = theme.colorScheme.primary;
    const ui::TextStyle subtitleStyle =
        theme.textTheme.titleMedium.copyWith({.color = kWhiteColor, .fontSize = 18});
    // Only a change of `startingPage` rebuilds the screen through this watch. The close button is
    // hidden when that page is "velkModuleMenu".
    const std::string startingPage = r.watch(
        moduleKeysManagerProvider.select([](const ModuleKeys& k) { return k.startingPage(); }));
    // The collapsed look is taken only for the list: while loading or on error no list is shown,
    // even though the one being replaced is still attached during this build.
    bool collapsed = false;

    // `when` picks one branch: list data, error with its trace, or loading.
    ui::WidgetPtr body = list.when(
        [&](const std::vector<Assessment>& assessments) -> ui::WidgetPtr {
          collapsed = isSliverAppBarExpanded();
          // The subtitle reads count over list size. For example, 3 answered out of 8 gives "3/8
          // updated".
          return ui::make<ui::CustomScrollView>({
              .controller = scrollController_,
              .slivers =
                  {
                      ui::make<CustomSliverAppBar>({
                          .title = "ASSESSMENTS",
                          .subtitle = std::to_string(count) + "/" +
                                      std::to_string(assessments.size()) + " updated",
                          .subtitleStyle = subtitleStyle,
                          .backgroundColor = primary,
                          .isSliverAppBarExpanded = collapsed,
                          .showCloseButton = startingPage != "velkModuleMenu",
                      }),
                      cards(assessments),
                  },
          });
        },
        [](const std::exception_ptr& error, const std::string&) -> ui::WidgetPtr {
          return ui::make<ListErrorView>({.error = error});
        },
        []() -> ui::WidgetPtr { return LoadingView::constant(); });
    // The look this build showed is recorded here; the scroll listener compares against it to
    // decide on a rebuild.
    shownCollapsed_ = collapsed;

    // The footer's shadow follows the same collapsed flag as the header.
    return ui::make<ui::Scaffold>({
        .body = std::move(body),
        .bottomNavigationBar = ui::make<PoweredByBottom>({.showShadow = collapsed}),
    });
  }

 private:
  // True once the list has scrolled past the collapse offset (the header shows collapsed).
  bool isSliverAppBarExpanded() const {
    // `hasClients` is false until the scroll view attaches the controller, for example during the
    // first build, so `offset` is only read once a view exists. The null check covers the time
    // after `dispose`.
    return scrollController_ && scrollController_->hasClients() &&
           scrollController_->offset() > AssessmentsListScreen::kCollapseOffset;
  }

  // The cards of `assessments`: the same widget while the list is the same, so that a rebuild for
  // the header leaves the cards alone.
  const ui::WidgetPtr& cards(const std::vector<Assessment>& assessments) {
    // The vectors are compared element by element. So a refetch that returns equal assessments
    // keeps the old widget, and any difference builds a new one. The cast holds because `cards_`
    // is only ever set to an `AssessmentsList`.
    if (!cards_ || static_cast<const AssessmentsList&>(*cards_).assessments() != assessments) {
      cards_ = ui::make<AssessmentsList>({.assessments = assessments});
    }
    return cards_;
  }

  // Made in `initState` and released in `dispose`. While it lives, every build hands it to the
  // scroll view.
  ui::ScrollControllerPtr scrollController_;
  // Keeps the scroll listener attached until it is reset in `dispose`.
  ui::Subscription scrollSubscription_;
  // The collapsed flag from the last build. It is false whenever that build showed loading or an
  // error.
  bool shownCollapsed_ = false;
  // The last cards sliver, reused while the list compares equal.
  ui::WidgetPtr cards_;
};

// A card's look depends only on `hasUserData`: done cards are green with dark navy text and a
// badge, and the others are beige in the theme's label style.
ui::WidgetPtr assessmentCard(ui::BuildContext& context, const Assessment& assessment) {
  const ui::ThemeData& theme = ui::Theme::of(context);
  const bool done = assessment.hasUserData();
  const ui::TextStyle& labelLarge = theme.textTheme.labelLarge;
  // Titles are the large label style at weight 800. Descriptions keep that style's weight.
  ui::TextStyle titleStyle = labelLarge.copyWith({.fontWeight = ui::FontWeight::w800});
  ui::TextStyle descriptionStyle = labelLarge;
  if (done) {
    titleStyle.color = kDarkNavyColor;
    descriptionStyle.color = kDarkNavyColor;
  }
  // Only the id goes into the route builder, so the preview screen loads its own copy of the
  // assessment.
  const std::int64_t id = assessment.id();
  ui::BuildContext* tapped = &context;
  // Of every six parts of the row's width, two go to the thumbnail, three to the texts, and one to
  // the badge or an empty box. Undone cards therefore keep the same text width as done ones.
  return ui::make<ui::Padding>({
      .padding = ui::EdgeInsets::fromLTRB(16, 4, 16, 4),
      .child = ui::make<ui::Card>({
          .color = done ? kDoneCardColor : kPanelBeigeColor,
          .elevation = 3,
          .shape = std::make_shared<const ui::RoundedRectangleBorder>(ui::BorderSide::none(),
                                                                     kSmallBorderRadiusCircular),
          .child = ui::make<ui::InkWell>({
              .onTap =
                  [tapped, id] {
                    // Each tap pushes a new route, so quick repeated taps can stack several
                    // previews.
                    ui::Navigator::push(*tapped, ui::MaterialPageRoute::make({
                                                     .builder =
                                                         [id](ui::BuildContext&) {
                                                           return ui::make<AssessmentPreviewScreen>(
                                                               {.assessmentId = id});
                                                         },
                                                 }));
                  },
              .child = ui::make<ui::SizedBox>({
                  .height = 106,
                  .child = ui::make<ui::Row>({
                      .children =
                          {
                              ui::make<ui::Expanded>({
                                  .flex = 2,
                                  .child = ui::make<ui::Padding>({
                                      .padding = ui::EdgeInsets::all(8),
                                      .child = ui::make<ui::ClipRRect>({
                                          .borderRadius = kSmallBorderRadiusCircular,
                                          .clipBehavior = ui::Clip::antiAlias,
                                          .child = ui::make<ui::Container>({
                                              .color = kWhiteColor,
                                              .height = 68,
                                              .child = ui::make<CachedImage>({
                                                  .imageUrl = assessment.assessmentThumbnail(),
                                                  .height = 55,
                                                  .width = 55,
                                              }),
                                          }),
                                      }),
                                  }),
                              }),
                              ui::make<ui::Expanded>({
                                  .flex = 3,
                                  .child = ui::make<ui::Padding>({
                                      .padding = ui::EdgeInsets::only(16),
                                      .child = ui::make<ui::Column>({
                                          .mainAxisAlignment = ui::MainAxisAlignment::center,
                                          .crossAxisAlignment = ui::CrossAxisAlignment::start,
                                          .children =
                                              {
                                                  ui::make<ui::Text>({
                                                      .data = assessment.label(),
                                                      .style = titleStyle,
                                                  }),
                                                  ui::make<ui::Text>({
                                                      .data = assessment.description(),
                                                      .style = descriptionStyle,
                                                      .maxLines = 2,
                                                  }),
                                              },
                                      }),
                                  }),
                              }),
                              ui::make<ui::Expanded>({
                                  .flex = 1,
                                  .child = done ? std::make_shared<const AssessmentIconStatus>()
                                                : ui::SizedBox::expand(),
                              }),
                          },
                  }),
              }),
          }),
      }),
  });
}

}  // namespace

const ui::WidgetPtr& AssessmentsListScreen::constant() {
  // The static local is built on first call; every later call returns that same pointer.
  static const ui::WidgetPtr instance = std::make_shared<const AssessmentsListScreen>();
  return instance;
}

// Each mount gets its own state, with its own scroll controller and cached cards.
std::unique_ptr<ui::StateBase> AssessmentsListScreen::createState() const {
  return std::make_unique<AssessmentsListScreenState>();
}

ui::WidgetPtr AssessmentsList::build(ui::BuildContext&) const {
  // The builder shares the list with this widget.
  std::shared_ptr<const std::vector<Assessment>> assessments = assessments_;
  // The count is fixed when `build` runs; the builder is called only for indices 0 to count − 1.
  const int count = static_cast<int>(assessments->size());
  return ui::make<ui::SliverPadding>({
      .padding = ui::EdgeInsets::only(0, 8),
      .sliver = ui::make<ui::SliverList>({
          .delegate = ui::SliverChildBuilderDelegate::make(
              [assessments](ui::BuildContext& context, int index) {
                // The index comes from the delegate and stays within that count, so the cast and
                // the lookup stay in range.
                return assessmentCard(context, (*assessments)[static_cast<std::size_t>(index)]);
              },
              count),
      }),
  });
}

ui::WidgetPtr AssessmentIconStatus::build(ui::BuildContext&) const {
  // A 25 by 25 circle with a drop shadow, holding a 20 px white icon on the done colour.
  return ui::make<ui::Container>({
      .decoration =
          ui::BoxDecoration{
              .boxShadow = {ui::BoxShadow{
                  .color = kShadowColor, .offset = {0, 3}, .blurRadius = 6, .spreadRadius = 0}},
              .shape = ui::BoxShape::circle,
          },
      .width = 25,
      .height = 25,
      .child = ui::make<ui::CircleAvatar>({
          .child = ui::make<ui::Icon>({
              .icon = ui::IconData{.codePoint = kDoneIconCodePoint},
              .size = 20,
              .color = kWhiteColor,
          }),
          .backgroundColor = kDoneBadgeColor,
      }),
  });
}

}  // namespace velk
