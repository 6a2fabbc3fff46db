/*
 * Checks a DevServer started with a count of generated assessments. The list must hold that many,
 * made by going round the eleven sample assessments in order, with 1-based ids, labels numbered by
 * round, and option ids and thumbnails not repeated anywhere in the list. Every thumbnail URL must
 * answer with a PNG or JPEG picture, answers to high generated ids must be stored, and counts out
 * of range must make start throw. GeneratedServer keeps one running server per test.
 * sampleAssessments briefly starts a plain server to read the samples the generated list is
 * compared with.
 */
#include <set>
#include <string>
#include <vector>

#include "devserver/dev_server.h"
#include "tests/devserver/devserver_test_support.h"

namespace devserver::testing {
namespace {

// A server of its own serving `count` generated assessments.
class GeneratedServer {
 public:
  // The server starts here and keeps running for as long as the object lives. The port returned by
  // start is kept for the clients.
  explicit GeneratedServer(int count) {
    DevServer::Options options;
    options.apiKey = kKey;
    options.generatedAssessments = count;
    server_ = std::make_unique<DevServer>(std::move(options));
    port_ = server_->start();
  }

  httplib::Client client() const {
    httplib::Client c("127.0.0.1", port_);
    c.set_default_headers({{"authorization", std::string("Apikey ") + kKey}});
    return c;
  }

  httplib::Result get(const std::string& path) const { return client().Get(path); }

  // Marks a non-fatal failure on a missing response or a non-200 status, and returns the "result"
  // member of the body. With no response at all it returns a null Json.
  Json result(const std::string& path) const {
    auto res = get(path);
    EXPECT_TRUE(res && res->status == 200) << path;
    return res ? Json::parse(res->body, nullptr, false)["result"] : Json();
  }

  std::string baseUrl() const { return server_->baseUrl(); }

