/*
 * Widget tests for the assessments list, preview and confirm screens, run on the module's root
 * over a fake repository. Each test fills repo, calls pumpModule with a starting page, pushes
 * screens with push, then taps or drags and settles, checking the widgets, the repository's calls
 * and golden images. Some tests start a dev server and media services so that real pictures and
 * video load, and stop them at the end. Tests that loop over cases replace repo and pump an empty
 * SizedBox between cases, so each case gets a fresh module.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "devserver/dev_server.h"
#include "module/main.h"
#include "module/src/common_widgets/cached_image.h"
#include "module/src/common_widgets/close_sdk_button.h"
#include "module/src/common_widgets/custom_slider.h"
#include "module/src/common_widgets/custom_sliver_app_bar.h"
#include "module/src/common_widgets/powered_by_bottom.h"
#include "module/src/common_widgets/primary_button.h"
#include "module/src/features/assessments/data/assessments_repository.h"
#include "module/src/features/assessments/presentation/assessment_confirm_screen/assessment_confirm_screen.h"
#include "module/src/features/assessments/presentation/assessment_preview_screen/assessment_preview_screen.h"
#include "module/src/features/assessments/presentation/assessments_list/assessments_list_screen.h"
#include "module/src/features/assessments/presentation/widgets/assessment_type_slider.h"
#include "module/src/features/assessments/presentation/widgets/custom_expansion_panel.h"
#include "module/src/features/assessments/presentation/widgets/loading_view.h"
#include "module/src/persistence/module_keys_manager.h"
#include "module/src/utils/exception.h"
#include "platform/widgets/cached_network_image.h"
#include "platform/widgets/media_scope.h"
#include "platform/widgets/video_player.h"
#include "providers/widgets/consumer.h"
#include "tests/platform/widgets/network_pump.h"
#include "ui/async/future.h"
#include "ui/material/buttons.h"
#include "ui/material/mergeable_material.h"
#include "ui/material/page.h"
#include "ui/painting/raster.h"
#include "ui/testing/widget_tester.h"
#include "ui/widgets/basic.h"
#include "ui/widgets/image.h"
#include "ui/widgets/navigator.h"
#include "ui/widgets/scroll_view.h"
#include "ui/widgets/text.h"

namespace velk {

// Reaches the private key type of the expansion panel list.
struct SaltedKeyAccess {
  template <class S, class V>
  using Key = CustomExpansionPanelList::SaltedKey<S, V>;
};

namespace {

namespace find = ui::testing::find;
using ui::testing::WidgetTester;

// Every option belongs to assessment 1 and uses one UTC date; only the id, the description shown
// on screen and the submitted value vary.
AvailableAssessmentValue option(std::int64_t id, std::string description, std::string value) {
  const DateTime at = DateTime::utc(2024, 1, 2);
  return AvailableAssessmentValue({.id = id,
                                   .description = std::move(description),
                                   .assessmentId = 1,
                                   .value = std::move(value),
                                   .createdAt = at,
                                   .updatedAt = at});
}

// Each assessment has the same three options (Shallow, Half and Deep, with values 1, 2 and 3) and
// a question with a {side} placeholder; type chooses which control the confirm screen shows.
Assessment assessment(std::int64_t id, std::string type = "Multiple Choice",
                      bool isBilateral = false) {
  const DateTime at = DateTime::utc(2024, 1, 2);
  return Assessment({
      .id = id,
      .partnerId = 7,
      .label = "Squat " + std::to_string(id),
      .assessmentType = std::move(type),
      .cues = {"Stand tall.", "Sit back."},
      .description = "How deep can you squat?",
      .createdAt = at,
      .updatedAt = at,
      .availableAssessmentValues = {option(1, "Shallow", "1"), option(2, "Half", "2"),
                                    option(3, "Deep", "3")},
      .isBilateral = isBilateral,
      .assessmentQuestion = "How far does your {side} knee bend?",
  });
}

// Uses the assessment id as the answer's id as well, and always answers "2".
UserAssessmentValue answerTo(std::int64_t assessmentId) {
  const DateTime at = DateTime::utc(2024, 1, 2);
  return UserAssessmentValue({.id = assessmentId,
                              .userId = "user",
                              .assessmentId = assessmentId,
                              .value = "2",
                              .createdAt = at,
                              .updatedAt = at});
}

// Answers at once from its fields, or waits for `gate` when it is set; records submissions.
class FakeAssessmentsRepository : public IAssessmentsRepository {
 public:
  // One call of submitAssessmentValue: the left answer, plus the right one, which the one-sided
  // tests expect to be nullopt.
  struct Submission {
    std::int64_t assessmentId;
    std::string left;
    std::optional<std::string> right;
  };

  std::vector<Assessment> assessments;
  std::vector<UserAssessmentValue> answers;
  std::exception_ptr listError;
  std::exception_ptr assessmentError;
  std::exception_ptr submitError;
  // While set, both fetches wait on it before answering, so a test can see the loading view and
  // then release it with the promise's setValue.
  std::optional<ui::Future<void>> gate;
  std::vector<Submission> submissions;
  // Counts every fetch, including ones that fail.
  int assessmentRequests = 0;
  int listRequests = 0;

  ui::Task<std::vector<Assessment>> getAssessments() override {
    ++listRequests;
    if (gate) co_await *gate;
    if (listError) std::rethrow_exception(listError);
    co_return assessments;
  }
  ui::Task<Assessment> getAssessment(std::int64_t id) override {
    ++assessmentRequests;
    if (gate) co_await *gate;
    if (assessmentError) std::rethrow_exception(assessmentError);
    // Looks the id up among assessments; an unknown id throws Exception, as a failed request
    // would.
    for (const auto& a : assessments) {
      if (a.id() == id) co_return a;
    }
    throw Exception("no assessment " + std::to_string(id));
  }
  // Returns every stored answer whatever the user argument is.
  ui::Task<std::vector<UserAssessmentValue>> getUserAssessmentsValues(std::string) override {
    co_return answers;
  }
  ui::Task<bool> submitAssessmentValue(std::string, std::int64_t assessmentId,
                                       std::string leftValue, std::optional<std::string> rightValue,
                                       bool) override {
    // A set submitError fails before anything is recorded. A success also stores an answer for
    // that assessment, so the list's updated count and the complete page's totals include it.
    if (submitError) std::rethrow_exception(submitError);
    submissions.push_back({assessmentId, leftValue, rightValue});
    answers.push_back(answerTo(assessmentId));
    co_return true;
  }
};

// The module's root (its theme and navigator) over a fake repository, with keys of the test's
// own; screens are pushed on its navigator as the module would push them.
class AssessmentsScreensTest : public ::testing::Test {
 protected:
  // Builds a new keys manager on each call, starting on startingPage, and overrides the two
  // providers so the module reads these keys and the fake repository. repo is read at this call,
  // so a test that replaces repo must call pumpModule afterwards.
  void pumpModule(const std::string& startingPage = "velkModuleMenu") {
    keys = std::make_shared<ModuleKeysManager>(initialModuleKeys("http://127.0.0.1:9"), nullptr);
    keys->updateModuleKeys({.apiKey = "key", .userId = "user", .startingPage = startingPage});
    std::shared_ptr<IAssessmentsRepository> repository = repo;
    ui::WidgetPtr app = ui::make<providers::ProviderScope>({
        .overrides = {moduleKeysManagerProvider.overrideWith(
                          [keys = keys](providers::Ref&) { return keys; }),
                      assessmentRepositoryProvider.overrideWithValue(repository)},
        .child = MyApp::constant(),
    });
    // MediaScope wraps the app only when media was set.
    if (media) app = ui::make<platform::MediaScope>({.services = media, .child = app});
    tester.pumpWidget(app);
  }

  ui::NavigatorState& navigator() {
    return tester.state<ui::NavigatorState>(find::byType<ui::Navigator>());
  }

  // Each build returns the same widget instance. The name lets a route be found by name, as See
  // assessments finds the list route "assessments".
  void push(ui::WidgetPtr screen, std::string name = {}) {
    navigator().push(ui::MaterialPageRoute::make({
        .builder = [screen](ui::BuildContext&) { return screen; },
        .settings = {.name = std::move(name)},
    }));
    settle();
  }

  // Enough frames for routes and fades to finish (a spinner never settles).
  void settle() {
    // Ten frames of 100 ms each, one second of test time.
    for (int i = 0; i < 10; ++i) tester.pump(ui::milliseconds(100));
  }

  // Whether the confirm screen's question reads `text`.
  bool showsHeading(const std::string& text) {
    // Compares the full plain text of a RichText, so the heading's spans are joined before the
    // comparison.
    return tester.any(find::byWidgetPredicate([text](const ui::Widget& w) {
      const auto* rich = dynamic_cast<const ui::RichText*>(&w);
      return rich && rich->text().toPlainText() == text;
    }));
  }

  const CustomSliverAppBar& header() {
    return tester.widget<CustomSliverAppBar>(find::byType<CustomSliverAppBar>());
  }

  // Tests that loop over cases replace this before each pumpModule.
  std::shared_ptr<FakeAssessmentsRepository> repo = std::make_shared<FakeAssessmentsRepository>();
  std::shared_ptr<ModuleKeysManager> keys;
  // Loads network pictures when set; without it they show their error look.
  std::shared_ptr<platform::MediaServices> media;
  // Every golden is drawn at 390 by 844 logical pixels.
  WidgetTester tester{WidgetTester::Options{.size = {390, 844}}};
};

TEST_F(AssessmentsScreensTest, ListCountsOnlyAnsweredAssessmentsAndMarksThem) {
  // The service's own flag alone does not make a card done: only a stored answer does.
  repo->assessments = {assessment(1), assessment(2).copyWith({.hasUserData = true}), assessment(3)};
  repo->answers = {answerTo(3)};
  pumpModule();
  push(AssessmentsListScreen::constant(), "assessments");
  // Three assessments and one stored answer give 1/3, and only assessment 3's card shows a status
  // icon.
  EXPECT_EQ(header().args().subtitle, "1/3 updated");
  EXPECT_EQ(header().args().title, "ASSESSMENTS");
  EXPECT_EQ(tester.count(find::byType<AssessmentIconStatus>()), 1);
  // Opened from the menu, the list has no close button; it has one when the module starts on it,
  // as the next test shows.
  EXPECT_FALSE(tester.any(find::byType<CloseSdkButton>()));
  EXPECT_TRUE(tester.matchesGolden("assessments_list"));

  // A card opens the preview of its assessment, which fetches it again.
  tester.tap(find::text("Squat 2"));
  settle();
  EXPECT_EQ(repo->assessmentRequests, 1);
  EXPECT_TRUE(tester.any(find::byType<AssessmentPreviewScreen>()));
  EXPECT_TRUE(tester.any(find::text("Input score")));
  EXPECT_TRUE(tester.any(find::text("Sit back.")));
  EXPECT_TRUE(tester.matchesGolden("assessment_preview"));

  // Leaving and opening it again fetches it again.
  navigator().pop();
  settle();
  tester.tap(find::text("Squat 2"));
  settle();
  EXPECT_EQ(repo->assessmentRequests, 2);
}

TEST_F(AssessmentsScreensTest, HeaderCollapsesOnlyPastOffset144) {
  // Twelve cards are enough to scroll past offset 144.
  for (int id = 1; id <= 12; ++id) repo->assessments.push_back(assessment(id));
  pumpModule("assessments");
  push(AssessmentsListScreen::constant());
  EXPECT_EQ(header().args().subtitle, "0/12 updated");
  EXPECT_TRUE(header().args().showCloseButton);
  struct Case {
    double offset;
    bool collapsed;
  };
  // Offset 144 itself stays expanded, so the offset must exceed 144. Going back to 100 reverts,
  // and the footer's shadow follows the same flag.
  for (const Case& c :
       {Case{0, false}, Case{144, false}, Case{144.5, true}, Case{300, true}, Case{100, false}}) {
    SCOPED_TRACE(c.offset);
    // jumpTo moves without animation, and one pump rebuilds the header and footer.
    tester.state<ui::ScrollableState>(find::byType<ui::Scrollable>()).position().jumpTo(c.offset);
    tester.pump();
    EXPECT_EQ(header().args().isSliverAppBarExpanded, c.collapsed);
    EXPECT_EQ(tester.widget<PoweredByBottom>(find::byType<PoweredByBottom>()).showShadow(),
              c.collapsed);
    if (c.offset == 300) {
      EXPECT_TRUE(tester.matchesGolden("assessments_list_collapsed"));
    }
  }
}

TEST_F(AssessmentsScreensTest, ScrollingMovesTheCardsWithoutRebuildingOrRepaintingThem) {
  // Thirty cards let the list scroll well past the collapse offset while cards stay on screen.
  for (int id = 1; id <= 30; ++id) repo->assessments.push_back(assessment(id));
  pumpModule("assessments");
  push(AssessmentsListScreen::constant());
  const auto cards =
      find::byType<ui::RepaintBoundary>().descendantOf(find::byType<ui::SliverList>());
  // The painted contents of each card, taken once at offset 0 and compared after every jump.
  const auto before = tester.layerContents(cards);
  ASSERT_GE(before.size(), 6u);
  // Compared by address: the same widget object means nothing above it rebuilt the list.
  const AssessmentsList* list = &tester.widget<AssessmentsList>(find::byType<AssessmentsList>());
  ui::ScrollPosition& position =
      tester.state<ui::ScrollableState>(find::byType<ui::Scrollable>()).position();
  // Within the header's range, then past the collapse offset (the header and footer change).
  for (double offset : {12.0, 40.0, 90.0, 200.0, 260.0}) {
    SCOPED_TRACE(offset);
    position.jumpTo(offset);
    tester.pump();
    EXPECT_EQ(&tester.widget<AssessmentsList>(find::byType<AssessmentsList>()), list)
        << "the list is the same widget: nothing below it rebuilds";
    int kept = 0;
    for (const auto& [card, content] : tester.layerContents(cards)) {
      auto it = before.find(card);
      if (it == before.end() || it->second == 0) continue;  // not built or not shown before
      ++kept;
      EXPECT_EQ(content, it->second) << "a card on screen before and after is not repainted";
    }
    // At least three cards must stay on screen across each jump, so the repaint check has
    // something to compare.
    EXPECT_GE(kept, 3);
  }
  // At 260 the offset is past 144, so the header ends in its collapsed state.
  EXPECT_TRUE(header().args().isSliverAppBarExpanded);
}

TEST_F(AssessmentsScreensTest, ANewApiKeyKeepsTheListScreenAndANewUserReloadsIt) {
  for (int id = 1; id <= 12; ++id) repo->assessments.push_back(assessment(id));
  pumpModule("assessments");
  settle();
  // Started on the list page, the module fetches the list once by itself, without a push.
  ASSERT_EQ(repo->listRequests, 1);
  auto position = [&]() -> ui::ScrollPosition& {
    return tester.state<ui::ScrollableState>(find::byType<ui::Scrollable>()).position();
  };
  position().jumpTo(300);
  tester.pump();
  ASSERT_TRUE(header().args().isSliverAppBarExpanded);
  ASSERT_EQ(tester.count(find::byType<AssessmentsListScreen>()), 1);
  // Kept by address to show that the same element survives the key update.
  const ui::Element* screen = &tester.element(find::byType<AssessmentsListScreen>());

  // The module re-enters with new credentials for the same user: the screen, its scroll
  // position and its loaded list stay; nothing is fetched again.
  keys->updateModuleKeys({.apiKey = "new key", .userId = "user"});
  settle();
  ASSERT_EQ(tester.count(find::byType<AssessmentsListScreen>()), 1);
  EXPECT_EQ(&tester.element(find::byType<AssessmentsListScreen>()), screen);
  EXPECT_EQ(position().pixels(), 300);
  EXPECT_TRUE(header().args().isSliverAppBarExpanded);
  EXPECT_EQ(repo->listRequests, 1);

  // Another user's keys load that user's list: while it loads and when it fails no list is
  // shown, so the footer has no shadow although the list it replaced was collapsed.
  auto footerShadow = [&] {
    return tester.widget<PoweredByBottom>(find::byType<PoweredByBottom>()).showShadow();
  };
  ASSERT_TRUE(footerShadow());
  // The gate and the error are set before the user changes, so the reload waits and then fails.
  ui::Promise<void> answer(tester.runner());
  repo->gate = answer.future();
  repo->listError = std::make_exception_ptr(Exception("Exception: Error getAssessments"));
  keys->updateModuleKeys({.apiKey = "new key", .userId = "someone else"});
  settle();
  // The new user's keys trigger a second fetch.
  EXPECT_EQ(repo->listRequests, 2);
  ASSERT_TRUE(tester.any(find::byType<LoadingView>()));
  EXPECT_FALSE(footerShadow());
  answer.setValue();
  settle();
  ASSERT_TRUE(tester.any(find::textContaining("Error Occured")));
  EXPECT_FALSE(footerShadow());
}

TEST_F(AssessmentsScreensTest, ListShowsOnlyTheLoadingOrErrorViewAboveTheFooter) {
  ui::Promise<void> answer(tester.runner());
  repo->gate = answer.future();
  repo->listError = std::make_exception_ptr(Exception("Exception: Error getAssessments"));
  pumpModule("assessments");
  push(AssessmentsListScreen::constant());
  // Before the gate opens, only the loading view and the footer are shown.
  EXPECT_TRUE(tester.any(find::byType<LoadingView>()));
  EXPECT_FALSE(tester.any(find::byType<CustomSliverAppBar>()));
  EXPECT_FALSE(tester.any(find::byType<CloseSdkButton>()));
  EXPECT_TRUE(tester.any(find::byType<PoweredByBottom>()));
  EXPECT_TRUE(tester.matchesGolden("assessments_list_loading"));

  answer.setValue();
  settle();
  EXPECT_FALSE(tester.any(find::byType<LoadingView>()));
  // The shown text is the fixed prefix and "Exception: " followed by the exception's own message,
  // which itself begins with "Exception:".
  EXPECT_TRUE(tester.any(find::text("Error Occured Exception: Exception: Error getAssessments")));
  EXPECT_FALSE(tester.any(find::byType<CustomSliverAppBar>()));
  EXPECT_FALSE(tester.widget<PoweredByBottom>(find::byType<PoweredByBottom>()).showShadow());
  EXPECT_TRUE(tester.matchesGolden("assessments_list_error"));
}

TEST_F(AssessmentsScreensTest, EmptyListShowsTheHeaderWithNoCards) {
  // With no assessments set, the fake returns an empty list, and the header still shows 0/0.
  pumpModule("assessments");
  settle();
  EXPECT_EQ(header().args().subtitle, "0/0 updated");
  EXPECT_FALSE(tester.any(find::textContaining("Squat")));
  EXPECT_TRUE(tester.matchesGolden("assessments_list_empty"));
}

TEST_F(AssessmentsScreensTest, EachControlOneSidedAndOnTheRightSide) {
  // The controls that need no video; the video slider has a test of its own below.
  for (const char* type : {"Multiple Choice", "Drop-down", "Discrete slider"}) {
    std::string name = type;
    // Golden names are lowercase, with spaces and hyphens turned into underscores: Drop-down
    // becomes drop_down.
    for (char& c : name) c = c == ' ' || c == '-' ? '_' : char(std::tolower(c));
    SCOPED_TRACE(name);
    for (bool bilateral : {false, true}) {
      // A new repository and module for each case, since pumpModule reads repo.
      repo = std::make_shared<FakeAssessmentsRepository>();
      repo->assessments = {assessment(1, type, bilateral)};
      pumpModule();
      push(ui::make<AssessmentConfirmScreen>({.assessment = repo->assessments[0]}));
      if (bilateral) {
        // The left side answered, the sides switched: the control starts again for the right.
        if (std::string(type) == "Discrete slider") {
          const ui::Rect rect = tester.getRect(find::byType<CustomSlider>());
          // A 500-pixel drag to the right from near the left edge ends on the last option, Deep,
          // as Tapping Deep does for the other controls.
          tester.dragFrom({rect.left + 17.5, rect.center().dy}, {500, 0});
        } else {
          tester.tap(find::text("Deep"));
        }
        settle();
        tester.tap(find::text("Confirm"));
        settle();
        tester.tap(find::text("Go ahead"));
        settle();
        // The right side's heading fills {side} so that two spaces follow "your".
        ASSERT_TRUE(showsHeading("How far does your  Right Side knee bend?"));
      }
      EXPECT_TRUE(tester.matchesGolden("assessment_confirm_" + name +
                                       (bilateral ? "_right_side" : "_one_sided")));
      // An empty widget tears the module down before the next case.
      tester.pumpWidget(ui::SizedBox::shrink());
    }
  }
}

TEST_F(AssessmentsScreensTest, ConfirmTitleIsTheLabelInUnicodeUpperCase) {
  repo->assessments = {assessment(1).copyWith({.label = "Brücke élan straße"})};
  pumpModule();
  push(ui::make<AssessmentConfirmScreen>({.assessment = repo->assessments[0]}));
  // Upper-casing follows full Unicode: ü and é get their capitals and ß becomes SS.
  EXPECT_TRUE(tester.any(find::text("BRÜCKE ÉLAN STRASSE")));
}

// Pictures show at their own size (one of their pixels to one logical pixel), centred and
// scaled down, never up, to fit their boxes.
TEST_F(AssessmentsScreensTest, PicturesShowAtTheirOwnSizeScaledDownToFit) {
  // A local dev server serves the pictures, and the media services cache them under dir, which is
  // emptied before and after the test.
  devserver::DevServer server({.apiKey = "test-key"});
  server.start();
  const auto dir = std::filesystem::temp_directory_path() / "velk-assessment-pictures";
  std::filesystem::remove_all(dir);
  media = std::make_shared<platform::MediaServices>(tester.runner(), dir);
  const std::string options = server.baseUrl() + "/media/options/";
  auto withPictures = [&](Assessment a) {
    std::vector<AvailableAssessmentValue> values;
    int i = 1;
    for (const auto& v : a.availableAssessmentValues()) {
      values.push_back(v.copyWith(
          {.assessmentValueImage = options + "squat_depth_" + std::to_string(i++) + ".png"}));
    }
    return a.copyWith({.assessmentThumbnail = server.baseUrl() + "/media/thumbnails/squat.png",
                       .availableAssessmentValues = values});
  };
  repo->assessments = {withPictures(assessment(1, "Drop-down")),
                       withPictures(assessment(2, "Discrete slider"))};
  // True once any cached network image has a decoded image to draw. waitForPictures pumps until
  // then and settles twice more, so the pixels are read from a finished frame.
  auto pictureShown = [this] {
    for (ui::Element* e : tester.elements(find::byType<ui::RawImage>().descendantOf(
             find::byType<platform::CachedNetworkImage>()))) {
      if (static_cast<const ui::RawImage&>(e->widget()).args().image) return true;
    }
    return false;
  };
  // Where the picture of `url` was painted, relative to its box: the run of pixels unlike the
  // white box along its middle row and along its middle column (away from the rounded corners,
  // where the card shows through). The tester draws one pixel per logical pixel.
  auto painted = [this](const std::string& url) {
    const ui::Rect box = tester.getRect(find::byWidgetPredicate([url](const ui::Widget& w) {
      const auto* image = dynamic_cast<const CachedImage*>(&w);
      return image && image->args().imageUrl == url;
    }));
    const ui::Surface& surface = *tester.engine().surface();
    // A pixel counts as picture when it differs from white by more than the tolerance of 6.
    const auto picture = WidgetTester::differsFrom(ui::Color(0xFFFFFFFF), 6);
    auto run = [&](double from, double to, auto pixelAt) {
      int first = -1, last = -1;
      for (int i = static_cast<int>(from); i < static_cast<int>(std::ceil(to)); ++i) {
        if (!picture(pixelAt(i))) continue;
        if (first < 0) first = i;
        last = i;
      }
      // The run's start and end measured from from, with the end exclusive; with no matching pixel
      // both come from -1.
      return std::pair<double, double>(first - from, last + 1 - from);
    };
    const int middleRow = static_cast<int>(box.center().dy);
    const int middleColumn = static_cast<int>(box.center().dx);
    auto [left, right] =
        run(box.left, box.right, [&](int x) { return surface.pixel(x, middleRow); });
    auto [top, bottom] =
        run(box.top, box.bottom, [&](int y) { return surface.pixel(middleColumn, y); });
    return ui::Rect{left, top, right, bottom};
  };
  // Edges of a picture that end inside a pixel are anti-aliased: within one pixel.
  auto expectNear = [](const ui::Rect& actual, const ui::Rect& expected) {
    EXPECT_NEAR(actual.left, expected.left, 1) << "left";
    EXPECT_NEAR(actual.top, expected.top, 1) << "top";
    EXPECT_NEAR(actual.right, expected.right, 1) << "right";
    EXPECT_NEAR(actual.bottom, expected.bottom, 1) << "bottom";
  };
  auto waitForPictures = [&] {
    ASSERT_TRUE(velk_test::pumpUntil(tester, pictureShown));
    settle();
    settle();
  };

  // The list's 256 x 144 thumbnail fills its box's width: 100 x 56.25 in 100 x 68.
  pumpModule("assessments");
  // The module starts on the list page here, so no push is needed.
  waitForPictures();
  const std::string thumbnail = server.baseUrl() + "/media/thumbnails/squat.png";
  const ui::Rect thumbnailBox = tester.getRect(find::byType<CachedImage>().first());
  const double width = thumbnailBox.width();
  ASSERT_NEAR(width, 100, 1);
  ASSERT_EQ(thumbnailBox.height(), 68);
  // The width of 100 gives a height of 100 * 144 / 256 = 56.25, centred in 68: top (68 - 56.25) /
  // 2 = 5.875.
  expectNear(painted(thumbnail),
             ui::Rect::fromLTWH(0, (68 - width * 144 / 256) / 2, width, width * 144 / 256));
  EXPECT_TRUE(tester.matchesGolden("assessments_list_thumbnails"));

  // The drop-down's open panel: the 240 x 240 option picture at 160 x 160 in its full-width box.
  tester.pumpWidget(ui::SizedBox::shrink());
  pumpModule();
  push(ui::make<AssessmentConfirmScreen>({.assessment = repo->assessments[0]}));
  // Tapping Half opens its panel, which holds that option's picture.
  tester.tap(find::text("Half"));
  settle();
  waitForPictures();
  const std::string half = options + "squat_depth_2.png";
  const ui::Rect panelBox = tester.getRect(find::byWidgetPredicate([half](const ui::Widget& w) {
    const auto* image = dynamic_cast<const CachedImage*>(&w);
    return image && image->args().imageUrl == half;
  }));
  EXPECT_EQ(panelBox.height(), 160);
  // The 240 picture is scaled down to 160, centred across the box's width with its top at 0.
  expectNear(painted(half), ui::Rect::fromLTWH((panelBox.width() - 160) / 2, 0, 160, 160));
  EXPECT_TRUE(tester.matchesGolden("assessment_confirm_drop_down_picture"));

  // The discrete slider's 240 x 240 picture in its 250 x 250 box: not scaled up.
  tester.pumpWidget(ui::SizedBox::shrink());
  pumpModule();
  push(ui::make<AssessmentConfirmScreen>({.assessment = repo->assessments[1]}));
  waitForPictures();
  EXPECT_EQ(tester.getSize(find::byType<CachedImage>()), (ui::Size{250, 250}));
  // Not scaled up: a 240 picture in a 250 box leaves (250 - 240) / 2 = 5 on each side.
  expectNear(painted(options + "squat_depth_1.png"), ui::Rect::fromLTWH(5, 5, 240, 240));
  EXPECT_TRUE(tester.matchesGolden("assessment_confirm_discrete_slider_picture"));

  // The module is torn down before the cache directory is removed and the server stops.
  tester.pumpWidget(ui::SizedBox::shrink());
  media.reset();
  std::filesystem::remove_all(dir);
  server.stop();
}

TEST_F(AssessmentsScreensTest, PreviewShowsTheErrorTextAloneAndKeepsItsCloseButton) {
  repo->assessmentError = std::make_exception_ptr(Exception("Exception: Error getAssessment"));
  pumpModule("assessment");
  push(ui::make<AssessmentPreviewScreen>({.assessmentId = 4}));
  // The preview shows only "Exception: " and the message, without the list's "Error Occured"
  // prefix.
  EXPECT_TRUE(tester.any(find::text("Exception: Exception: Error getAssessment")));
  EXPECT_FALSE(tester.any(find::textContaining("Error Occured")));
  EXPECT_FALSE(tester.any(find::text("Input score")));
  // The close button stays, since the module started on a single assessment.
  EXPECT_TRUE(tester.any(find::byType<CloseSdkButton>()));
  EXPECT_TRUE(tester.matchesGolden("assessment_preview_error"));
}

TEST_F(AssessmentsScreensTest, OneSidedAnswerIsSubmittedAndCompletesWithTheTotals) {
  repo->assessments = {assessment(1), assessment(2)};
  pumpModule();
  push(ui::make<AssessmentConfirmScreen>({.assessment = repo->assessments[0]}));
  EXPECT_TRUE(tester.any(find::text("SQUAT 1")));
  tester.tap(find::text("Confirm"));  // nothing picked: disabled
  settle();
  EXPECT_TRUE(repo->submissions.empty());

  // Two columns of cells 75 high, rows 16 apart.
  auto cells = find::byType<ui::ElevatedButton>();
  EXPECT_EQ(tester.getSize(cells.at(0)).height, 75);
  EXPECT_EQ(tester.getTopLeft(cells.at(0)).dy, tester.getTopLeft(cells.at(1)).dy);
  // The third cell starts one row lower: 75 of height plus a 16 gap gives 91.
  EXPECT_EQ(tester.getTopLeft(cells.at(2)).dy - tester.getTopLeft(cells.at(0)).dy, 75 + 16);
  tester.tap(find::text("Deep"));
  settle();
  EXPECT_TRUE(tester.matchesGolden("assessment_confirm_multiple_choice"));
  tester.tap(find::text("Confirm"));
  settle();
  ASSERT_EQ(repo->submissions.size(), 1u);
  // Deep's value is "3", and a one-sided assessment sends no right value.
  EXPECT_EQ(repo->submissions[0].left, "3");
  EXPECT_EQ(repo->submissions[0].right, std::nullopt);
  EXPECT_TRUE(tester.any(find::text("Test complete")));
  EXPECT_FALSE(tester.any(find::text("Switch sides")));
  // Totals of 1 of 2 come from the answer that the fake stored on submit.
  EXPECT_TRUE(tester.any(find::text("You\u2019ve updated 1 of 2 assessments.")));
  EXPECT_TRUE(tester.any(find::text("See assessments")));
  EXPECT_TRUE(tester.matchesGolden("assessment_test_complete"));

  // "Go back" closes the page on a cleared screen; a second answer completes again.
  tester.tap(find::text("Go back"));
  settle();
  EXPECT_FALSE(tester.any(find::text("Test complete")));
  tester.tap(find::text("Half"));
  settle();
  tester.tap(find::text("Confirm"));
  settle();
  // The second confirm submits again, and the fake records it.
  EXPECT_EQ(repo->submissions.size(), 2u);
  EXPECT_TRUE(tester.any(find::text("Test complete")));
}

TEST_F(AssessmentsScreensTest, BilateralAnswerAsksToSwitchSidesBetweenTheTwoConfirms) {
  repo->assessments = {assessment(1, "Drop-down", /*isBilateral=*/true)};
  pumpModule();
  push(ui::make<AssessmentConfirmScreen>({.assessment = repo->assessments[0]}));
  EXPECT_TRUE(tester.any(find::byType<CustomExpansionPanelList>()));
  tester.tap(find::text("Half"));
  settle();
  EXPECT_TRUE(tester.matchesGolden("assessment_confirm_drop_down"));
  tester.tap(find::text("Confirm"));
  settle();
  EXPECT_TRUE(tester.any(find::text("Switch sides")));
  // After the left confirm, the heading already names the right side, before "Go ahead" is tapped.
  EXPECT_TRUE(showsHeading("How far does your  Right Side knee bend?"));
  EXPECT_TRUE(tester.matchesGolden("assessment_switch_sides"));

  // "Go back" starts again from the left side.
  tester.tap(find::text("Go back"));
  settle();
  EXPECT_FALSE(tester.any(find::text("Switch sides")));
  EXPECT_TRUE(showsHeading("How far does your  Left Side knee bend?"));
  tester.tap(find::text("Shallow"));
  settle();
  tester.tap(find::text("Confirm"));
  settle();
  tester.tap(find::text("Go ahead"));
  settle();
  // Nothing is submitted until both sides are answered; then one submission carries Shallow's "1"
  // as left and Deep's "3" as right.
  EXPECT_TRUE(repo->submissions.empty());
  tester.tap(find::text("Deep"));
  settle();
  tester.tap(find::text("Confirm"));
  settle();
  ASSERT_EQ(repo->submissions.size(), 1u);
  EXPECT_EQ(repo->submissions[0].left, "1");
  EXPECT_EQ(repo->submissions[0].right, std::optional<std::string>("3"));
  EXPECT_TRUE(tester.any(find::text("Test complete")));
}

