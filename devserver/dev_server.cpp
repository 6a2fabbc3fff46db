/*
 * Runs a local REST service on loopback that answers the module's API paths from sample JSON
 * files, keeps submitted answers in an AnswerStore, and serves sample media. DevServer's public
 * methods lock lifecycleMutex_ or mutex_ and forward to Impl. start() checks the options, binds
 * the port, loads the data with the base URL filled in, installs the routes and runs the accept
 * loop on its own thread. Each API request passes the API key check before routing, and its
 * handler calls serve(), which applies the endpoint's injected fault around the endpoint's own
 * work and wraps the result in the success/result envelope. stop() wakes delayed requests before
 * it stops and joins the thread.
 */
#include "devserver/dev_server.h"

#include <httplib.h>

#include <algorithm>
#include <array>
#include <condition_variable>
#include <ctime>
#include <fstream>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <utility>
#include <vector>

#include "devserver/answer_store.h"

#ifndef VELK_DEVSERVER_DATA_DIR
#error "VELK_DEVSERVER_DATA_DIR must name the sample data folder"
#endif

namespace devserver {
namespace {

using Json = nlohmann::ordered_json;

// Binding only the loopback address keeps the service unreachable from other machines; baseUrl_ is
// built from this same host.
constexpr const char* kHost = "127.0.0.1";
constexpr const char* kJsonType = "application/json; charset=utf-8";
// Sample media URLs begin with this text; substituteBase swaps it for baseUrl_ once the port is
// known.
constexpr const char* kBasePlaceholder = "{base}";
// Only paths under this prefix need the API key in the pre-routing handler, so /media/ files are
// served without one.
constexpr std::string_view kApiPrefix = "/api/";
constexpr std::string_view kAuthScheme = "Apikey ";
// Large enough for any answer the module sends, small enough to refuse junk early.
constexpr size_t kMaxBodyBytes = 64 * 1024;

// Lookup table for endpointFromName; the text names are the spellings the command line accepts.
constexpr std::array<std::pair<std::string_view, Endpoint>, 5> kEndpointNames{{
    {"assessments", Endpoint::assessments},
    {"assessment", Endpoint::assessment},
    {"assessmentValues", Endpoint::assessmentValues},
    {"submitAssessmentValue", Endpoint::submitAssessmentValue},
    {"bodySegmentExercises", Endpoint::bodySegmentExercises},
}};

constexpr std::array<std::pair<std::string_view, FaultKind>, 12> kFaultNames{{
    {"none", FaultKind::none},
    {"serverError", FaultKind::serverError},
    {"notJson", FaultKind::notJson},
    {"notObject", FaultKind::notObject},
    {"failure", FaultKind::failure},
    {"failureWithoutMessage", FaultKind::failureWithoutMessage},
    {"successAsText", FaultKind::successAsText},
    {"missingSuccess", FaultKind::missingSuccess},
    {"nullResult", FaultKind::nullResult},
    {"missingResult", FaultKind::missingResult},
    {"emptyResult", FaultKind::emptyResult},
    {"malformedRecord", FaultKind::malformedRecord},
}};

// Compares in time that depends only on the lengths, so a wrong key reveals nothing of the right
// one through the answer's timing.
bool constantTimeEquals(std::string_view a, std::string_view b) {
  // Starting at 1 when the lengths differ stops the zero padding from making unequal strings
  // match, e.g. "ab" against "ab\0": every byte XORs to 0, but diff is already 1.
  unsigned char diff = a.size() == b.size() ? 0 : 1;
  const size_t n = std::max(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    unsigned char x = i < a.size() ? static_cast<unsigned char>(a[i]) : 0;
    unsigned char y = i < b.size() ? static_cast<unsigned char>(b[i]) : 0;
    diff |= static_cast<unsigned char>(x ^ y);
  }
  return diff == 0;
}

// Formats the current UTC time as "YYYY-MM-DDTHH:MM:SS.mmmZ"; millis is the milliseconds since the
// epoch modulo one second, so it is always 0 to 999.
std::string utcTimestamp() {
  auto now = std::chrono::system_clock::now();
  std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()) %
                std::chrono::seconds(1);
  std::tm tm{};
  gmtime_r(&seconds, &tm);
  char text[64];
  // tm_year counts from 1900 and tm_mon from 0, hence the +1900 and +1.
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", tm.tm_year + 1900,
                tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec,
                static_cast<int>(millis.count()));
  return text;
}

