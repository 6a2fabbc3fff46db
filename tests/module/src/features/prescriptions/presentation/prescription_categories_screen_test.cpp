#include "module/src/features/prescriptions/presentation/prescription_categories/prescription_categories_screen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <thread>

#include "devserver/dev_server.h"
#include "module/src/common_widgets/close_sdk_button.h"
#include "module/src/common_widgets/custom_sliver_app_bar.h"
#include "module/src/common_widgets/powered_by_bottom.h"
#include "module/src/features/prescriptions/presentation/prescription_overview/prescription_overview_screen.h"
#include "module/src/features/prescriptions/presentation/widgets/empty_prescriptions.h"
#include "module/src/features/prescriptions/presentation/widgets/exercise_item.h"
#include "module/src/utils/exception.h"
#include "platform/widgets/media_scope.h"
#include "tests/module/src/features/prescriptions/presentation/prescriptions_test_app.h"
#include "tests/platform/widgets/network_pump.h"
#include "ui/material/ink_well.h"
#include "ui/material/page.h"
#include "ui/material/progress_indicator.h"
#include "ui/widgets/basic.h"
#include "ui/widgets/navigator.h"
#include "ui/widgets/scroll_view.h"
#include "ui/widgets/text.h"

namespace velk::testing {
namespace {

namespace find = ui::testing::find;
using ui::testing::Finder;
using ui::testing::WidgetTester;

// Four segments like the sample user's: three tiles, five tiles (more than fit across), none, and
// two under a segment without a label.
std::vector<BodySegmentExercise> sampleSegments() {
  return {
      segment(11, "Hips", {exercise("Hip bridge"), exercise("Clamshell"), exercise("Hip flexor")}),
      segment(12, "Shoulders",
              {exercise("Wall slide"), exercise("Band pull"), exercise("Shoulder roll"),
               exercise("Arm circle"), exercise("Doorway stretch")}),
      segment(13, "Ankles", {}),
      segment(14, std::nullopt, {exercise("Calf raise"), exercise("Toe walk")}),
  };
}

class PrescriptionCategoriesScreenTest : public ::testing::Test {
 protected:
  PrescriptionCategoriesScreenTest() {
    keys->updateModuleKeys(signedIn("sample-user", "prescriptions"));
  }
  ~PrescriptionCategoriesScreenTest() override {
    tester.pumpWidget(ui::SizedBox::shrink());
    // Requests still open hold their controllers, which hold the repository.
    repository->dropOpenRequests();
    tester.idle();
  }

  ui::WidgetPtr app(ui::WidgetPtr home) {
    auto manager = keys;
    std::shared_ptr<IExercisesRepository> exercises = repository;
    std::shared_ptr<VideoPlayerService> videos = videoService;
    return ui::make<providers::ProviderScope>({
        .overrides =
            {
                moduleKeysManagerProvider.overrideWith(
                    [manager](providers::Ref&) { return manager; }),
                exercisesRepositoryProvider.overrideWithValue(exercises),
                videoPlayerRepositoryProvider.overrideWithValue(videos),
            },
        .child = moduleLikeApp(std::move(home)),
    });
  }

  // The screen as the module's first screen, showing `segments` once loaded.
  void pumpLoaded(std::vector<BodySegmentExercise> segments) {
    tester.pumpWidget(app(PrescriptionCategoriesScreen::constant()));
    repository->answer("sample-user", std::move(segments));
    tester.pump();
  }

