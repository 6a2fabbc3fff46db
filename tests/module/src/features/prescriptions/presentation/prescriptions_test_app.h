#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "module/src/common_widgets/video_player/video_player_service.h"
#include "module/src/features/prescriptions/data/exercises_repository.h"
#include "module/src/persistence/module_keys_manager.h"
#include "ui/async/future.h"
#include "ui/testing/widget_tester.h"
#include "ui/widgets/framework.h"

namespace velk::testing {

// An exercises repository that answers from the test: each request waits until the test answers
// it (or fails it), and every request is counted.
class FakeExercisesRepository : public IExercisesRepository {
 public:
  explicit FakeExercisesRepository(ui::TaskRunner& runner) : runner_(runner) {}
  ui::Task<std::vector<BodySegmentExercise>> getUserBodySegmentExercises(
      std::string userId) override;

  // Completes the oldest open request of `userId`.
  void answer(const std::string& userId, std::vector<BodySegmentExercise> segments);
  void fail(const std::string& userId, std::exception_ptr error);

  // Forgets the requests still open (they never complete).
  void dropOpenRequests() { open_.clear(); }
  // The user ids asked for, in order.
  const std::vector<std::string>& requests() const { return requests_; }

 private:
  ui::Promise<std::vector<BodySegmentExercise>> takeOpen(const std::string& userId);

  ui::TaskRunner& runner_;
  std::vector<std::string> requests_;
  std::multimap<std::string, ui::Promise<std::vector<BodySegmentExercise>>> open_;
};

// A video service whose controllers never arrive: players stay on their spinner.
class PendingVideoService : public VideoPlayerService {
 public:
  explicit PendingVideoService(ui::TaskRunner& runner) : runner_(runner) {}
  ui::Future<VideoControllerPtr> getControllerForVideo(std::string url) override;
  const std::vector<std::string>& urls() const { return urls_; }
  void dropOpenRequests() { open_.clear(); }

 private:
  ui::TaskRunner& runner_;
  std::vector<std::string> urls_;
  std::vector<ui::Promise<VideoControllerPtr>> open_;
};

// Builders of records, as the service would send them.
ExerciseCue cue(std::int64_t id, std::string label);
Exercise exercise(std::string name, std::optional<std::string> image = std::nullopt,
                  std::optional<std::string> video = std::nullopt,
                  std::optional<std::vector<ExerciseCue>> cues = std::nullopt,
                  std::optional<std::vector<std::string>> reason = std::nullopt);
BodySegmentExercise segment(std::int64_t id, std::optional<std::string> label,
                            std::vector<Exercise> exercises);

// Keys of a signed-in user opening the module on `startingPage`.
ModuleKeysChanges signedIn(std::string userId, std::string startingPage,
                           std::string apiBaseUrl = "http://127.0.0.1:9");

// A MaterialApp themed as the module themes itself (white pages, grey Montserrat text, app bars
// in the primary colour with white centred titles).
ui::WidgetPtr moduleLikeApp(ui::WidgetPtr home);

}  // namespace velk::testing