TEST_F(AssessmentsScreensTest, DropDownOpensOnlyThePickedPanelAndClosesItOnASecondTap) {
  repo->assessments = {assessment(1, "Drop-down")};
  pumpModule();
  push(ui::make<AssessmentConfirmScreen>({.assessment = repo->assessments[0]}));
  auto confirmEnabled = [this] {
    return static_cast<bool>(
        tester.widget<PrimaryButton>(find::byType<PrimaryButton>()).args().onPressed);
  };
  auto items = [this] {
    return tester.widget<ui::MergeableMaterial>(find::byType<ui::MergeableMaterial>())
        .args()
        .children;
  };
  auto gaps = [&items] {
    int n = 0;
    for (const auto& item : items()) n += std::holds_alternative<ui::MaterialGap>(item);
    return n;
  };
  EXPECT_FALSE(confirmEnabled());
  EXPECT_EQ(gaps(), 0);
  // Each of the three closed panels shows the first icon; an open panel shows the second, as the
  // counts below confirm.
  EXPECT_EQ(tester.count(find::byIcon(0xE353)), 3);

  // The middle panel opens with a gap on each side; the last one moves the answer and one gap.
  tester.tap(find::text("Half"));
  settle();
  EXPECT_TRUE(confirmEnabled());
  // The three panels and the two gaps around the open middle one make five items.
  EXPECT_EQ(items().size(), 5u);
  EXPECT_EQ(gaps(), 2);
  EXPECT_EQ(tester.count(find::byIcon(0xE1F6)), 1);
  tester.tap(find::text("Deep"));
  settle();
  // With the last panel open, only one gap, above it, is needed.
  EXPECT_EQ(gaps(), 1);
  EXPECT_EQ(tester.count(find::byIcon(0xE1F6)), 1);
  EXPECT_EQ(tester.count(find::byIcon(0xE353)), 2);

  // Tapping the open panel clears the answer.
  tester.tap(find::text("Deep"));
  settle();
  EXPECT_FALSE(confirmEnabled());
  EXPECT_EQ(gaps(), 0);
  EXPECT_EQ(tester.count(find::byIcon(0xE1F6)), 0);
}