Json readJsonFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("Cannot open " + path.string());
  std::stringstream text;
  text << in.rdbuf();
  // Parsing without exceptions gives a discarded value on bad input, which becomes a runtime_error
  // that names the file.
  Json json = Json::parse(text.str(), nullptr, /*allow_exceptions=*/false);
  if (json.is_discarded()) throw std::runtime_error(path.string() + " is not valid JSON");
  return json;
}

// Media URLs in the sample data start with "{base}", which only the bound port can fill.
void substituteBase(Json& json, const std::string& base) {
  if (json.is_string()) {
    std::string text = json.get<std::string>();
    // The next search starts just after the inserted base, so text that itself contains "{base}"
    // is not expanded again; for "{base}/a.png" with a 21-character base, the search resumes at
    // index 21.
    for (size_t at = text.find(kBasePlaceholder); at != std::string::npos;
         at = text.find(kBasePlaceholder, at + base.size())) {
      text.replace(at, std::string_view(kBasePlaceholder).size(), base);
    }
    json = text;
  } else if (json.is_structured()) {
    // Recurses into array elements and object values; object keys are never rewritten.
    for (Json& child : json) substituteBase(child, base);
  }
}

void sendJson(httplib::Response& res, int status, const Json& body) {
  res.status = status;
  res.set_content(body.dump(), kJsonType);
}

void sendError(httplib::Response& res, int status, const std::string& message) {
  sendJson(res, status, Json{{"success", false}, {"error_message", message}});
}

// An empty user_id counts as missing, so the handlers answer 400 for it too.
std::optional<std::string> userIdParam(const httplib::Request& req) {
  if (!req.has_param("user_id")) return std::nullopt;
  std::string userId = req.get_param_value("user_id");
  if (userId.empty()) return std::nullopt;
  return userId;
}

// Serves both as the response content type and as the filter of servable files: nullptr means not
// a media file. The extension is compared with its case, so ".PNG" is refused.
const char* mediaContentType(const std::filesystem::path& path) {
  std::string ext = path.extension().string();
  if (ext == ".png") return "image/png";
  if (ext == ".jpg" || ext == ".jpeg") return "image/jpeg";
  if (ext == ".mp4") return "video/mp4";
  return nullptr;
}

// The file below `root` that a request's media path names, or nullopt when the path is not a
// plain relative name of a media file (no "..", no empty or hidden segments, no odd characters)
// or leads outside `root` through a link.
std::optional<std::filesystem::path> mediaFile(const std::filesystem::path& root,
                                               const std::string& relative) {
  if (relative.empty() || relative.size() > 200) return std::nullopt;
  size_t start = 0;
  // Using <= also checks the segment after the last slash, so "a/b/" yields an empty final segment
  // and is refused.
  while (start <= relative.size()) {
    size_t end = relative.find('/', start);
    if (end == std::string::npos) end = relative.size();
    std::string_view segment(relative.data() + start, end - start);
    // A leading dot refuses ".", ".." and hidden names in one test.
    if (segment.empty() || segment.front() == '.') return std::nullopt;
    for (char c : segment) {
      bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                   c == '_' || c == '-' || c == '.';
      if (!plain) return std::nullopt;
    }
    start = end + 1;
  }
  std::error_code ec;
  // canonical resolves links and fails on a path that does not exist, so a missing file returns
  // nullopt here.
  std::filesystem::path canonicalRoot = std::filesystem::canonical(root, ec);
  if (ec) return std::nullopt;
  std::filesystem::path file = std::filesystem::canonical(canonicalRoot / relative, ec);
  if (ec || !std::filesystem::is_regular_file(file, ec)) return std::nullopt;
  // Compares path components; the root must be a full prefix. For root /d/media and file
  // /d/other/x.png the first mismatch is at "other", so rootEnd is not the end and the file is
  // refused.
  auto [rootEnd, fileIt] =
      std::mismatch(canonicalRoot.begin(), canonicalRoot.end(), file.begin(), file.end());
  if (rootEnd != canonicalRoot.end()) return std::nullopt;
  // Checked on the resolved file, so a link named ".png" that points to another kind of file is
  // refused.
  if (!mediaContentType(file)) return std::nullopt;
  return file;
}