  ui::ScrollableState& page() {
    return tester.state<ui::ScrollableState>(find::byType<ui::Scrollable>().first());
  }
  bool headerCollapsed() {
    return tester.widget<CustomSliverAppBar>(find::byType<CustomSliverAppBar>())
        .args()
        .isSliverAppBarExpanded;
  }
  bool footerShadow() {
    return tester.widget<PoweredByBottom>(find::byType<PoweredByBottom>()).showShadow();
  }
  // The sideways scrollable of the row that holds `tile`.
  ui::ScrollableState& rowOf(const Finder& tile) {
    ui::StateBase* found = nullptr;
    tester.element(tile).visitAncestors([&found](const ui::Element& e) {
      if (typeid(e.widget()) != typeid(ui::Scrollable)) return true;
      found = &static_cast<const ui::StatefulElement&>(e).state();
      return false;
    });
    if (found == nullptr) throw std::logic_error("the tile is in no row");
    return *static_cast<ui::ScrollableState*>(found);
  }
  // The tiles on screen, row by row from the top, each row from the left.
  std::vector<std::vector<ui::Element*>> tileGrid() {
    std::map<double, std::vector<ui::Element*>> rows;
    for (ui::Element* e : tester.elements(find::byType<ExerciseItem>())) {
      rows[tester.getTopLeft(byElement(e)).dy].push_back(e);
    }
    std::vector<std::vector<ui::Element*>> grid;
    for (auto& [top, row] : rows) {
      std::sort(row.begin(), row.end(), [this](ui::Element* a, ui::Element* b) {
        return tester.getTopLeft(byElement(a)).dx < tester.getTopLeft(byElement(b)).dx;
      });
      grid.push_back(row);
    }
    return grid;
  }
  static Finder byElement(const ui::Element* element) {
    return find::byElementPredicate([element](const ui::Element& e) { return &e == element; });
  }