TEST_F(AssessmentsScreensTest, DiscreteSliderAnswersWithTheOptionWhereTheDragEnds) {
  repo->assessments = {assessment(1, "Discrete slider", /*isBilateral=*/true)};
  pumpModule();
  push(ui::make<AssessmentConfirmScreen>({.assessment = repo->assessments[0]}));
  // The slider is found by its key "custom-slider" as well as by its type.
  auto slider = find::byKey(ui::ValueKey<std::string>::make("custom-slider"));
  ASSERT_TRUE(tester.any(slider));
  const ui::Rect rect = tester.getRect(slider);
  const ui::Offset start{rect.left + 17.5, rect.center().dy};
  tester.dragFrom(start, {500, 0});
  settle();
  // Slider values are option indexes: 2 is Deep, which is submitted as "3".
  EXPECT_EQ(tester.widget<CustomSlider>(find::byType<CustomSlider>()).args().values,
            std::vector<double>{2});
  EXPECT_TRUE(tester.matchesGolden("assessment_confirm_discrete_slider"));
  tester.tap(find::text("Confirm"));
  settle();
  // The second side starts from the first option again.
  ASSERT_TRUE(tester.any(find::text("Switch sides")));
  EXPECT_EQ(tester.widget<CustomSlider>(find::byType<CustomSlider>()).args().values,
            std::vector<double>{0});
  tester.tap(find::text("Go ahead"));
  settle();
  // Starting 17.5 in from the left and dragging half the width minus 17.5 ends in the middle,
  // index 1, Half, submitted as "2".
  tester.dragFrom(start, {rect.width() / 2 - 17.5, 0});
  settle();
  tester.tap(find::text("Confirm"));
  settle();
  ASSERT_EQ(repo->submissions.size(), 1u);
  // The left answer is the first side's Deep and the right is the second side's Half.
  EXPECT_EQ(repo->submissions[0].left, "3");
  EXPECT_EQ(repo->submissions[0].right, std::optional<std::string>("2"));
}