// Breaks one record of an endpoint's result, keeping the others intact, the way a service with a
// bad row in its database would.
void breakOneRecord(Endpoint endpoint, Json& result) {
  // Every case inserts the broken record at index 1, or at 0 when the result is empty, so the
  // first record stays valid and a client must check each record.
  switch (endpoint) {
    case Endpoint::assessments: {
      // A copy of the first assessment whose id has a fraction, so it is no JSON integer.
      Json broken = result.empty() ? Json::object() : result.front();
      broken["id"] = 2.5;
      result.insert(result.begin() + (result.empty() ? 0 : 1), broken);
      break;
    }
    // This result is a single assessment object; an options array with at least one entry is
    // created when missing, so there is always an option to break.
    case Endpoint::assessment: {
      // An option whose answer text is a number.
      Json& options = result["available_assessment_values"];
      if (!options.is_array()) options = Json::array();
      if (options.empty()) options.push_back(Json::object());
      options.front()["value"] = 5;
      break;
    }
    case Endpoint::assessmentValues:
    case Endpoint::submitAssessmentValue: {
      // A stored answer whose velk user id is a string.
      Json broken = result.empty() ? Json::object() : result.front();
      broken["velk_user_id"] = "501";
      result.insert(result.begin() + (result.empty() ? 0 : 1), broken);
      break;
    }
    case Endpoint::bodySegmentExercises: {
      // A segment with one exercise whose cue has a date that is no ISO-8601 text.
      Json cue = {{"id", 9001},
                  {"exercise_id", 9001},
                  {"label", "Breathe"},
                  {"created_at", "12/03/2024"},
                  {"updated_at", "12/03/2024"}};
      Json segment = {
          {"body_segment_id", 9001},
          {"status", "active"},
          {"label", "Broken segment"},
          {"prescribed_execises", Json::array({Json{{"name", "Broken exercise"},
                                                    {"exercise_cues", Json::array({cue})}}})}};
      result.insert(result.begin() + (result.empty() ? 0 : 1), segment);
      break;
    }
  }
}

// The file names in the sample thumbnails folder, in name order.
std::vector<std::string> sampleThumbnails(const std::filesystem::path& dataDir) {
  // A missing folder sets ec and ends the iteration, leaving the list empty, which
  // generateAssessments then refuses.
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& entry :
       std::filesystem::directory_iterator(dataDir / "media" / "thumbnails", ec)) {
    if (entry.is_regular_file() && mediaContentType(entry.path())) {
      names.push_back(entry.path().filename().string());
    }
  }
  // Sorting makes the thumbnail assignment the same on every run, whatever order the directory
  // lists its entries in.
  std::sort(names.begin(), names.end());
  return names;
}

// `count` assessments made from `samples` taken in turn: ids 1 to `count`; labels from the second
// round on carry the round's number; option ids are the assessment's id times 100 plus the
// option's place (so 101, 102, ... for assessment 1, as in the sample data); every one has a
// thumbnail URL of its own.
Json generateAssessments(const Json& samples, int count,
                         const std::vector<std::string>& thumbnails) {
  if (samples.empty()) throw std::runtime_error("assessments.json holds no assessment to copy");
  if (thumbnails.empty()) throw std::runtime_error("media/thumbnails holds no picture");
  Json generated = Json::array();
  const std::size_t rounds = samples.size();
  for (int i = 0; i < count; ++i) {
    const std::size_t index = static_cast<std::size_t>(i);
    const std::int64_t id = i + 1;
    // With 3 samples and i = 4: sample 4 % 3 = 1, id 5, and label suffix " 2" (4 / 3 + 1); ids 1
    // to 3 keep their sample labels unchanged.
    Json assessment = samples[index % rounds];
    assessment["id"] = id;
    if (index >= rounds && assessment["label"].is_string()) {
      assessment["label"] =
          assessment["label"].get<std::string>() + " " + std::to_string(index / rounds + 1);
    }
    // The URL keeps the "{base}" placeholder; loadData substitutes it after generation.
    assessment["assessment_thumbnail"] = std::string(kBasePlaceholder) + "/media/thumbnails/" +
                                         thumbnails[index % thumbnails.size()] +
                                         "?copy=" + std::to_string(id);
    if (Json& options = assessment["available_assessment_values"]; options.is_array()) {
      std::int64_t place = 0;
      for (Json& option : options) {
        if (!option.is_object()) continue;
        // place advances only for object options, so assessment 5 gets option ids 501, 502, and so
        // on, with no gaps for skipped entries.
        option["id"] = id * 100 + ++place;
        option["assessment_id"] = id;
      }
    }
    generated.push_back(std::move(assessment));
  }
  return generated;
}

}  // namespace

