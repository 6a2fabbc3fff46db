/*
 * Exercises the HTTP development server end to end through the shared fixture, which starts it
 * with a known key and seeded data. The tests cover the key check on every API path, the JSON
 * envelope with success and result or error_message, assessments listed and fetched by id, answers
 * stored and read per user, validation of submissions, the body size limit and concurrent posts.
 * Further tests inject per-endpoint faults and delays through setFault and clearFault, then check
 * lifecycle rules for start and stop and the parsing of endpoint and fault names.
 */
#include "devserver/dev_server.h"

#include <set>
#include <thread>
#include <vector>

#include "tests/devserver/devserver_test_support.h"

namespace devserver::testing {
namespace {

// Every GET endpoint plus an unknown path, so a 401 on the unknown one shows the key is checked
// before routing.
const std::vector<std::string> kApiPaths = {
    "/api/v1/assessments",
    "/api/v1/assessments/1",
    "/api/v1/assessment_values?user_id=sample-user",
    "/api/v1/body_segments/body_segment_exercises?user_id=sample-user",
    "/api/v1/no_such_path",
};

// An ASSERT here returns only from this helper, so the remaining checks on that response are
// skipped but the test goes on.
void expectFailureEnvelope(const httplib::Response& res, int status) {
  EXPECT_EQ(res.status, status);
  EXPECT_EQ(res.get_header_value("Content-Type"), "application/json; charset=utf-8");
  // Non-throwing parse: a body that is not JSON becomes a discarded value, which is_object
  // rejects.
  Json body = Json::parse(res.body, nullptr, false);
  ASSERT_TRUE(body.is_object()) << res.body;
  EXPECT_EQ(body["success"], false) << res.body;
  ASSERT_TRUE(body.contains("error_message")) << res.body;
  EXPECT_TRUE(body["error_message"].is_string());
  EXPECT_FALSE(body["error_message"].get<std::string>().empty());
}

// Every string in `json`, depth first.
void collectStrings(const Json& json, std::vector<std::string>& out) {
  // is_structured holds for arrays and objects, and iterating an object yields its values, so keys
  // are never collected.
  if (json.is_string()) out.push_back(json.get<std::string>());
  if (json.is_structured()) {
    for (const Json& child : json) collectStrings(child, out);
  }
}

using DevServerTest = DevServerFixture;

TEST_F(DevServerTest, RefusesEveryApiPathWithoutTheExactKey) {
  struct Case {
    const char* name;
    std::optional<std::string> header;
  };
  // Only the exact form, the scheme word Apikey, one blank, then the whole key, is accepted; each
  // case differs from it in one way.
  const std::vector<Case> cases = {
      {"no header", std::nullopt},
      {"empty", ""},
      {"key alone", kKey},
      {"other scheme", std::string("Bearer ") + kKey},
      {"lower-case scheme", std::string("apikey ") + kKey},
      {"two blanks", std::string("Apikey  ") + kKey},
      {"wrong key", "Apikey wrong-key"},
      {"key prefix", std::string("Apikey ") + std::string(kKey).substr(0, 5)},
      {"key with suffix", std::string("Apikey ") + kKey + "x"},
      {"scheme only", "Apikey "},
  };
  for (const Case& c : cases) {
    for (const std::string& path : kApiPaths) {
      SCOPED_TRACE(std::string(c.name) + " " + path);
      // A client that sends no key, so the only authorization header is the one each case sets.
      httplib::Client plain = client(/*withKey=*/false);
      httplib::Headers headers;
      if (c.header) headers.emplace("authorization", *c.header);
      auto res = plain.Get(path, headers);
      ASSERT_TRUE(res);
      expectFailureEnvelope(*res, 401);
      // The refusal must not echo the key back, whatever part of it was sent.
      EXPECT_EQ(res->body.find(kKey), std::string::npos) << "the key must never be echoed";
    }
  }
  // Nothing submitted without the key is stored.
  auto res = client(false).Post("/api/v1/assessment_values",
                                R"([{"user_id":"sample-user","assessment_values":{"1":"3"}}])",
                                "application/json");
  ASSERT_TRUE(res);
  expectFailureEnvelope(*res, 401);
  // Still only the seeded answers, so the refused post was not stored.
  EXPECT_EQ(storedAnswers("sample-user").size(), 4u);
}

TEST_F(DevServerTest, AcceptsTheKeyWhateverTheHeaderNameCase) {
  httplib::Client plain = client(false);
  // The header name differs only in case from the lowercase one above; HTTP header names are
  // case-insensitive.
  auto res = plain.Get("/api/v1/assessments", {{"Authorization", std::string("Apikey ") + kKey}});
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 200);
}

TEST_F(DevServerTest, ListsAssessmentsWithMediaUrlsPointingAtItself) {
  httplib::Response res = get("/api/v1/assessments");
  EXPECT_EQ(res.status, 200);
  EXPECT_EQ(res.get_header_value("Content-Type"), "application/json; charset=utf-8");
  Json body = parse(res);
  ASSERT_TRUE(body.is_object());
  EXPECT_EQ(body["success"], true);
  ASSERT_TRUE(body["result"].is_array());
  // The seed holds at least eight assessments.
  EXPECT_GE(body["result"].size(), 8u);

  std::vector<std::string> strings;
  collectStrings(body["result"], strings);
  int mediaUrls = 0;
  for (const std::string& text : strings) {
    // No placeholder may survive into the answer.
    EXPECT_EQ(text.find("{base}"), std::string::npos) << text;
    if (text.find("/media/") != std::string::npos) {
      ++mediaUrls;
      // rfind with position 0 is a starts-with test, so each media URL must begin with this
      // server's own base URL.
      EXPECT_EQ(text.rfind(server_->baseUrl() + "/media/", 0), 0u) << text;
    }
  }
  EXPECT_GT(mediaUrls, 0);
}

TEST_F(DevServerTest, ServesEachAssessmentByIdAsInTheList) {
  Json list = parse(get("/api/v1/assessments"))["result"];
  for (const Json& assessment : list) {
    std::string id = std::to_string(assessment["id"].get<std::int64_t>());
    SCOPED_TRACE(id);
    Json body = parse(get("/api/v1/assessments/" + id));
    EXPECT_EQ(body["success"], true);
    // The single-assessment answer must equal its entry in the list exactly.
    EXPECT_EQ(body["result"], assessment);
  }
}

TEST_F(DevServerTest, UnknownAssessmentIdsAreNotFound) {
  // Non-existent, zero, non-numeric, negative, decimal, past 64 bits and an extra path segment all
  // map to 404 rather than 400 or 500.
  for (const char* id : {"999", "0", "abc", "-1", "1.0", "99999999999999999999999", "1/extra"}) {
    SCOPED_TRACE(id);
    expectFailureEnvelope(get(std::string("/api/v1/assessments/") + id), 404);
  }
}

TEST_F(DevServerTest, StoredAnswersBelongToTheAskingUserOnly) {
  Json sample = storedAnswers("sample-user");
  ASSERT_EQ(sample.size(), 4u);
  for (const Json& record : sample) EXPECT_EQ(record["user_id"], "sample-user");
  // An unknown user gets an empty list, not an error.
  EXPECT_EQ(storedAnswers("nobody"), Json::array());

  // A missing or empty user_id, on either read endpoint, is a bad request.
  for (const char* path : {"/api/v1/assessment_values", "/api/v1/assessment_values?user_id=",
                           "/api/v1/body_segments/body_segment_exercises"}) {
    SCOPED_TRACE(path);
    expectFailureEnvelope(get(path), 400);
  }
}

TEST_F(DevServerTest, SubmittedAnswersAreReturnedForTheirUser) {
  // A user id with a blank, an ampersand, a slash and non-ASCII text arrives whole.
  const std::string user = "new user&x=1/é";
  httplib::Response oneSided =
      post(Json::array({Json{{"user_id", user}, {"assessment_values", Json{{"1", "3"}}}}}).dump());
  EXPECT_EQ(oneSided.status, 200) << oneSided.body;
  EXPECT_EQ(parse(oneSided)["success"], true);
  httplib::Response bilateral =
      post(R"([{"user_id":"new user&x=1/é","assessment_values":{"2":{"left_value":"1",)"
           R"("right_value":null}}}])");
  EXPECT_EQ(bilateral.status, 200) << bilateral.body;

  Json stored = storedAnswers(user);
  ASSERT_EQ(stored.size(), 2u) << stored.dump();
  const Json& first = stored[0];
  const Json& second = stored[1];
  EXPECT_EQ(first["user_id"], user);
  EXPECT_EQ(first["assessment_id"], 1);
  EXPECT_EQ(first["value"], "3");
  EXPECT_EQ(first["partner_id"], 7);
  EXPECT_TRUE(first["velk_user_id"].is_number_integer());
  EXPECT_EQ(second["assessment_id"], 2);
  EXPECT_TRUE(second["value"].is_null());
  EXPECT_EQ(second["left_value"], "1");
  EXPECT_TRUE(second["right_value"].is_null());
  // Both submissions come from one user, so they share one velk_user_id.
  EXPECT_EQ(first["velk_user_id"], second["velk_user_id"]);
  // Ids grow in submission order.
  EXPECT_LT(first["id"].get<std::int64_t>(), second["id"].get<std::int64_t>());
  // New ids never collide with the sample user's.
  for (const Json& record : storedAnswers("sample-user")) {
    EXPECT_NE(record["id"], first["id"]);
    EXPECT_NE(record["velk_user_id"], first["velk_user_id"]);
  }
  // Dates are ISO-8601 UTC texts with milliseconds.
  EXPECT_EQ(first["created_at"].get<std::string>().size(), 24u);
  EXPECT_EQ(first["created_at"].get<std::string>().back(), 'Z');
  // Other users see nothing of it.
  EXPECT_EQ(storedAnswers("new user").size(), 0u);
}

TEST_F(DevServerTest, RefusesMalformedSubmissionsAndStoresNothing) {
  struct Case {
    const char* body;
    int status;
  };
  // Assessment 1 is one-sided, 2 bilateral.
  const std::vector<Case> cases = {
      {"", 400},
      {"not json", 400},
      {R"([{"user_id":"u","assessment_values":{"1":"3"}})", 400},  // cut short
      {R"({"user_id":"u","assessment_values":{"1":"3"}})", 400},   // not an array
      {"[]", 400},
      {R"(["u"])", 400},
      {R"([{"assessment_values":{"1":"3"}}])", 400},
      {R"([{"user_id":5,"assessment_values":{"1":"3"}}])", 400},
      {R"([{"user_id":"","assessment_values":{"1":"3"}}])", 400},
      {R"([{"user_id":"u"}])", 400},
      {R"([{"user_id":"u","assessment_values":[]}])", 400},
      {R"([{"user_id":"u","assessment_values":{}}])", 400},
      {R"([{"user_id":"u","assessment_values":{"one":"3"}}])", 400},
      {R"([{"user_id":"u","assessment_values":{"-1":"3"}}])", 400},
      {R"([{"user_id":"u","assessment_values":{"1":3}}])", 400},
      {R"([{"user_id":"u","assessment_values":{"1":null}}])", 400},
      {R"([{"user_id":"u","assessment_values":{"1":{"left_value":"1","right_value":"2"}}}])", 400},
      {R"([{"user_id":"u","assessment_values":{"2":"1"}}])", 400},
      {R"([{"user_id":"u","assessment_values":{"2":{"right_value":"2"}}}])", 400},
      {R"([{"user_id":"u","assessment_values":{"2":{"left_value":1,"right_value":"2"}}}])", 400},
      {R"([{"user_id":"u","assessment_values":{"2":{"left_value":"1"}}}])", 400},
      {R"([{"user_id":"u","assessment_values":{"2":{"left_value":"1","right_value":2}}}])", 400},
      {R"([{"user_id":"u","assessment_values":{"999":"3"}}])", 404},
      // One bad answer refuses the good one beside it.
      {R"([{"user_id":"u","assessment_values":{"1":"3","999":"3"}}])", 404},
      {R"([{"user_id":"u","assessment_values":{"1":"3"}},{"user_id":"u"}])", 400},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    expectFailureEnvelope(post(c.body), c.status);
  }
  // Nothing from any refused case was stored.
  EXPECT_EQ(storedAnswers("u"), Json::array());
}

TEST_F(DevServerTest, RefusesAnOversizedBodyWithAnEnvelope) {
  // A user id of 200 KiB, larger than the server accepts.
  std::string huge =
      R"([{"user_id":")" + std::string(200 * 1024, 'u') + R"(","assessment_values":{"1":"3"}}])";
  auto res = client().Post("/api/v1/assessment_values", huge, "application/json");
  // httplib may close the connection before reading the whole body; either way nothing is stored.
  if (res) expectFailureEnvelope(*res, 413);
  // The server keeps serving after refusing the body.
  EXPECT_EQ(get("/api/v1/assessments").status, 200);
}

TEST_F(DevServerTest, KeepsEveryAnswerOfConcurrentSubmissions) {
  // Eight threads posting five times each give 40 submissions.
  constexpr int kThreads = 8, kEach = 5;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([this] {
      for (int i = 0; i < kEach; ++i) {
        // Each request builds its own client, so no client is shared across threads.
        auto res = client().Post("/api/v1/assessment_values",
                                 R"([{"user_id":"busy","assessment_values":{"3":"0.5"}}])",
                                 "application/json");
        EXPECT_TRUE(res && res->status == 200);
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  Json stored = storedAnswers("busy");
  // Every one of the 40 answers was stored; none was lost to a concurrent write.
  ASSERT_EQ(stored.size(), static_cast<size_t>(kThreads * kEach));
  std::set<std::int64_t> ids;
  for (const Json& record : stored) ids.insert(record["id"].get<std::int64_t>());
  // The set drops duplicates, so equal sizes mean every id is unique.
  EXPECT_EQ(ids.size(), stored.size());
}

TEST_F(DevServerTest, ListsBodySegmentsOfTheUser) {
  Json body = parse(get("/api/v1/body_segments/body_segment_exercises?user_id=sample-user"));
  EXPECT_EQ(body["success"], true);
  const Json& segments = body["result"];
  ASSERT_TRUE(segments.is_array());
  EXPECT_GE(segments.size(), 3u);
  bool empty = false, unlabelled = false;
  for (const Json& segment : segments) {
    // The key is spelled as the server sends it; at least one segment has no exercises and at
    // least one has no label or a null one.
    empty |= segment["prescribed_execises"].empty();
    unlabelled |= !segment.contains("label") || segment["label"].is_null();
  }
  EXPECT_TRUE(empty);
  EXPECT_TRUE(unlabelled);

  Json nobody = parse(get("/api/v1/body_segments/body_segment_exercises?user_id=nobody"));
  EXPECT_EQ(nobody["success"], true);
  // An unknown user gets success with an empty list.
  EXPECT_EQ(nobody["result"], Json::array());
}

TEST_F(DevServerTest, InjectedFaultsShapeTheAnswer) {
  struct Case {
    FaultKind kind;
    int status;
    // What the body must look like; null when it is not JSON.
    std::function<void(const Json&)> check;
  };
  // Builds a check for a failure body, with or without the injected message.
  auto failing = [](bool withMessage) {
    return [withMessage](const Json& body) {
      EXPECT_EQ(body["success"], false);
      EXPECT_EQ(body.contains("error_message"), withMessage);
      if (withMessage) {
        EXPECT_EQ(body["error_message"], "Injected failure");
      }
    };
  };
  const std::vector<Case> cases = {
      {FaultKind::serverError, 500, failing(true)},
      {FaultKind::notJson, 200, nullptr},
      {FaultKind::notObject, 200, [](const Json& body) { EXPECT_TRUE(body.is_array()); }},
      {FaultKind::failure, 200, failing(true)},
      {FaultKind::failureWithoutMessage, 200, failing(false)},
      {FaultKind::successAsText, 200,
       [](const Json& body) {
         // success is the text true, not a boolean.
         EXPECT_EQ(body["success"], "true");
         EXPECT_TRUE(body["result"].is_array());
       }},
      {FaultKind::missingSuccess, 200,
       [](const Json& body) {
         EXPECT_FALSE(body.contains("success"));
         EXPECT_TRUE(body["result"].is_array());
       }},
      {FaultKind::nullResult, 200,
       [](const Json& body) {
         EXPECT_EQ(body["success"], true);
         EXPECT_TRUE(body.contains("result") && body["result"].is_null());
       }},
      {FaultKind::missingResult, 200,
       [](const Json& body) {
         EXPECT_EQ(body["success"], true);
         EXPECT_FALSE(body.contains("result"));
       }},
      {FaultKind::emptyResult, 200,
       [](const Json& body) { EXPECT_EQ(body["result"], Json::array()); }},
  };
  for (const Case& c : cases) {
    // The enum is traced as its number.
    SCOPED_TRACE(static_cast<int>(c.kind));
    // Setting a fault replaces the previous case's fault on the same endpoint, so each pass tests
    // one kind.
    server_->setFault(Endpoint::assessments, {.kind = c.kind});
    httplib::Response res = get("/api/v1/assessments");
    EXPECT_EQ(res.status, c.status);
    Json body = parse(res);
    if (c.check) {
      c.check(body);
    } else {
      // A case without a check expects a body that is not JSON at all.
      EXPECT_TRUE(body.is_discarded()) << res.body;
    }
    // The other endpoints answer normally meanwhile.
    EXPECT_EQ(parse(get("/api/v1/assessments/1"))["success"], true);
  }
  server_->clearFault(Endpoint::assessments);
  EXPECT_EQ(parse(get("/api/v1/assessments"))["success"], true);
}

TEST_F(DevServerTest, MalformedRecordBreaksOneRecordAmongGoodOnes) {
  // Fetches the normal result, then the faulted one, and clears every fault so the next block
  // starts clean.
  auto diff = [&](Endpoint endpoint, const std::string& path) {
    Json good = parse(get(path))["result"];
    server_->setFault(endpoint, {.kind = FaultKind::malformedRecord});
    Json bad = parse(get(path))["result"];
    server_->clearFaults();
    return std::pair(good, bad);
  };
  {
    auto [good, bad] = diff(Endpoint::assessments, "/api/v1/assessments");
    // One extra record is put at index 1; the records after it shift by one.
    ASSERT_EQ(bad.size(), good.size() + 1);
    EXPECT_EQ(bad[0], good[0]);
    EXPECT_TRUE(bad[1]["id"].is_number_float());
    EXPECT_EQ(bad[2], good[1]);
  }
  {
    auto [good, bad] = diff(Endpoint::assessment, "/api/v1/assessments/1");
    // The single assessment keeps its shape; only the value's type changes, from text to integer.
    EXPECT_TRUE(good["available_assessment_values"][0]["value"].is_string());
    EXPECT_TRUE(bad["available_assessment_values"][0]["value"].is_number_integer());
  }
  {
    auto [good, bad] =
        diff(Endpoint::assessmentValues, "/api/v1/assessment_values?user_id=sample-user");
    ASSERT_EQ(bad.size(), good.size() + 1);
    // velk_user_id arrives as text in the extra record.
    EXPECT_TRUE(bad[1]["velk_user_id"].is_string());
  }
  {
    auto [good, bad] = diff(Endpoint::bodySegmentExercises,
                            "/api/v1/body_segments/body_segment_exercises?user_id=sample-user");
    ASSERT_EQ(bad.size(), good.size() + 1);
    // A nested cue's created_at is not in the ISO form the normal records use.
    EXPECT_EQ(bad[1]["prescribed_execises"][0]["exercise_cues"][0]["created_at"], "12/03/2024");
  }
}

TEST_F(DevServerTest, FaultsThatRefuseASubmissionStoreNothing) {
  const std::string body = R"([{"user_id":"faulty","assessment_values":{"1":"3"}}])";
  // The five kinds that make the submission endpoint refuse, each with a custom message.
  for (FaultKind kind : {FaultKind::serverError, FaultKind::notJson, FaultKind::notObject,
                         FaultKind::failure, FaultKind::failureWithoutMessage}) {
    SCOPED_TRACE(static_cast<int>(kind));
    server_->setFault(Endpoint::submitAssessmentValue,
                      {.kind = kind, .errorMessage = "Database is down"});
    httplib::Response res = post(body);
    // Only these two kinds carry the custom message in the body.
    if (kind == FaultKind::failure || kind == FaultKind::serverError) {
      EXPECT_EQ(parse(res)["error_message"], "Database is down");
    }
  }
  // No refused submission was stored.
  EXPECT_EQ(storedAnswers("faulty"), Json::array());
  // A failing stored-answers request is independent of the submission.
  server_->setFault(Endpoint::assessmentValues, {.kind = FaultKind::failureWithoutMessage});
  server_->clearFault(Endpoint::submitAssessmentValue);
  EXPECT_EQ(post(body).status, 200);
  EXPECT_EQ(parse(get("/api/v1/assessment_values?user_id=faulty"))["success"], false);
  server_->clearFaults();
  // Once faults are cleared the one accepted answer is visible.
  EXPECT_EQ(storedAnswers("faulty").size(), 1u);
}

TEST_F(DevServerTest, DelayedAnswerArrivesIntact) {
  // A fault with only a delay set still answers normally, just later.
  server_->setFault(Endpoint::assessment, {.delay = std::chrono::milliseconds(50)});
  Json body = parse(get("/api/v1/assessments/1"));
  EXPECT_EQ(body["success"], true);
  EXPECT_EQ(body["result"]["id"], 1);
}

TEST_F(DevServerTest, StopEndsAPendingDelayedAnswer) {
  // An hour-long delay: stop() would hang the test if it waited for it.
  server_->setFault(Endpoint::assessments, {.delay = std::chrono::hours(1)});
  // The request runs on its own thread; join returns only once stop ends the pending answer or the
  // request fails.
  std::thread request([this] { (void)client().Get("/api/v1/assessments"); });
  server_->stop();
  request.join();
  EXPECT_FALSE(server_->running());
}

TEST(DevServerLifecycleTest, StartsStopsAndRestartsOnLoopback) {
  DevServer::Options options;
  options.apiKey = kKey;
  DevServer server(options);
  // start returns the bound port, which is nonzero.
  std::uint16_t port = server.start();
  EXPECT_NE(port, 0);
  EXPECT_EQ(server.baseUrl(), "http://127.0.0.1:" + std::to_string(port));
  // Starting a running server is a logic error.
  EXPECT_THROW(server.start(), std::logic_error);

  // The port is taken: a second server on it cannot start.
  DevServer::Options same = options;
  same.port = port;
  DevServer rival(same);
  // Binding a port already in use fails with a runtime_error.
  EXPECT_THROW(rival.start(), std::runtime_error);

  server.stop();
  // A second stop is allowed.
  server.stop();
  EXPECT_FALSE(server.running());
  // A stopped server can start again; the new client uses the port this start returns.
  std::uint16_t again = server.start();
  httplib::Client c("127.0.0.1", again);
  auto res = c.Get("/api/v1/assessments", {{"authorization", std::string("Apikey ") + kKey}});
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 200);
}

TEST(DevServerLifecycleTest, RefusesToStartWithoutKeyOrData) {
  DevServer::Options noKey;
  // A missing key is refused with invalid_argument.
  EXPECT_THROW(DevServer(noKey).start(), std::invalid_argument);

  TempDir empty;
  DevServer::Options noData;
  noData.apiKey = kKey;
  noData.dataDir = empty.path();
  DevServer server(noData);
  // An empty data folder makes start fail and leaves the server stopped with no base URL.
  EXPECT_THROW(server.start(), std::runtime_error);
  EXPECT_FALSE(server.running());
  EXPECT_EQ(server.baseUrl(), "");
}

TEST(DevServerNamesTest, NamesRoundTripForTheCommandLine) {
  EXPECT_EQ(endpointFromName("submitAssessmentValue"), Endpoint::submitAssessmentValue);
  EXPECT_EQ(endpointFromName("bodySegmentExercises"), Endpoint::bodySegmentExercises);
  // Names are case-sensitive, and unknown names give nullopt.
  EXPECT_EQ(endpointFromName("Assessments"), std::nullopt);
  EXPECT_EQ(faultKindFromName("malformedRecord"), FaultKind::malformedRecord);
  EXPECT_EQ(faultKindFromName("serverError"), FaultKind::serverError);
  EXPECT_EQ(faultKindFromName("crash"), std::nullopt);
}

}  // namespace
}  // namespace devserver::testing