  WidgetTester tester{{.size = {390, 844}}};
  std::shared_ptr<ModuleKeysManager> keys =
      std::make_shared<ModuleKeysManager>(initialModuleKeys("http://127.0.0.1:9"), nullptr);
  std::shared_ptr<FakeExercisesRepository> repository =
      std::make_shared<FakeExercisesRepository>(tester.runner());
  std::shared_ptr<PendingVideoService> videoService =
      std::make_shared<PendingVideoService>(tester.runner());
};

TEST_F(PrescriptionCategoriesScreenTest, LoadingShowsOnlyTheSpinnerAndTheFlatFooter) {
  tester.pumpWidget(app(PrescriptionCategoriesScreen::constant()));
  EXPECT_EQ(tester.count(find::byType<ui::CircularProgressIndicator>()), 1);
  EXPECT_FALSE(tester.any(find::byType<CustomSliverAppBar>()));
  EXPECT_FALSE(tester.any(find::byType<CloseSdkButton>()));
  EXPECT_FALSE(footerShadow());
  // The spinner sits in the middle of the space above the footer.
  ui::Offset centre = tester.getCenter(find::byType<ui::CircularProgressIndicator>());
  EXPECT_DOUBLE_EQ(centre.dx, 195);
  EXPECT_DOUBLE_EQ(centre.dy, (844 - 60) / 2.0);
  tester.pump(ui::milliseconds(300));
  EXPECT_TRUE(tester.matchesGolden("prescription_categories_loading"));
}

TEST_F(PrescriptionCategoriesScreenTest, ErrorsShowTheirTextFormWithoutHeader) {
  struct Case {
    std::exception_ptr error;
    std::string text;
  };
  const Case cases[] = {
      // A false "success" without a message, wrapped by the repository.
      {std::make_exception_ptr(Exception("Exception: Error getUserBodySegmentExercise")),
       "Error Occured Exception: Exception: Error getUserBodySegmentExercise"},
      // A decoding failure, wrapped once.
      {std::make_exception_ptr(Exception("type 'String' is not a subtype of type 'int'")),
       "Error Occured Exception: type 'String' is not a subtype of type 'int'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    auto repo = std::make_shared<FakeExercisesRepository>(tester.runner());
    repository->dropOpenRequests();
    repository = repo;
    // A new scope for each case: a new controller and a new request.
    tester.pumpWidget(ui::SizedBox::shrink());
    tester.pumpWidget(app(PrescriptionCategoriesScreen::constant()));
    repo->fail("sample-user", c.error);
    tester.pump();
    ASSERT_TRUE(tester.any(find::text(c.text)));
    EXPECT_FALSE(tester.any(find::byType<ui::CircularProgressIndicator>()));
    EXPECT_FALSE(tester.any(find::byType<CustomSliverAppBar>()));
    EXPECT_FALSE(footerShadow());
    EXPECT_NEAR(tester.getCenter(find::text(c.text)).dy, (844 - 60) / 2.0, 0.5);
  }
  EXPECT_TRUE(tester.matchesGolden("prescription_categories_error"));
}

TEST_F(PrescriptionCategoriesScreenTest, RowsShowLabelsTilesAndTheEmptySegmentNote) {
  pumpLoaded(sampleSegments());
  EXPECT_TRUE(tester.matchesGolden("prescription_categories_top"));

  // The header of the feature, expanded at the top.
  const auto& header = tester.widget<CustomSliverAppBar>(find::byType<CustomSliverAppBar>());
  EXPECT_EQ(header.args().title, "PRESCRIPTIONS");
  EXPECT_EQ(header.args().subtitle, "Exercises curated for you to help your body move its best.");
  EXPECT_EQ(header.args().backgroundColor, ui::Color(0xFF38BFA7));
  EXPECT_FALSE(header.args().subtitleStyle.has_value());

  // Labels in the accent colour, 18 points, bold; 16 above and below, 20 from the left edge.
  const auto& hips = tester.widget<ui::Text>(find::text("Hips"));
  ASSERT_TRUE(hips.style().has_value());
  EXPECT_EQ(hips.style()->color, ui::Color(0xFF38BFA7));
  EXPECT_EQ(hips.style()->fontSize, 18);
  EXPECT_EQ(hips.style()->fontWeight, ui::FontWeight::w700);
  EXPECT_DOUBLE_EQ(tester.getTopLeft(find::text("Hips")).dx, 20);
  EXPECT_DOUBLE_EQ(tester.getTopLeft(find::text("Hips")).dy, 200 + 16);
  const double stripTop = tester.getBottomRight(find::text("Hips")).dy + 16;

  // The tiles: 125 wide with 8 between them, starting at the row's edge below the label.
  auto grid = tileGrid();
  ASSERT_GE(grid.size(), 2u);
  ASSERT_EQ(grid[0].size(), 3u);
  EXPECT_EQ(tester.widget<ExerciseItem>(byElement(grid[0][0])).exercise().name(), "Hip bridge");
  EXPECT_EQ(tester.widget<ExerciseItem>(byElement(grid[0][2])).exercise().name(), "Hip flexor");
  EXPECT_DOUBLE_EQ(tester.getTopLeft(byElement(grid[0][0])).dy, stripTop);
  EXPECT_DOUBLE_EQ(tester.getTopLeft(byElement(grid[0][1])).dx, 20 + 125 + 8);
  EXPECT_EQ(tester.getSize(byElement(grid[0][0])), (ui::Size{125, 175}));
  EXPECT_EQ(tester.getSize(find::byType<ui::InkWell>().descendantOf(byElement(grid[0][0]))).height,
            125 - 4);

  // Further down: the segment without exercises, then the one without a label.
  tester.scrollUntilVisible(find::text("Calf raise"), -100, find::byType<ui::Scrollable>().first());
  tester.pump();
  EXPECT_TRUE(tester.matchesGolden("prescription_categories_scrolled"));
  const Finder note = find::text("No exercises for this category");
  ASSERT_EQ(tester.count(note), 1);
  // Centred in the 175-high box that spans the row right of the 20 of padding.
  const double noteTop = tester.getBottomRight(find::text("Ankles")).dy + 16;
  EXPECT_NEAR(tester.getCenter(note).dy, noteTop + 175 / 2.0, 0.5);
  EXPECT_NEAR(tester.getCenter(note).dx, 20 + (390 - 20) / 2.0, 0.5);
  // The last heading is an empty text in the heading's place.
  const auto& calf = tester.elements(find::text("Calf raise"));
  ASSERT_EQ(calf.size(), 1u);
  EXPECT_TRUE(tester.any(find::text("")));
  EXPECT_NEAR(tester.getBottomRight(find::text("")).dy + 16,
              tester.getTopLeft(find::byType<ExerciseItem>().last()).dy, 0.5);
}

TEST_F(PrescriptionCategoriesScreenTest, HeaderCollapsesOnlyPast144AndTheFooterShadowFollows) {
  pumpLoaded(sampleSegments());
  struct Step {
    double offset;
    bool collapsed;
  };
  for (Step step : {Step{0, false}, Step{144, false}, Step{144.5, true}, Step{300, true},
                    Step{144, false}, Step{0, false}}) {
    SCOPED_TRACE(step.offset);
    page().position().jumpTo(step.offset);
    tester.pump();
    ASSERT_DOUBLE_EQ(page().position().pixels(), step.offset);
    EXPECT_EQ(headerCollapsed(), step.collapsed);
    EXPECT_EQ(footerShadow(), step.collapsed);
    if (step.offset == 144.5) {
      EXPECT_TRUE(tester.matchesGolden("prescription_categories_collapsed"));
    }
  }
}

TEST_F(PrescriptionCategoriesScreenTest, ScrollingMovesTheRowsWithoutRebuildingOrRepaintingThem) {
  pumpLoaded(sampleSegments());
  tester.pump();
  // The rows and the tiles in them, each behind a repaint boundary of its own.
  const auto items =
      find::byType<ui::RepaintBoundary>().descendantOf(find::byType<ui::SliverList>().first());
  const auto before = tester.layerContents(items);
  ASSERT_GE(before.size(), 6u);
  const auto* rows =
      &tester.widget<PrescriptioCategoriesList>(find::byType<PrescriptioCategoriesList>());
  for (double offset : {10.0, 60.0, 150.0, 220.0}) {
    SCOPED_TRACE(offset);
    page().position().jumpTo(offset);
    tester.pump();
    EXPECT_EQ(&tester.widget<PrescriptioCategoriesList>(find::byType<PrescriptioCategoriesList>()),
              rows)
        << "the rows are the same widget: nothing below them rebuilds";
    int kept = 0;
    for (const auto& [item, content] : tester.layerContents(items)) {
      auto it = before.find(item);
      if (it == before.end() || it->second == 0) continue;  // not built or not shown before
      ++kept;
      EXPECT_EQ(content, it->second) << "an item on screen before and after is not repainted";
    }
    EXPECT_GE(kept, 3);
    EXPECT_EQ(headerCollapsed(), offset > PrescriptionCategoriesScreen::kCollapseOffset);
  }
}

TEST_F(PrescriptionCategoriesScreenTest, CloseButtonUnlessTheModuleStandsOnItsMenu) {
  pumpLoaded(sampleSegments());
  for (const char* startingPage : {"velkModuleMenu", "prescriptions", "VelkModuleMenu", ""}) {
    SCOPED_TRACE(startingPage);
    keys->updateModuleKeys(signedIn("sample-user", startingPage));
    tester.pump();
    EXPECT_EQ(tester.any(find::byType<CloseSdkButton>()),
              std::string(startingPage) != "velkModuleMenu");
    EXPECT_EQ(repository->requests().size(), 1u) << "a key other than userId fetched again";
  }
}

TEST_F(PrescriptionCategoriesScreenTest, EmptyListShowsTheHeaderOverTheEmptyViewWithoutScrolling) {
  pumpLoaded({});
  ASSERT_TRUE(tester.any(find::byType<CustomSliverAppBar>()));
  ASSERT_TRUE(tester.any(find::byType<EmptyPrescriptions>()));
  const Finder heading = find::text("You don\u2019t have any prescriptions\u2026 yet!");
  const Finder body = find::text("Complete your assessments to get exercises prescribed for you.");
  ASSERT_TRUE(tester.any(heading));
  ASSERT_TRUE(tester.any(body));
  EXPECT_EQ(tester.widget<ui::Text>(heading).style()->color, ui::Color(0xFF172957));
  EXPECT_EQ(tester.widget<ui::Text>(heading).style()->fontWeight, ui::FontWeight::w800);
  EXPECT_EQ(tester.widget<ui::Text>(body).style()->color, ui::Color(0xFF172957));
  // 130 of space below the header, then 16 of padding above the heading; centred between 76 and
  // 32 of padding on each side.
  EXPECT_NEAR(tester.getTopLeft(heading).dy, 200 + 130 + 16, 0.5);
  EXPECT_NEAR(tester.getCenter(heading).dx, 195, 0.5);
  EXPECT_LE(tester.getSize(heading).width, 390 - 2 * (76 + 32));
  EXPECT_NEAR(tester.getCenter(body).dx, 195, 0.5);
  EXPECT_TRUE(tester.matchesGolden("prescription_categories_empty"));

  // Nothing to scroll: a drag springs back to the top.
  EXPECT_DOUBLE_EQ(page().position().maxScrollExtent(), 0);
  tester.drag(heading, {0, -300});
  tester.pumpAndSettle();
  EXPECT_DOUBLE_EQ(page().position().pixels(), 0);
  EXPECT_FALSE(headerCollapsed());
}

TEST_F(PrescriptionCategoriesScreenTest,
       ThirdTileOfSecondRowOpensThatExerciseAndBackKeepsTheScreen) {
  pumpLoaded(sampleSegments());
  page().position().jumpTo(60);
  tester.pump();
  auto grid = tileGrid();
  ASSERT_GE(grid.size(), 2u);
  ASSERT_GE(grid[1].size(), 3u);
  tester.tap(find::byType<ui::InkWell>().descendantOf(byElement(grid[1][2])));
  tester.pumpAndSettle();

  const auto& overview =
      tester.widget<PrescriptionOverviewScreen>(find::byType<PrescriptionOverviewScreen>());
  EXPECT_EQ(overview.exercise(), sampleSegments()[1].prescribedExecises()[2]);
  EXPECT_TRUE(tester.any(find::text("Shoulder roll")));
  EXPECT_EQ(tester.currentRouteName(), "");

  // Back: the list as it was left, without a new request.
  ui::Navigator::pop(tester.element(find::byType<PrescriptionOverviewScreen>()));
  tester.pumpAndSettle();
  EXPECT_FALSE(tester.any(find::byType<PrescriptionOverviewScreen>()));
  EXPECT_DOUBLE_EQ(page().position().pixels(), 60);
  EXPECT_EQ(repository->requests().size(), 1u);
}

TEST_F(PrescriptionCategoriesScreenTest, ARowScrollsSidewaysOnItsOwnWhileThePageScrollsDown) {
  pumpLoaded(sampleSegments());
  const Finder tile = find::text("Wall slide");
  ui::ScrollableState& shoulders = rowOf(tile);
  ui::ScrollableState& hips = rowOf(find::text("Hip bridge"));

  tester.drag(tile, {-200, 0});
  tester.pumpAndSettle();
  EXPECT_GT(shoulders.position().pixels(), 100);
  EXPECT_DOUBLE_EQ(hips.position().pixels(), 0);
  EXPECT_DOUBLE_EQ(page().position().pixels(), 0);
  const double sideways = shoulders.position().pixels();
  EXPECT_TRUE(tester.matchesGolden("prescription_categories_row_scrolled"));

  tester.drag(find::text("Shoulder roll"), {0, -150});
  tester.pumpAndSettle();
  EXPECT_GT(page().position().pixels(), 100);
  EXPECT_DOUBLE_EQ(shoulders.position().pixels(), sideways);
}

TEST_F(PrescriptionCategoriesScreenTest, LeavingAndReopeningTheScreenSendsOneRequest) {
  // The screen pushed over a plain first page, as the directory does.
  tester.pumpWidget(app(ui::SizedBox::shrink()));
  auto open = [this] {
    tester.state<ui::NavigatorState>(find::byType<ui::Navigator>())
        .push(ui::MaterialPageRoute::make({
            .builder = [](ui::BuildContext&) { return PrescriptionCategoriesScreen::constant(); },
            .settings = {.name = "prescriptions"},
        }));
    tester.pump();
    tester.pump(ui::milliseconds(500));
  };
  open();
  EXPECT_TRUE(tester.any(find::byType<ui::CircularProgressIndicator>()));
  repository->answer("sample-user", sampleSegments());
  tester.pump();
  EXPECT_TRUE(tester.any(find::text("Hips")));

  tester.state<ui::NavigatorState>(find::byType<ui::Navigator>()).pop();
  tester.pump();
  tester.pump(ui::milliseconds(500));
  EXPECT_FALSE(tester.any(find::byType<PrescriptionCategoriesScreen>()));
  open();
  EXPECT_FALSE(tester.any(find::byType<ui::CircularProgressIndicator>()));
  EXPECT_TRUE(tester.any(find::text("Hips")));
  EXPECT_EQ(repository->requests(), std::vector<std::string>{"sample-user"});
}

TEST_F(PrescriptionCategoriesScreenTest, ANewUserShowsLoadingThenTheirOwnList) {
  pumpLoaded(sampleSegments());
  ASSERT_TRUE(tester.any(find::text("Hips")));

  keys->updateModuleKeys(signedIn("second-user", "prescriptions"));
  tester.pump();
  EXPECT_TRUE(tester.any(find::byType<ui::CircularProgressIndicator>()));
  EXPECT_FALSE(tester.any(find::text("Hips")));
  EXPECT_FALSE(tester.any(find::byType<CustomSliverAppBar>()));

  repository->answer("second-user", {segment(21, "Knees", {exercise("Step up")})});
  tester.pump();
  EXPECT_TRUE(tester.any(find::text("Knees")));
  EXPECT_TRUE(tester.any(find::text("Step up")));
  EXPECT_FALSE(tester.any(find::text("Hips")));
  EXPECT_EQ(repository->requests(), (std::vector<std::string>{"sample-user", "second-user"}));
}

TEST_F(PrescriptionCategoriesScreenTest, ANewUserWhileCollapsedShowsLoadingAndErrorWithoutShadow) {
  pumpLoaded(sampleSegments());
  page().position().jumpTo(300);
  tester.pump();
  ASSERT_TRUE(footerShadow());

  keys->updateModuleKeys(signedIn("second-user", "prescriptions"));
  tester.pump();
  ASSERT_TRUE(tester.any(find::byType<ui::CircularProgressIndicator>()));
  EXPECT_FALSE(footerShadow());
  tester.pump(ui::milliseconds(300));
  EXPECT_TRUE(tester.matchesGolden("prescription_categories_loading"));

  repository->fail("second-user", std::make_exception_ptr(Exception("Exception: Error")));
  tester.pump();
  ASSERT_TRUE(tester.any(find::text("Error Occured Exception: Exception: Error")));
  EXPECT_FALSE(footerShadow());
}

// The whole road against the stand-in service: the sample user's four segments, with pictures.
TEST(PrescriptionCategoriesScreenRestTest, ShowsTheSampleUsersSegmentsFromTheService) {
  WidgetTester tester({.size = {390, 844}});
  devserver::DevServer server({.apiKey = "test-key"});
  server.start();
  const auto dir = std::filesystem::temp_directory_path() / "velk-prescriptions-screen-test";
  std::filesystem::remove_all(dir);
  auto media = std::make_shared<platform::MediaServices>(tester.runner(), dir);
  auto keys = std::make_shared<ModuleKeysManager>(initialModuleKeys(server.baseUrl()), nullptr);
  keys->updateModuleKeys(signedIn("sample-user", "prescriptions", server.baseUrl()));
  std::shared_ptr<VideoPlayerService> videos =
      std::make_shared<PendingVideoService>(tester.runner());

  tester.pumpWidget(ui::make<platform::MediaScope>({
      .services = media,
      .child = ui::make<providers::ProviderScope>({
          .overrides =
              {
                  moduleKeysManagerProvider.overrideWith([keys](providers::Ref&) { return keys; }),
                  videoPlayerRepositoryProvider.overrideWithValue(videos),
              },
          .child = moduleLikeApp(PrescriptionCategoriesScreen::constant()),
      }),
  }));
  EXPECT_TRUE(tester.any(find::byType<ui::CircularProgressIndicator>()));
  ASSERT_TRUE(velk_test::pumpUntil(tester, [&] { return tester.any(find::text("Hips")); }));
  EXPECT_TRUE(tester.any(find::text("Shoulders")));
  // Pictures arrive, then fade in (time moves on while the network answers).
  for (int round = 0; round < 2000 && tester.any(find::byType<ui::CircularProgressIndicator>());
       ++round) {
    tester.pump(ui::milliseconds(50));
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  tester.pump(ui::milliseconds(1500));
  EXPECT_FALSE(tester.any(find::byType<ui::CircularProgressIndicator>()));
  EXPECT_TRUE(tester.matchesGolden("prescription_categories_devserver"));

  tester.scrollUntilVisible(find::text("No exercises for this category"), -100,
                            find::byType<ui::Scrollable>().first());
  EXPECT_TRUE(tester.any(find::text("Ankles")));
  tester.pumpWidget(ui::SizedBox::shrink());
  tester.idle();
  server.stop();
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace velk::testing