TEST_F(AssessmentsScreensTest, VideoSliderRunsOverWholeSecondsAndAnswersWithTheShare) {
  devserver::DevServer server({.apiKey = "test-key"});
  server.start();
  // A video from the dev server sets the slider's maximum to the video's length.
  repo->assessments = {
      assessment(1, "Video-Slider")
          .copyWith({.assessmentVideo = server.baseUrl() + "/media/videos/squat.mp4"})};
  pumpModule();
  push(ui::make<AssessmentConfirmScreen>({.assessment = repo->assessments[0]}));
  ASSERT_TRUE(
      velk_test::pumpUntil(tester, [this] { return tester.any(find::byType<CustomSlider>()); }));
  const CustomSlider& slider = tester.widget<CustomSlider>(find::byType<CustomSlider>());
  // The length in whole seconds, the handle at the start.
  EXPECT_GE(slider.args().max, 3);
  EXPECT_EQ(slider.args().max, std::floor(slider.args().max));
  EXPECT_EQ(slider.args().values, std::vector<double>{0});
  // The paused video shows its first frame.
  EXPECT_TRUE(velk_test::pumpUntil(tester, [this] {
    return tester.widget<platform::VideoPlayer>(find::byType<platform::VideoPlayer>())
               .controller()
               ->currentFrame() != nullptr;
  }));
  // The frame may have arrived after the last one was drawn: draw it.
  tester.pump();
  EXPECT_TRUE(tester.matchesGolden("assessment_confirm_video_slider"));

  const ui::Rect rect = tester.getRect(find::byType<CustomSlider>());
  tester.dragFrom({rect.left + 17.5, rect.center().dy}, {500, 0});
  settle();
  tester.tap(find::text("Confirm"));
  settle();
  ASSERT_EQ(repo->submissions.size(), 1u);
  // The drag ends at max, so the answer is max / max = 1, written as "1.0" by answerText.
  EXPECT_EQ(repo->submissions[0].left, "1.0");
  tester.pumpWidget(ui::SizedBox::shrink());
  server.stop();
}

