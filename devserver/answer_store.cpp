/*
 * Parses answer submissions from request bodies and keeps them in a JSON array, optionally saved
 * to a file. parseSubmissions checks the body's shape and turns each member of each answer's
 * assessment_values into a Submission. It uses lookup to learn the assessment's partner and
 * whether it is bilateral. Bad input throws RequestError with 400, and an unknown assessment
 * throws it with 404. AnswerStore starts from its seed, or from the file when the file exists. add
 * builds numbered records on a copy, saves the whole list through writeFileAtomically, and only
 * then swaps it in.
 */
#include "devserver/answer_store.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <fstream>
#include <sstream>

namespace devserver {
namespace {

using Json = nlohmann::ordered_json;

// The first velk user id handed to a user the sample data does not know.
constexpr std::int64_t kFirstNewVelkUserId = 1000;

[[noreturn]] void badRequest(const std::string& message) { throw RequestError(400, message); }

// from_chars accepts a leading minus, so the digit check is what rejects "-5". A ptr short of end
// rejects trailing text, and ec catches overflow in a name of twenty nines. An empty name fails
// the digit check, and "007" parses as 7.
std::int64_t parseAssessmentId(const std::string& name) {
  std::int64_t id = 0;
  const char* end = name.data() + name.size();
  auto [ptr, ec] = std::from_chars(name.data(), end, id);
  bool digitsOnly = !name.empty() && std::all_of(name.begin(), name.end(),
                                                 [](char c) { return c >= '0' && c <= '9'; });
  if (!digitsOnly || ec != std::errc() || ptr != end) {
    badRequest("assessment_values: member name \"" + name + "\" is not an assessment id");
  }
  return id;
}

// An unknown assessment gives 404 before any shape check. One-sided values must be strings.
// Bilateral values must be objects whose left_value is a string and whose right_value is present
// and either a string or null, such as {"left_value":"3","right_value":null}.
Submission parseAnswer(const std::string& userId, const std::string& name, const Json& value,
                       const std::function<std::optional<AssessmentFacts>(std::int64_t)>& lookup) {
  Submission submission;
  submission.userId = userId;
  submission.assessmentId = parseAssessmentId(name);
  std::optional<AssessmentFacts> facts = lookup(submission.assessmentId);
  if (!facts) throw RequestError(404, "Assessment " + name + " not found");
  submission.partnerId = facts->partnerId;
  submission.isBilateral = facts->isBilateral;
  const std::string where = "assessment_values." + name;
  if (!facts->isBilateral) {
    if (!value.is_string()) badRequest(where + " must be a string for a one-sided assessment");
    submission.value = value.get<std::string>();
    return submission;
  }
  if (!value.is_object()) {
    badRequest(where +
               " must be an object with left_value and right_value for a bilateral "
               "assessment");
  }
  auto left = value.find("left_value");
  if (left == value.end() || !left->is_string()) badRequest(where + ".left_value must be a string");
  // The left side is kept in value, and add later writes it out as left_value.
  submission.value = left->get<std::string>();
  auto right = value.find("right_value");
  if (right == value.end()) badRequest(where + ".right_value is missing");
  if (right->is_string()) {
    submission.rightValue = right->get<std::string>();
  } else if (!right->is_null()) {
    badRequest(where + ".right_value must be a string or null");
  }
  return submission;
}

}  // namespace

// The first bad entry throws and nothing is returned for the body. Each member of
// assessment_values yields one Submission, so an entry with three members gives three.
std::vector<Submission> parseSubmissions(
    const std::string& body,
    const std::function<std::optional<AssessmentFacts>(std::int64_t)>& lookup) {
  Json parsed = Json::parse(body, nullptr, /*allow_exceptions=*/false);
  if (parsed.is_discarded()) badRequest("The body is not JSON");
  if (!parsed.is_array() || parsed.empty()) {
    badRequest("The body must be a non-empty JSON array of answers");
  }
  std::vector<Submission> submissions;
  for (const Json& entry : parsed) {
    if (!entry.is_object()) badRequest("Each answer must be a JSON object");
    auto userId = entry.find("user_id");
    if (userId == entry.end() || !userId->is_string() || userId->get<std::string>().empty()) {
      badRequest("user_id must be a non-empty string");
    }
    auto values = entry.find("assessment_values");
    if (values == entry.end() || !values->is_object() || values->empty()) {
      badRequest("assessment_values must be a non-empty JSON object");
    }
    for (const auto& [name, value] : values->items()) {
      submissions.push_back(parseAnswer(userId->get<std::string>(), name, value, lookup));
    }
  }
  return submissions;
}

AnswerStore::AnswerStore(Json seed, std::optional<std::filesystem::path> file)
    : records_(std::move(seed)), file_(std::move(file)) {
  // An existing file replaces the seed entirely; otherwise the seed is used. Either way the result
  // must be an array.
  if (file_ && std::filesystem::exists(*file_)) {
    std::ifstream in(*file_, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    if (!in) throw std::runtime_error("Cannot read the answers file " + file_->string());
    records_ = Json::parse(text.str(), nullptr, /*allow_exceptions=*/false);
    if (records_.is_discarded()) {
      throw std::runtime_error("The answers file " + file_->string() + " is not JSON");
    }
  }
  if (!records_.is_array()) throw std::runtime_error("The stored answers must be a JSON array");
}

Json AnswerStore::forUser(const std::string& userId) const {
  Json result = Json::array();
  for (const Json& record : records_) {
    // A record without user_id counts as having an empty one.
    if (record.value("user_id", std::string()) == userId) result.push_back(record);
  }
  return result;
}

// Returns the velk_user_id of the first record for this user that has an integer id. Otherwise it
// returns one past the highest seen, and never below 1000, so others holding 1000 and 1003 give
// 1004. add passes its working copy, so a new user's second answer in the same batch finds the id
// given to the first.
std::int64_t AnswerStore::velkUserIdFor(const Json& records, const std::string& userId) const {
  std::int64_t highest = kFirstNewVelkUserId - 1;
  for (const Json& record : records) {
    const Json& id = record.contains("velk_user_id") ? record["velk_user_id"] : Json();
    if (!id.is_number_integer()) continue;
    if (record.value("user_id", std::string()) == userId) return id.get<std::int64_t>();
    highest = std::max(highest, id.get<std::int64_t>());
  }
  return highest + 1;
}

Json AnswerStore::add(const std::vector<Submission>& submissions, const std::string& timestamp) {
  // 1. Build the new list aside, so a failed write leaves the store as it was.
  Json records = records_;
  // Starts one past the largest integer id, and ignores ids that are not integers; ids 3 and 7
  // give 8, and an empty store gives 1.
  std::int64_t nextId = 1;
  for (const Json& record : records) {
    if (record.contains("id") && record["id"].is_number_integer()) {
      nextId = std::max(nextId, record["id"].get<std::int64_t>() + 1);
    }
  }
  Json added = Json::array();
  for (const Submission& submission : submissions) {
    Json record = {
        {"id", nextId++},
        {"user_id", submission.userId},
        {"velk_user_id", velkUserIdFor(records, submission.userId)},
        {"partner_id", submission.partnerId},
        {"assessment_id", submission.assessmentId},
    };
    // A bilateral answer has no single value; its two sides travel beside it.
    if (submission.isBilateral) {
      record["value"] = nullptr;
      record["left_value"] = submission.value;
      // A missing right side is stored as null.
      record["right_value"] = submission.rightValue ? Json(*submission.rightValue) : Json(nullptr);
    } else {
      record["value"] = submission.value;
    }
    record["created_at"] = timestamp;
    record["updated_at"] = timestamp;
    records.push_back(record);
    added.push_back(std::move(record));
  }
  // 2. Persist, then 3. publish.
  if (file_) save(records);
  records_ = std::move(records);
  // Returns only the records this call created.
  return added;
}

void AnswerStore::save(const Json& records) const {
  // Two-space indentation with a trailing newline.
  writeFileAtomically(*file_, records.dump(2) + "\n");
}

// Writes a temporary file beside the target, syncs it and renames it over the target, so readers
// see either the old file or the new one. A temporary name looks like answers.json.tmp-4242-0.
void writeFileAtomically(const std::filesystem::path& path, const std::string& text) {
  // A name of its own per process and call, so two writers never share a temporary file.
  static std::atomic<unsigned> counter{0};
  std::filesystem::path temp = path;
  temp += ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
  auto fail = [&](const char* step) {
    // errno is saved first because unlink may overwrite it.
    int error = errno;
    ::unlink(temp.c_str());
    throw std::runtime_error(std::string("Cannot ") + step + " " + temp.string() + ": " +
                             std::strerror(error));
  };
  // Created with owner-only permissions and truncated, in case an old file has the same name.
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) fail("create");
  const char* data = text.data();
  size_t left = text.size();
  while (left > 0) {
    ssize_t written = ::write(fd, data, left);
    // Interrupted writes are retried, and partial writes advance data and shrink left until
    // everything is written.
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      ::close(fd);
      fail("write");
    }
    data += written;
    left -= static_cast<size_t>(written);
  }
  // The data must reach the disk before the rename points the target name at it.
  if (::fsync(fd) != 0) {
    ::close(fd);
    fail("sync");
  }
  // A failing close also counts as a failed write, and the target is left untouched.
  if (::close(fd) != 0) fail("close");
  if (::rename(temp.c_str(), path.c_str()) != 0) fail("rename");
}

}  // namespace devserver