std::optional<Endpoint> endpointFromName(std::string_view name) {
  for (const auto& [text, endpoint] : kEndpointNames) {
    if (text == name) return endpoint;
  }
  return std::nullopt;
}

std::optional<FaultKind> faultKindFromName(std::string_view name) {
  for (const auto& [text, kind] : kFaultNames) {
    if (text == name) return kind;
  }
  return std::nullopt;
}

// Set at compile time; the #error above refuses a build without it.
std::filesystem::path DevServer::defaultDataDir() { return VELK_DEVSERVER_DATA_DIR; }

// Holds all of the server's state; DevServer's methods reach the public fields directly under the
// matching mutex.
class DevServer::Impl {
 public:
  explicit Impl(Options options) : options_(std::move(options)) {}

  std::uint16_t start();
  void stop();

  Options options_;

  // Serialises start() and stop(); never held by a request handler.
  mutable std::mutex lifecycleMutex_;
  // Guards the fields below that change while serving (faults, stored answers, the port).
  mutable std::mutex mutex_;
  // Notified by stop() so that requests waiting out a fault delay return at once.
  std::condition_variable stopping_cv_;
  bool stopping_ = false;
  // An endpoint absent from the map behaves as a default Fault: kind none, no delay.
  std::map<Endpoint, Fault> faults_;
  std::uint16_t port_ = 0;
  std::string baseUrl_;

  // The sample data with "{base}" filled in; read-only while serving.
  Json assessments_;
  Json segmentsByUser_;
  std::optional<AnswerStore> store_;

  // Non-null exactly while running; DevServer::start refuses to start twice on it, and running()
  // reports it.
  std::unique_ptr<httplib::Server> server_;
  std::thread thread_;

 private:
  void loadData();
  void installRoutes(httplib::Server& server);
  bool authorized(const httplib::Request& req, httplib::Response& res) const;
  // Runs `produce` for `endpoint` with the endpoint's fault applied around it.
  void serve(Endpoint endpoint, httplib::Response& res, const std::function<Json()>& produce);
  const Json* findAssessment(std::int64_t id) const;
};

// Called by start() with mutex_ held and baseUrl_ already set. The validation runs before anything
// reads the fields: findAssessment and the POST lookup call get<> on id, partner_id and
// is_bilateral without further checks.
void DevServer::Impl::loadData() {
  const std::filesystem::path& dir = options_.dataDir;
  assessments_ = readJsonFile(dir / "assessments.json");
  if (!assessments_.is_array()) throw std::runtime_error("assessments.json must hold an array");
  for (const Json& assessment : assessments_) {
    if (!assessment.is_object() || !assessment.contains("id") ||
        !assessment["id"].is_number_integer() || !assessment.contains("partner_id") ||
        !assessment["partner_id"].is_number_integer() || !assessment.contains("is_bilateral") ||
        !assessment["is_bilateral"].is_boolean()) {
      throw std::runtime_error(
          "assessments.json: every assessment needs an integer id and partner_id and a boolean "
          "is_bilateral");
    }
  }
  // The generated list replaces the samples entirely; the stored answers are seeded unchanged.
  if (options_.generatedAssessments > 0) {
    assessments_ =
        generateAssessments(assessments_, options_.generatedAssessments, sampleThumbnails(dir));
  }
  segmentsByUser_ = readJsonFile(dir / "body_segment_exercises.json");
  if (!segmentsByUser_.is_object()) {
    throw std::runtime_error("body_segment_exercises.json must map user ids to arrays");
  }
  for (const auto& [user, segments] : segmentsByUser_.items()) {
    if (!segments.is_array()) {
      throw std::runtime_error("body_segment_exercises.json: the segments of " + user +
                               " must be an array");
    }
  }
  Json seed = readJsonFile(dir / "assessment_values.json");
  // emplace replaces any store from an earlier run; AnswerStore prefers answersFile when it exists
  // over this seed.
  store_.emplace(std::move(seed), options_.answersFile);
  // Runs last, so the generated thumbnail URLs are filled in too.
  substituteBase(assessments_, baseUrl_);
  substituteBase(segmentsByUser_, baseUrl_);
}