 private:
  std::unique_ptr<DevServer> server_;
  std::uint16_t port_ = 0;
};

// A server with no generated count serves the plain sample list. It is destroyed on return, after
// the body has been parsed.
Json sampleAssessments() {
  DevServer::Options options;
  options.apiKey = kKey;
  DevServer server(std::move(options));
  httplib::Client c("127.0.0.1", server.start());
  c.set_default_headers({{"authorization", std::string("Apikey ") + kKey}});
  auto res = c.Get("/api/v1/assessments");
  return res ? Json::parse(res->body, nullptr, false)["result"] : Json();
}

TEST(GeneratedDataTest, ServesTheCountAskedWithIdsLabelsOptionsAndThumbnailsOfTheirOwn) {
  const Json samples = sampleAssessments();
  ASSERT_EQ(samples.size(), 11u);
  // Fewer than, as many as, one more than and many rounds of the samples.
  for (int count : {1, 11, 12, 100, 1000}) {
    SCOPED_TRACE(count);
    GeneratedServer server(count);
    const Json list = server.result("/api/v1/assessments");
    ASSERT_TRUE(list.is_array());
    ASSERT_EQ(list.size(), static_cast<std::size_t>(count));
    std::set<std::string> thumbnails;
    std::set<std::int64_t> optionIds;
    for (std::size_t i = 0; i < list.size(); ++i) {
      const Json& assessment = list[i];
      // Index i copies sample i mod 11. For example, i = 23 copies sample index 1.
      const Json& sample = samples[i % samples.size()];
      const std::int64_t id = static_cast<std::int64_t>(i) + 1;
      ASSERT_EQ(assessment["id"], id);
      // The first round keeps the sample labels, later rounds carry their number.
      const std::string label = sample["label"].get<std::string>();
      // For i = 23, 23 / 11 + 1 = 3, so the label is the sample's label followed by " 3". Indices
      // 0 to 10 keep the plain label.
      EXPECT_EQ(assessment["label"],
                i < samples.size() ? label : label + " " + std::to_string(i / samples.size() + 1));
      EXPECT_EQ(assessment["assessment_type"], sample["assessment_type"]);
      EXPECT_EQ(assessment["is_bilateral"], sample["is_bilateral"]);
      const std::string thumbnail = assessment["assessment_thumbnail"].get<std::string>();
      EXPECT_TRUE(thumbnail.starts_with(server.baseUrl() + "/media/thumbnails/")) << thumbnail;
      // set::insert returns false for a repeat, so any thumbnail shared by two generated
      // assessments fails here.
      EXPECT_TRUE(thumbnails.insert(thumbnail).second) << "repeated " << thumbnail;
      ASSERT_EQ(assessment["available_assessment_values"].size(),
                sample["available_assessment_values"].size());
      for (const Json& option : assessment["available_assessment_values"]) {
        EXPECT_EQ(option["assessment_id"], id);
        // Option ids must be unique across the whole list, not just within one assessment.
        EXPECT_TRUE(optionIds.insert(option["id"].get<std::int64_t>()).second);
      }
    }
    // The last one is found on its own too, as the preview asks for it.
    EXPECT_EQ(server.result("/api/v1/assessments/" + std::to_string(count)), list.back());
    // The id one past the count must not exist.
    auto beyond = server.get("/api/v1/assessments/" + std::to_string(count + 1));
    ASSERT_TRUE(beyond);
    EXPECT_EQ(beyond->status, 404);
  }
}

TEST(GeneratedDataTest, EveryThumbnailUrlAnswersWithAPicture) {
  GeneratedServer server(20);
  const Json list = server.result("/api/v1/assessments");
  ASSERT_EQ(list.size(), 20u);
  // Twenty URLs go round the sample thumbnails more than twice.
  std::set<std::string> pictures;
  for (const Json& assessment : list) {
    const std::string url = assessment["assessment_thumbnail"].get<std::string>();
    SCOPED_TRACE(url);
    // The base URL is stripped, and the remaining path is sent to the same server.
    auto res = server.get(url.substr(server.baseUrl().size()));
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    const std::string type = res->get_header_value("Content-Type");
    // The first bytes must be the signature that matches the Content-Type header.
    const bool png = res->body.starts_with("\x89PNG\r\n\x1a\n");
    const bool jpeg = res->body.starts_with("\xFF\xD8\xFF");
    EXPECT_TRUE((type == "image/png" && png) || (type == "image/jpeg" && jpeg)) << type;
    pictures.insert(res->body);
  }
  // A set of bodies larger than one shows that more than one distinct picture is served.
  EXPECT_GT(pictures.size(), 1u) << "the thumbnails go round the sample pictures";
}

TEST(GeneratedDataTest, StoresAnswersToAGeneratedAssessment) {
  // Trace: id 298 is index 297 = 27 × 11, so 297 mod 11 = 0. Id 299 is index 298, so 298 mod 11 =
  // 1.
  GeneratedServer server(300);
  // 298 is a copy of sample 1 (one-sided), 299 of sample 2 (bilateral).
  auto res = server.client().Post(
      "/api/v1/assessment_values",
      R"([{"user_id":"sample-user","assessment_values":{"298":"2","299":{"left_value":"1","right_value":"3"}}}])",
      "application/json");
  ASSERT_TRUE(res);
  ASSERT_EQ(res->status, 200) << res->body;
  const Json stored = server.result("/api/v1/assessment_values?user_id=sample-user");
  std::set<std::int64_t> answered;
  // Only the assessment ids of the stored answers are compared, not their values.
  for (const Json& answer : stored) answered.insert(answer["assessment_id"].get<std::int64_t>());
  EXPECT_TRUE(answered.contains(298));
  EXPECT_TRUE(answered.contains(299));
}

TEST(GeneratedDataTest, RefusesACountOutOfRange) {
  // Counts just below 0 and just above the maximum. start must throw, not the constructor, and the
  // server must be left not running.
  for (int count : {-1, DevServer::kMaxGeneratedAssessments + 1}) {
    SCOPED_TRACE(count);
    DevServer::Options options;
    options.apiKey = kKey;
    options.generatedAssessments = count;
    DevServer server(std::move(options));
    EXPECT_THROW(server.start(), std::invalid_argument);
    EXPECT_FALSE(server.running());
  }
}

}  // namespace
}  // namespace devserver::testing