TEST_F(AssessmentsScreensTest, VideoSliderOnTheRightSideStartsAgainFromTheFirstFrame) {
  devserver::DevServer server({.apiKey = "test-key"});
  server.start();
  repo->assessments = {
      assessment(1, "Video-Slider", /*isBilateral=*/true)
          .copyWith({.assessmentVideo = server.baseUrl() + "/media/videos/squat.mp4"})};
  pumpModule();
  push(ui::make<AssessmentConfirmScreen>({.assessment = repo->assessments[0]}));
  // The player is ready once a frame is shown at position 0 and the decoder is idle, so the drag
  // starts from a settled player.
  auto firstFrameShown = [this] {
    if (!tester.any(find::byType<platform::VideoPlayer>())) return false;
    const auto& controller =
        tester.widget<platform::VideoPlayer>(find::byType<platform::VideoPlayer>()).controller();
    return controller->currentFrame() != nullptr && controller->value().position.count() == 0 &&
           controller->isDecoderIdle();
  };
  ASSERT_TRUE(velk_test::pumpUntil(tester, firstFrameShown));
  const ui::Rect rect = tester.getRect(find::byType<CustomSlider>());
  tester.dragFrom({rect.left + 17.5, rect.center().dy}, {500, 0});
  settle();
  tester.tap(find::text("Confirm"));
  settle();
  tester.tap(find::text("Go ahead"));
  settle();
  ASSERT_TRUE(showsHeading("How far does your  Right Side knee bend?"));
  // The handle is back at 0; the picture stays at the frame the drag left.
  EXPECT_EQ(tester.widget<CustomSlider>(find::byType<CustomSlider>()).args().values,
            std::vector<double>{0});
  // Waits until the decoder is idle and not buffering, so the golden sees a steady frame.
  ASSERT_TRUE(velk_test::pumpUntil(tester, [this] {
    const auto& controller =
        tester.widget<platform::VideoPlayer>(find::byType<platform::VideoPlayer>()).controller();
    return controller->isDecoderIdle() && !controller->value().isBuffering;
  }));
  tester.pump();
  EXPECT_TRUE(tester.matchesGolden("assessment_confirm_video_slider_right_side"));
  tester.pumpWidget(ui::SizedBox::shrink());
  server.stop();
}