// Linear scan; with duplicate ids the first match wins.
const Json* DevServer::Impl::findAssessment(std::int64_t id) const {
  for (const Json& assessment : assessments_) {
    if (assessment["id"].get<std::int64_t>() == id) return &assessment;
  }
  return nullptr;
}

// Writes the 401 envelope itself and returns false, so the caller only has to mark the request
// handled. A request with more than one authorization header is refused even when one of them
// matches.
bool DevServer::Impl::authorized(const httplib::Request& req, httplib::Response& res) const {
  if (!req.has_header("authorization")) {
    sendError(res, 401, "Missing authorization header");
    return false;
  }
  std::string expected = std::string(kAuthScheme) + options_.apiKey;
  if (req.get_header_value_count("authorization") != 1 ||
      !constantTimeEquals(req.get_header_value("authorization"), expected)) {
    sendError(res, 401, "Invalid API key");
    return false;
  }
  return true;
}

// The fault is copied under the lock, so a setFault during this request does not change it.
void DevServer::Impl::serve(Endpoint endpoint, httplib::Response& res,
                            const std::function<Json()>& produce) {
  Fault fault;
  {
    std::unique_lock lock(mutex_);
    if (auto it = faults_.find(endpoint); it != faults_.end()) fault = it->second;
    // A delay ends early when the server stops, so stop() never waits for it.
    if (fault.delay.count() > 0) {
      // wait_for releases mutex_ while waiting, so other requests and setFault proceed during a
      // delay; the predicate is checked first, so nothing waits once stopping_ is set.
      stopping_cv_.wait_for(lock, fault.delay, [this] { return stopping_; });
    }
  }
  // 1. Faults that answer in place of the endpoint; nothing is stored.
  switch (fault.kind) {
    case FaultKind::serverError:
      sendError(res, 500, fault.errorMessage);
      return;
    case FaultKind::notJson:
      res.status = 200;
      res.set_content("<html><body>Service unavailable</body></html>", "text/html");
      return;
    case FaultKind::notObject:
      sendJson(res, 200, Json::array({Json{{"success", true}}}));
      return;
    case FaultKind::failure:
      sendJson(res, 200, Json{{"success", false}, {"error_message", fault.errorMessage}});
      return;
    case FaultKind::failureWithoutMessage:
      sendJson(res, 200, Json{{"success", false}});
      return;
    default:
      break;
  }
  // 2. The endpoint's own work; a refused request answers with its own status.
  Json result;
  // Only RequestError is caught here; any other exception reaches the server's exception handler,
  // which answers 500 "Internal error".
  try {
    result = produce();
  } catch (const RequestError& e) {
    sendError(res, e.status(), e.what());
    return;
  }
  // 3. Faults that bend the envelope or the result of a request that went through.
  Json envelope{{"success", true}, {"result", result}};
  switch (fault.kind) {
    case FaultKind::successAsText:
      envelope["success"] = "true";
      break;
    case FaultKind::missingSuccess:
      envelope.erase("success");
      break;
    case FaultKind::nullResult:
      envelope["result"] = nullptr;
      break;
    case FaultKind::missingResult:
      envelope.erase("result");
      break;
    case FaultKind::emptyResult:
      envelope["result"] = Json::array();
      break;
    case FaultKind::malformedRecord:
      // Called after the result is stored, so for a submission the answers are kept even though
      // the reply carries a broken record.
      breakOneRecord(endpoint, envelope["result"]);
      break;
    default:
      break;
  }
  sendJson(res, 200, envelope);
}

