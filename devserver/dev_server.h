#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace devserver {

// The REST paths the module calls; faults are injected per endpoint.
enum class Endpoint {
  assessments,            // GET /api/v1/assessments
  assessment,             // GET /api/v1/assessments/<id>
  assessmentValues,       // GET /api/v1/assessment_values?user_id=...
  submitAssessmentValue,  // POST /api/v1/assessment_values
  bodySegmentExercises,   // GET /api/v1/body_segments/body_segment_exercises?user_id=...
};

// How an endpoint misbehaves while a fault is set on it.
enum class FaultKind {
  none,                   // answers normally (a fault may still carry a delay)
  serverError,            // status 500 with a failing envelope; nothing is stored
  notJson,                // status 200 with an HTML body; nothing is stored
  notObject,              // status 200 with a JSON array instead of the envelope; nothing is stored
  failure,                // "success" false with "error_message"; nothing is stored
  failureWithoutMessage,  // "success" false and no "error_message"; nothing is stored
  successAsText,          // "success" is the JSON string "true"
  missingSuccess,         // the envelope lacks "success"
  nullResult,             // "success" true with "result" null
  missingResult,          // "success" true without "result"
  emptyResult,            // "success" true with "result" an empty array
  malformedRecord,        // one record in "result" breaks the record rules, the others stay good
};

// A fault on one endpoint: an optional delay before answering, then the misbehaviour.
struct Fault {
  FaultKind kind = FaultKind::none;
  std::chrono::milliseconds delay{0};
  // The "error_message" of FaultKind::failure and FaultKind::serverError.
  std::string errorMessage = "Injected failure";
};

// Text names of endpoints and fault kinds, as the command line spells them ("assessments",
// "serverError"); nullopt for an unknown name.
std::optional<Endpoint> endpointFromName(std::string_view name);
std::optional<FaultKind> faultKindFromName(std::string_view name);

// The stand-in REST service: the module's REST paths with their JSON envelope, the answers the
// users submit, and sample media, on 127.0.0.1 only. All public functions are thread-safe.
class DevServer {
 public:
  static constexpr int kMaxGeneratedAssessments = 100'000;

  // The sample data folder of the source tree.
  static std::filesystem::path defaultDataDir();

  struct Options {
    // Every /api/ request must carry "authorization: Apikey <apiKey>"; must not be empty.
    std::string apiKey;
    // Holds assessments.json, assessment_values.json, body_segment_exercises.json, users.json
    // and the media/ folder.
    std::filesystem::path dataDir = defaultDataDir();
    // When set, the stored answers are read from this file at start (if it exists) and written
    // back to it after every submission; otherwise they live in memory only.
    std::optional<std::filesystem::path> answersFile;
    // 0 picks a free port.
    std::uint16_t port = 0;
    // When above 0, the assessments served are this many, generated from the sample ones taken in
    // turn (ids 1 to N, option ids and labels made unique, the sample answers kept), each with a
    // thumbnail URL of its own: one of the sample thumbnails with "?copy=<id>" appended, so a
    // client caches and decodes every one as a picture of its own. For measuring long lists.
    // Must be at most kMaxGeneratedAssessments.
    int generatedAssessments = 0;
    // Called once per answered request with "<method> <path> <status>" (never with headers).
    std::function<void(std::string_view)> requestLog;
  };

  explicit DevServer(Options options);
  ~DevServer();
  DevServer(const DevServer&) = delete;
  DevServer& operator=(const DevServer&) = delete;

  // Loads the data, binds 127.0.0.1 and starts serving on a thread of its own; returns the bound
  // port. Throws std::runtime_error when the data cannot be read or the port cannot be bound,
  // and std::logic_error when already running.
  std::uint16_t start();
  // Stops serving and waits for the requests in flight (delayed ones are cut short). Idempotent.
  void stop();
  bool running() const;

  // "http://127.0.0.1:<port>" while running; the media URLs of the sample data start with it.
  std::string baseUrl() const;

  // Makes `endpoint` misbehave until cleared; replaces an earlier fault on it.
  void setFault(Endpoint endpoint, Fault fault);
  void clearFault(Endpoint endpoint);
  void clearFaults();

 private:
  class Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace devserver