TEST_F(AssessmentsScreensTest, FailedSubmissionShowsTheErrorDialog) {
  repo->assessments = {assessment(1)};
  repo->submitError = std::make_exception_ptr(Exception("Exception: Error submitting"));
  pumpModule();
  push(ui::make<AssessmentConfirmScreen>({.assessment = repo->assessments[0]}));
  tester.tap(find::text("Half"));
  settle();
  tester.tap(find::text("Confirm"));
  settle();
  // The dialog shows its Error title and the message with the "Exception: " prefix.
  EXPECT_TRUE(tester.any(find::text("Error")));
  EXPECT_TRUE(tester.any(find::text("Exception: Exception: Error submitting")));
  EXPECT_FALSE(tester.any(find::text("Test complete")));
  EXPECT_TRUE(tester.matchesGolden("assessment_submission_error"));
  tester.tap(find::text("Close"));
  settle();
  EXPECT_FALSE(tester.any(find::text("Error")));
  // Closing the dialog leaves the confirm screen in place for another try.
  EXPECT_TRUE(tester.any(find::byType<AssessmentConfirmScreen>()));
}

TEST_F(AssessmentsScreensTest, SeeAssessmentsReturnsToTheListRouteOrTheFirstRoute) {
  struct Case {
    const char* startingPage;
    bool listIsNamedRoute;
    std::size_t routesLeft;
  };
  // From the menu, the list is a named route and See assessments pops back to it, leaving the menu
  // and the list (2 routes). When the module starts on the list, that route has no name, so the
  // navigator pops to its first route (1).
  for (const Case& c : {Case{"velkModuleMenu", true, 2}, Case{"assessments", false, 1}}) {
    SCOPED_TRACE(c.startingPage);
    repo = std::make_shared<FakeAssessmentsRepository>();
    repo->assessments = {assessment(1), assessment(2)};
    pumpModule(c.startingPage);
    if (c.listIsNamedRoute) push(AssessmentsListScreen::constant(), "assessments");
    push(ui::make<AssessmentPreviewScreen>({.assessmentId = 1}));
    push(ui::make<AssessmentConfirmScreen>({.assessment = repo->assessments[0]}));
    tester.tap(find::text("Deep"));
    settle();
    tester.tap(find::text("Confirm"));
    settle();
    tester.tap(find::text("See assessments"));
    settle();
    EXPECT_EQ(navigator().history().size(), c.routesLeft);
    if (c.listIsNamedRoute) {
      EXPECT_EQ(tester.currentRouteName(), "assessments");
      // The list reflects the answer just submitted: 1/2.
      EXPECT_EQ(header().args().subtitle, "1/2 updated");
    }
    tester.pumpWidget(ui::SizedBox::shrink());
  }
}

