#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace devserver {

// A request the service refuses, with the HTTP status and the "error_message" it answers with.
class RequestError : public std::runtime_error {
 public:
  RequestError(int status, const std::string& message)
      : std::runtime_error(message), status_(status) {}
  int status() const { return status_; }

 private:
  int status_;
};

// What the service knows of an assessment when it checks a submitted answer.
struct AssessmentFacts {
  std::int64_t partnerId = 0;
  bool isBilateral = false;
};

// One answer of one user to one assessment, as a submission carries it.
struct Submission {
  std::string userId;
  std::int64_t assessmentId = 0;
  std::int64_t partnerId = 0;
  bool isBilateral = false;
  std::string value;                      // the one-sided answer, or the left one
  std::optional<std::string> rightValue;  // bilateral only; nullopt when sent as null
};

// Checks a POST body of /api/v1/assessment_values: a JSON array of objects, each with "user_id"
// (a non-empty string) and "assessment_values" (an object whose member names are assessment ids
// in decimal digits; the value is a string for a one-sided assessment and an object with
// "left_value" (string) and "right_value" (string or null) for a bilateral one).
// Throws RequestError: 400 for a body of the wrong form, 404 for an assessment id that `lookup`
// does not know.
std::vector<Submission> parseSubmissions(
    const std::string& body,
    const std::function<std::optional<AssessmentFacts>(std::int64_t)>& lookup);

// The stored answers of all users, as records with the stored-answer JSON keys, optionally kept
// in a JSON file that is replaced atomically after each change. Not thread-safe: the owner locks.
class AnswerStore {
 public:
  // Starts from the records in `file` when it exists, otherwise from `seed` (a JSON array).
  // Throws std::runtime_error when the file cannot be read or holds no JSON array.
  AnswerStore(nlohmann::ordered_json seed, std::optional<std::filesystem::path> file);

  // The records of one user, in the order they were stored.
  nlohmann::ordered_json forUser(const std::string& userId) const;

  // Stores the submissions as new records (writing the file first when there is one) and
  // returns them. Throws std::runtime_error when the file cannot be written; nothing is stored
  // then.
  nlohmann::ordered_json add(const std::vector<Submission>& submissions,
                             const std::string& timestamp);

 private:
  std::int64_t velkUserIdFor(const nlohmann::ordered_json& records,
                             const std::string& userId) const;
  void save(const nlohmann::ordered_json& records) const;

  nlohmann::ordered_json records_;
  std::optional<std::filesystem::path> file_;
};

// Writes `text` to `path` through a temporary file in the same folder and a rename, so a reader
// sees the old or the new content, never a part. The file is readable by its owner only.
void writeFileAtomically(const std::filesystem::path& path, const std::string& text);

}  // namespace devserver