void DevServer::Impl::installRoutes(httplib::Server& server) {
  // Larger bodies are refused by httplib with 413, which the error handler turns into an envelope.
  server.set_payload_max_length(kMaxBodyBytes);
  server.set_keep_alive_timeout(1);

  // Runs before route matching, so an unknown /api/ path without a valid key gets 401 rather than
  // 404.
  server.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
    if (req.path.starts_with(kApiPrefix) && !authorized(req, res)) {
      return httplib::Server::HandlerResponse::Handled;
    }
    return httplib::Server::HandlerResponse::Unhandled;
  });

  // Every error answer of the API carries the envelope, including httplib's own (404, 413).
  server.set_error_handler(
      httplib::Server::HandlerWithResponse([](const httplib::Request&, httplib::Response& res) {
        // A non-empty body means a handler already wrote its envelope (as the media route's 404
        // does); only httplib's bare errors are rewritten, e.g. 413 becomes "Request body too
        // large".
        if (!res.body.empty()) return httplib::Server::HandlerResponse::Unhandled;
        std::string message = res.status == 404   ? "Not found"
                              : res.status == 413 ? "Request body too large"
                              : res.status == 400 ? "Bad request"
                                                  : "HTTP error " + std::to_string(res.status);
        sendError(res, res.status, message);
        return httplib::Server::HandlerResponse::Handled;
      }));

  server.set_exception_handler([](const httplib::Request&, httplib::Response& res,
                                  std::exception_ptr) { sendError(res, 500, "Internal error"); });

  if (options_.requestLog) {
    // Logs only the method, the path and the status, so the API key in the headers never reaches
    // the log.
    server.set_logger([this](const httplib::Request& req, const httplib::Response& res) {
      options_.requestLog(req.method + " " + req.path + " " + std::to_string(res.status));
    });
  }

  server.Get("/api/v1/assessments", [this](const httplib::Request&, httplib::Response& res) {
    // assessments_ is read without the lock because it does not change while serving.
    serve(Endpoint::assessments, res, [this] { return assessments_; });
  });

  // At most 18 digits stays below the int64 maximum of about 9.22e18, so stoll cannot overflow;
  // longer ids match no route and get 404.
  server.Get(R"(/api/v1/assessments/(\d{1,18}))",
             [this](const httplib::Request& req, httplib::Response& res) {
               serve(Endpoint::assessment, res, [&] {
                 const Json* assessment = findAssessment(std::stoll(req.matches[1].str()));
                 if (!assessment) {
                   throw RequestError(404, "Assessment " + req.matches[1].str() + " not found");
                 }
                 return *assessment;
               });
             });

  server.Get("/api/v1/assessment_values",
             [this](const httplib::Request& req, httplib::Response& res) {
               serve(Endpoint::assessmentValues, res, [&] {
                 std::optional<std::string> userId = userIdParam(req);
                 if (!userId) throw RequestError(400, "Missing user_id");
                 // serve() has released mutex_ before calling produce, so taking it here cannot
                 // deadlock.
                 std::lock_guard lock(mutex_);
                 return store_->forUser(*userId);
               });
             });

  server.Post(
      "/api/v1/assessment_values", [this](const httplib::Request& req, httplib::Response& res) {
        serve(Endpoint::submitAssessmentValue, res, [&] {
          // Parsing and the assessment lookup run without the lock; they read only the body and
          // assessments_.
          std::vector<Submission> submissions = parseSubmissions(req.body, [this](std::int64_t id) {
            std::optional<AssessmentFacts> facts;
            if (const Json* assessment = findAssessment(id)) {
              facts = AssessmentFacts{.partnerId = (*assessment)["partner_id"].get<std::int64_t>(),
                                      .isBilateral = (*assessment)["is_bilateral"].get<bool>()};
            }
            return facts;
          });
          std::lock_guard lock(mutex_);
          try {
            // All records of one POST share one timestamp. A write failure leaves nothing stored
            // and answers 500 in the envelope.
            return store_->add(submissions, utcTimestamp());
          } catch (const std::runtime_error&) {
            throw RequestError(500, "Cannot store the answers");
          }
        });
      });

  server.Get("/api/v1/body_segments/body_segment_exercises",
             [this](const httplib::Request& req, httplib::Response& res) {
               serve(Endpoint::bodySegmentExercises, res, [&] {
                 std::optional<std::string> userId = userIdParam(req);
                 if (!userId) throw RequestError(400, "Missing user_id");
                 // An unknown user gets an empty array rather than an error.
                 auto it = segmentsByUser_.find(*userId);
                 return it == segmentsByUser_.end() ? Json::array() : *it;
               });
             });

  // Not under /api/, so no key is needed; every reason mediaFile refuses a path answers the same
  // 404.
  server.Get(R"(/media/(.+))", [this](const httplib::Request& req, httplib::Response& res) {
    std::optional<std::filesystem::path> file =
        mediaFile(options_.dataDir / "media", req.matches[1].str());
    if (!file) {
      sendError(res, 404, "Not found");
      return;
    }
    std::ifstream in(*file, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    // Catches a file that could not be opened or read after mediaFile approved it.
    if (!in) {
      sendError(res, 500, "Cannot read the file");
      return;
    }
    // Video players seek with range requests, which httplib answers from the content set here.
    res.set_header("Accept-Ranges", "bytes");
    // Never null here, because mediaFile only returns files with a known media type.
    res.set_content(bytes.str(), mediaContentType(*file));
  });
}