TEST_F(AssessmentsScreensTest, StartedOnOneAssessmentTheCompletePageOnlyGoesBack) {
  repo->assessments = {assessment(1)};
  pumpModule("assessment");
  push(ui::make<AssessmentConfirmScreen>({.assessment = repo->assessments[0]}));
  tester.tap(find::text("Deep"));
  settle();
  tester.tap(find::text("Confirm"));
  settle();
  EXPECT_TRUE(tester.any(find::text("Test complete")));
  // Started on one assessment, the complete page shows no totals and no way to the list.
  EXPECT_FALSE(tester.any(find::text("See assessments")));
  EXPECT_FALSE(tester.any(find::textContaining("You\u2019ve updated")));
  EXPECT_TRUE(tester.any(find::text("Go back")));
}

TEST_F(AssessmentsScreensTest, UnknownTypeShowsNoControl) {
  // Type names must match exactly: lowercase "multiple choice" is not "Multiple Choice".
  repo->assessments = {assessment(1, "multiple choice")};
  pumpModule();
  push(ui::make<AssessmentConfirmScreen>({.assessment = repo->assessments[0]}));
  EXPECT_TRUE(tester.any(find::text("Assessment type not defined")));
}

TEST(AssessmentTypeSliderTest, AnswerTextRoundsTheExactQuotientHalfUp) {
  struct Case {
    int time;
    double maximum;
    const char* text;
  };
  // answerText gives time / maximum to one decimal, with halves rounded up: 1 / 4 = 0.25 gives
  // 0.3, 3 / 4 = 0.75 gives 0.8, 1 / 20 = 0.05 gives 0.1, and 2 / 3 gives 0.7.
  for (const Case& c :
       {Case{0, 12, "0.0"}, Case{3, 10, "0.3"}, Case{12, 12, "1.0"}, Case{1, 4, "0.3"},
        Case{2, 3, "0.7"}, Case{6, 12, "0.5"}, Case{3, 4, "0.8"}, Case{1, 20, "0.1"}}) {
    SCOPED_TRACE(std::to_string(c.time) + " of " + std::to_string(c.maximum));
    EXPECT_EQ(AssessmentTypeSlider::answerText(c.time, c.maximum), c.text);
  }
}

TEST(SaltedKeyTest, EqualByTypeSaltAndValueWithQuotedTextParts) {
  using TextKey = SaltedKeyAccess::Key<std::string, int>;
  using NumberKey = SaltedKeyAccess::Key<int, int>;
  const TextKey a("list", 3);
  EXPECT_EQ(a, TextKey("list", 3));
  EXPECT_EQ(a.hash(), TextKey("list", 3).hash());
  EXPECT_FALSE(a == TextKey("list", 4));
  EXPECT_FALSE(a == TextKey("other", 3));
  using LongSaltKey = SaltedKeyAccess::Key<long, int>;
  // Equality also needs the same salt type: int and long salts holding equal numbers still differ.
  EXPECT_FALSE(NumberKey(1, 3) == LongSaltKey(1, 3));
  // toString quotes only string parts: [<'list'> <3>] against [<1> <3>].
  EXPECT_EQ(a.toString(), "[<'list'> <3>]");
  EXPECT_EQ(NumberKey(1, 3).toString(), "[<1> <3>]");
}

}  // namespace
}  // namespace velk
