#include "module/src/features/prescriptions/presentation/prescription_categories/prescription_categories_screen.h"

#include <exception>
#include <limits>

#include "module/src/common_widgets/custom_sliver_app_bar.h"
#include "module/src/common_widgets/powered_by_bottom.h"
#include "module/src/constants/styles.h"
#include "module/src/features/assessments/presentation/widgets/loading_view.h"
#include "module/src/features/prescriptions/presentation/prescription_categories/prescription_categories_controller.h"
#include "module/src/features/prescriptions/presentation/prescription_overview/prescription_overview_screen.h"
#include "module/src/features/prescriptions/presentation/widgets/empty_prescriptions.h"
#include "module/src/features/prescriptions/presentation/widgets/exercise_item.h"
#include "module/src/persistence/module_keys_manager.h"
#include "ui/material/page.h"
#include "ui/material/scaffold.h"
#include "ui/material/theme.h"
#include "ui/widgets/basic.h"
#include "ui/widgets/navigator.h"
#include "ui/widgets/scroll_controller.h"
#include "ui/widgets/scroll_view.h"
#include "ui/widgets/text.h"

namespace velk {

namespace {

constexpr double kTileSize = 125;
constexpr double kRowHeight = 175;

class PrescriptionCategoriesScreenState
    : public providers::ConsumerState<PrescriptionCategoriesScreen> {
 public:
  void initState() override {
    scrollController_ = ui::ScrollController::make();
    // Only the header's collapsed look and the footer's shadow follow the offset: the screen
    // rebuilds when the collapse test turns, not for every scroll step.
    scrollSubscription_ = scrollController_->addListener([this] {
      if (isSliverAppBarExpanded() != shownCollapsed_) setState();
    });
  }

  // The scroll view may still hold the controller while it goes; only the listener ends here.
  void dispose() override { scrollSubscription_ = {}; }

  ui::WidgetPtr build(ui::BuildContext& context) override;

 private:
  // True (the header's collapsed look) once the attached list has scrolled beyond the collapse
  // offset; false while no list is attached.
  bool isSliverAppBarExpanded() const {
    return scrollController_->positions().size() == 1 &&
           scrollController_->offset() > PrescriptionCategoriesScreen::kCollapseOffset;
  }

  // The rows of `segments`: the same widget as last time while the list is the same, so that a
  // rebuild for the header leaves the rows alone.
  const ui::WidgetPtr& rows(const std::vector<BodySegmentExercise>& segments) {
    if (!rows_ ||
        static_cast<const PrescriptioCategoriesList&>(*rows_).bodySegments() != segments) {
      rows_ = ui::make<PrescriptioCategoriesList>({.bodySegments = segments});
    }
    return rows_;
  }

  std::shared_ptr<ui::ScrollController> scrollController_;
  ui::Subscription scrollSubscription_;
  bool shownCollapsed_ = false;
  ui::WidgetPtr rows_;
};

ui::WidgetPtr PrescriptionCategoriesScreenState::build(ui::BuildContext&) {
  // 1-2. The controller's state and the starting page (for the close button).
  PrescriptionCategoriesState state = ref().watch(prescriptionCategoriesControllerProvider);
  const std::string startingPage = ref().watch(
      moduleKeysManagerProvider.select([](const ModuleKeys& k) { return k.startingPage(); }));

  // 3. One builder per state; only the list has the header and the scroll view. The collapsed
  //    look is taken only for the list: while loading or on error no list is shown, even though
  //    the one being replaced is still attached during this build.
  bool collapsed = false;
  ui::WidgetPtr body = state.when(
      [&](const std::vector<BodySegmentExercise>& segments) -> ui::WidgetPtr {
        collapsed = isSliverAppBarExpanded();
        ui::WidgetPtr content = segments.empty() ? EmptyPrescriptions::constant() : rows(segments);
        return ui::make<ui::CustomScrollView>({
            .controller = scrollController_,
            .slivers =
                {
                    ui::make<CustomSliverAppBar>({
                        .title = "PRESCRIPTIONS",
                        .subtitle = "Exercises curated for you to help your body move its best.",
                        .backgroundColor = kPrescriptionsAccentColor,
                        .isSliverAppBarExpanded = collapsed,
                        .showCloseButton = startingPage != "velkModuleMenu",
                    }),
                    content,
                },
        });
      },
      [](const std::exception_ptr& error, const std::string&) -> ui::WidgetPtr {
        return ui::make<ListErrorView>({.error = error});
      },
      []() -> ui::WidgetPtr { return LoadingView::constant(); });
  shownCollapsed_ = collapsed;

  // 4. The frame: no app bar of its own, the footer's shadow on once the header has collapsed.
  return ui::make<ui::Scaffold>({
      .body = body,
      .bottomNavigationBar = ui::make<PoweredByBottom>({.showShadow = collapsed}),
  });
}

// One row: the segment's label over its strip of tiles.
ui::WidgetPtr segmentRow(ui::BuildContext& context, const BodySegmentExercise& segment) {
  ui::TextStyle headingChanges;
  headingChanges.color = kPrescriptionsAccentColor;
  headingChanges.fontSize = 18;
  headingChanges.fontWeight = ui::FontWeight::w700;
  ui::WidgetPtr heading = ui::make<ui::Padding>({
      .padding = ui::EdgeInsets::symmetric(0, 16),
      .child =
          ui::Text::plain(segment.label().value_or(""),
                          ui::Theme::of(context).textTheme.titleMedium.copyWith(headingChanges)),
  });

  ui::WidgetPtr strip;
  ListView<Exercise> exercises = segment.prescribedExecises();
  if (exercises.empty()) {
    strip = ui::make<ui::Center>({.child = ui::Text::plain("No exercises for this category")});
  } else {
    // Every tile is made with its row; the strip lays out those in view.
    ui::BuildContext* tapped = &context;
    ui::WidgetList tiles;
    for (const Exercise& exercise : exercises) {
      tiles.push_back(ui::make<ui::Padding>({
          .padding = ui::EdgeInsets{.right = 8},
          .child = ui::make<ExerciseItem>({
              .exercise = exercise,
              // Opens the exercise over this screen, which stays as it was left.
              .onTap =
                  [tapped, exercise] {
                    if (!tapped->mounted()) return;
                    ui::Navigator::push(*tapped,
                                        ui::MaterialPageRoute::make({
                                            .builder =
                                                [exercise](ui::BuildContext&) {
                                                  return ui::make<PrescriptionOverviewScreen>(
                                                      {.exercise = exercise});
                                                },
                                        }));
                  },
              .width = kTileSize,
              .height = kTileSize,
          }),
      }));
    }
    strip = ui::make<ui::ListView>({
        .scrollDirection = ui::Axis::horizontal,
        .children = std::move(tiles),
    });
  }

  return ui::make<ui::Padding>({
      .padding = ui::EdgeInsets{.left = 20},
      .child = ui::make<ui::Column>({
          .crossAxisAlignment = ui::CrossAxisAlignment::start,
          .children =
              {
                  heading,
                  ui::make<ui::SizedBox>({
                      .width = std::numeric_limits<double>::infinity(),
                      .height = kRowHeight,
                      .child = strip,
                  }),
              },
      }),
  });
}

}  // namespace

const ui::WidgetPtr& PrescriptionCategoriesScreen::constant() {
  static const ui::WidgetPtr instance = std::make_shared<const PrescriptionCategoriesScreen>();
  return instance;
}

std::unique_ptr<ui::StateBase> PrescriptionCategoriesScreen::createState() const {
  return std::make_unique<PrescriptionCategoriesScreenState>();
}

ui::WidgetPtr PrescriptioCategoriesList::build(ui::BuildContext&) const {
  // Rows are built only as they scroll into view, from the list this widget shares.
  std::shared_ptr<const std::vector<BodySegmentExercise>> segments = bodySegments_;
  return ui::make<ui::SliverList>({
      .delegate = ui::SliverChildBuilderDelegate::make(
          [segments](ui::BuildContext& context, int index) {
            return segmentRow(context, (*segments)[std::size_t(index)]);
          },
          int(segments->size())),
  });
}

}  // namespace velk