// The options are checked before binding, so invalid options never occupy a port.
std::uint16_t DevServer::Impl::start() {
  if (options_.apiKey.empty()) throw std::invalid_argument("The API key must not be empty");
  if (options_.generatedAssessments < 0 ||
      options_.generatedAssessments > kMaxGeneratedAssessments) {
    throw std::invalid_argument("The number of generated assessments must be 0 to " +
                                std::to_string(kMaxGeneratedAssessments));
  }
  auto server = std::make_unique<httplib::Server>();
  // httplib's default also sets SO_REUSEPORT, which would let a second server share a busy port
  // and take half of its requests; address reuse alone keeps quick restarts working.
  server->set_socket_options([](socket_t sock) {
    int yes = 1;
    ::setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  });
  // bind_to_any_port returns the chosen port or -1, and bind_to_port returns a bool mapped to the
  // same convention; with port 0 the error message names port 0.
  int port = options_.port == 0 ? server->bind_to_any_port(kHost)
                                : (server->bind_to_port(kHost, options_.port) ? options_.port : -1);
  if (port <= 0) {
    throw std::runtime_error("Cannot bind " + std::string(kHost) + ":" +
                             std::to_string(options_.port));
  }
  {
    std::lock_guard lock(mutex_);
    port_ = static_cast<std::uint16_t>(port);
    baseUrl_ = "http://" + std::string(kHost) + ":" + std::to_string(port);
    // Reset so that a restart after stop() waits out its delays again.
    stopping_ = false;
    try {
      loadData();
    } catch (...) {
      // On a load failure the port and base are cleared again, so baseUrl() does not report a
      // server that never started.
      port_ = 0;
      baseUrl_.clear();
      throw;
    }
  }
  installRoutes(*server);
  server_ = std::move(server);
  // The thread holds a raw pointer; stop() joins it before resetting server_, so the pointer never
  // outlives the server.
  thread_ = std::thread([server = server_.get()] { server->listen_after_bind(); });
  // stop() only takes effect once the accept loop runs, so wait for it before returning.
  while (!server_->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return port_;
}

// Order matters: stopping_ is set and the waiters woken first so delayed handlers finish, then the
// accept loop stops and the thread is joined. Without a server it returns at once, which makes
// repeated calls harmless.
void DevServer::Impl::stop() {
  if (!server_) return;
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  stopping_cv_.notify_all();
  server_->stop();
  thread_.join();
  server_.reset();
  std::lock_guard lock(mutex_);
  port_ = 0;
  baseUrl_.clear();
}

DevServer::DevServer(Options options) : impl_(std::make_unique<Impl>(std::move(options))) {}

// Stopping here joins the serving thread before the members are destroyed; destroying a joinable
// std::thread would terminate the program.
DevServer::~DevServer() { stop(); }

std::uint16_t DevServer::start() {
  std::lock_guard lock(impl_->lifecycleMutex_);
  if (impl_->server_) throw std::logic_error("The server is already running");
  return impl_->start();
}

void DevServer::stop() {
  std::lock_guard lock(impl_->lifecycleMutex_);
  impl_->stop();
}

bool DevServer::running() const {
  std::lock_guard lock(impl_->lifecycleMutex_);
  return impl_->server_ != nullptr;
}

std::string DevServer::baseUrl() const {
  // Uses mutex_, not lifecycleMutex_, because start() sets baseUrl_ under mutex_.
  std::lock_guard lock(impl_->mutex_);
  return impl_->baseUrl_;
}

void DevServer::setFault(Endpoint endpoint, Fault fault) {
  std::lock_guard lock(impl_->mutex_);
  // Takes effect for the next request; a request already inside serve() keeps the fault it copied.
  impl_->faults_[endpoint] = std::move(fault);
}

void DevServer::clearFault(Endpoint endpoint) {
  std::lock_guard lock(impl_->mutex_);
  impl_->faults_.erase(endpoint);
}

void DevServer::clearFaults() {
  std::lock_guard lock(impl_->mutex_);
  impl_->faults_.clear();
}

}  // namespace devserver
