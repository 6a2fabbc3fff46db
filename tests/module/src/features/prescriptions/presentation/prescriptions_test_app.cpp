#include "tests/module/src/features/prescriptions/presentation/prescriptions_test_app.h"

#include <gtest/gtest.h>

#include "module/src/constants/styles.h"
#include "ui/material/material_app.h"
#include "ui/material/theme_data.h"

namespace velk::testing {

ui::Task<std::vector<BodySegmentExercise>> FakeExercisesRepository::getUserBodySegmentExercises(
    std::string userId) {
  requests_.push_back(userId);
  // Only the map keeps the promise: dropping it releases this frame.
  auto future = open_.emplace(userId, ui::Promise<std::vector<BodySegmentExercise>>(runner_))
                    ->second.future();
  co_return co_await future;
}

ui::Promise<std::vector<BodySegmentExercise>> FakeExercisesRepository::takeOpen(
    const std::string& userId) {
  auto it = open_.find(userId);
  if (it == open_.end()) throw std::logic_error("no open request for " + userId);
  auto promise = it->second;
  open_.erase(it);
  return promise;
}

void FakeExercisesRepository::answer(const std::string& userId,
                                     std::vector<BodySegmentExercise> segments) {
  takeOpen(userId).setValue(std::move(segments));
}

void FakeExercisesRepository::fail(const std::string& userId, std::exception_ptr error) {
  takeOpen(userId).setError(std::move(error));
}

ui::Future<VideoControllerPtr> PendingVideoService::getControllerForVideo(std::string url) {
  urls_.push_back(url);
  open_.emplace_back(runner_);
  return open_.back().future();
}

ExerciseCue cue(std::int64_t id, std::string label) {
  return ExerciseCue::fromJson(Json::parse(R"({"id": )" + std::to_string(id) +
                                           R"(, "exercise_id": 1, "label": ")" + label +
                                           R"(", "created_at": "2024-03-12T10:00:00Z",
                                              "updated_at": "2024-03-12T10:00:00Z"})"));
}

Exercise exercise(std::string name, std::optional<std::string> image,
                  std::optional<std::string> video, std::optional<std::vector<ExerciseCue>> cues,
                  std::optional<std::vector<std::string>> reason) {
  return Exercise(Exercise::Fields{
      .name = std::move(name),
      .exerciseVideo = std::move(video),
      .exerciseImage = std::move(image),
      .reason = std::move(reason),
      .exerciseCues = std::move(cues),
  });
}

BodySegmentExercise segment(std::int64_t id, std::optional<std::string> label,
                            std::vector<Exercise> exercises) {
  return BodySegmentExercise(BodySegmentExercise::Fields{
      .bodySegmentId = id,
      .status = "active",
      .label = std::move(label),
      .prescribedExecises = std::move(exercises),
  });
}

ModuleKeysChanges signedIn(std::string userId, std::string startingPage, std::string apiBaseUrl) {
  return ModuleKeysChanges{
      .apiKey = "test-key",
      .userId = std::move(userId),
      .startingPage = std::move(startingPage),
      .apiBaseUrl = std::move(apiBaseUrl),
  };
}

ui::WidgetPtr moduleLikeApp(ui::WidgetPtr home) {
  const ui::ThemeData& fallback = ui::ThemeData::fallback();
  ui::ThemeData theme;
  theme.textTheme = fallback.textTheme.apply(
      {.fontFamily = "Montserrat", .bodyColor = kTextGreyColor, .displayColor = kTextGreyColor});
  theme.colorScheme.primary = kDefaultPrimaryColor;
  theme.primaryColor = kDefaultPrimaryColor;
  theme.scaffoldBackgroundColor = kWhiteColor;
  ui::TextStyle title;
  title.color = kWhiteColor;
  title.fontFamily = "Montserrat";
  theme.appBarTheme = ui::AppBarTheme{
      .backgroundColor = kDefaultPrimaryColor,
      .iconTheme = ui::IconThemeData{.color = kWhiteColor},
      .centerTitle = true,
      .titleTextStyle = fallback.textTheme.titleSmall.copyWith(title),
  };
  return ui::make<ui::MaterialApp>({.theme = theme, .home = std::move(home)});
}

}  // namespace velk::testing
