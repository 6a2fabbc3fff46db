#include "platform/http/http_client.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "tests/platform/http/loopback_server.h"
#include "ui/async/task.h"

namespace platform {
namespace {

using testing::failureOf;
using ::testing::HasSubstr;
using testing::LoopbackServer;
using ::testing::Not;
using testing::runUntilCompleted;
using ::testing::StartsWith;

// Default header value whose distinctive part the failure tests search for, to show that error
// messages leave header values out.
constexpr const char* kApiKey = "Apikey s3cret-key";

class HttpClientTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Records each request before answering, so tests read what actually arrived through
    // server_.seen().
    auto echo = [this](const httplib::Request& request, httplib::Response& response) {
      server_.record(request);
      response.set_content("ok", "text/plain");
    };
    server_.server.Get("/api/echo", echo);
    server_.server.Post("/api/echo", echo);
    // Answers with the status, content type and body named in its query.
    server_.server.Get("/respond",
                       [](const httplib::Request& request, httplib::Response& response) {
                         // std::stoi throws on a missing or non-numeric status, so every call to
                         // /respond here passes one.
                         response.status = std::stoi(request.get_param_value("status"));
                         response.set_content(request.get_param_value("body"),
                                              request.get_param_value("type").c_str());
                       });
    server_.server.Get("/redirect",
                       [](const httplib::Request& request, httplib::Response& response) {
                         response.set_redirect(request.get_param_value("to"));
                       });
    server_.server.Get("/loop", [](const httplib::Request&, httplib::Response& response) {
      response.set_redirect("/loop");
    });
    // Two requests answer "together" only when both are in the server at once.
    server_.server.Get("/meet",
                       [this](const httplib::Request& request, httplib::Response& response) {
                         server_.record(request);
                         // Each /meet request records itself, then waits up to five seconds for a
                         // second recorded request. If the client sent the two one after the
                         // other, the first would wait out the bound and answer "alone".
                         bool together = server_.waitForSeen(2, std::chrono::seconds(5));
                         response.set_content(together ? "together" : "alone", "text/plain");
                       });
    server_.server.Get("/gate",
                       [this](const httplib::Request& request, httplib::Response& response) {
                         server_.record(request);
                         // Holds the answer until the test opens the gate or the server's
                         // ten-second bound passes.
                         server_.waitAtGate();
                         response.set_content("late", "text/plain");
                       });
    server_.start();
  }

  // Every client built from these options sends the authorization header by default.
  HttpClientOptions options(std::string baseUrl) {
    return {.baseUrl = std::move(baseUrl), .headers = {{"authorization", kApiKey}}};
  }

  // Runs until `future` completes; fails the test if it does not within the bound.
  template <class T>
  void complete(const ui::Future<T>& future) {
    // A failed ASSERT here returns from this helper only, not from the calling test.
    ASSERT_TRUE(runUntilCompleted(runner_, future)) << "no answer within the bound";
  }

  // Declared before runner_, which is constructed from it, so member order guarantees the clock
  // exists first.
  ui::RealClock clock_;
  ui::TaskRunner runner_{clock_};
  // Declared last, so it is destroyed first: its destructor opens the gate and joins the server
  // thread while the runner still exists.
  LoopbackServer server_;
};

TEST_F(HttpClientTest, GetAppendsPathToBaseAndPercentEncodesQueryValues) {
  // The base ends in a slash and the path starts with one; the target below shows they are joined
  // with a single slash.
  HttpClient client(runner_, options(server_.url("/api/")));
  const std::string userId = "a b&c=d/\xC3\xA9?#+";
  auto response = client.get("/echo", {{"user_id", userId}, {"page", "2"}});
  complete(response);
  ASSERT_FALSE(response.hasError());
  EXPECT_EQ(response.get().statusCode, 200);
  EXPECT_EQ(response.get().text(), "ok");

  auto seen = server_.seen();
  ASSERT_EQ(seen.size(), 1u);
  // The space becomes '+', and the reserved characters and non-ASCII bytes are percent-encoded, a
  // literal '+' included as %2B, so the server cannot read it back as a space.
  EXPECT_EQ(seen[0].target, "/api/echo?user_id=a+b%26c%3Dd%2F%C3%A9%3F%23%2B&page=2");
  // The value arrives whole: nothing in it started a new parameter or ended the query.
  EXPECT_EQ(seen[0].params.size(), 2u);
  EXPECT_EQ(seen[0].params.find("user_id")->second, userId);
}

TEST_F(HttpClientTest, SendsDefaultHeadersAndPostsTheJsonTextAsGiven) {
  // This base has no trailing slash, and the path is still appended after it, giving /api/echo.
  HttpClient client(runner_, options(server_.url("/api")));
  const std::string body = R"({"user_id":"u1","value":[1,2.0],"text":"\u00fc"})";
  auto posted = client.post("/echo", body);
  complete(posted);
  auto fetched = client.get("/echo");
  complete(fetched);
  ASSERT_FALSE(posted.hasError());
  ASSERT_FALSE(fetched.hasError());

  auto seen = server_.seen();
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].method, "POST");
  // The body arrives byte for byte as given, escapes and number spelling included, rather than
  // re-serialized.
  EXPECT_EQ(seen[0].body, body);
  EXPECT_EQ(seen[0].headers.find("Content-Type")->second, "application/json; charset=utf-8");
  // No Expect header is sent, so the request does not ask for a 100-continue before the body.
  EXPECT_EQ(seen[0].headers.count("Expect"), 0u);
  EXPECT_EQ(seen[1].method, "GET");
  EXPECT_EQ(seen[1].target, "/api/echo");
  for (const auto& request : seen) {
    ASSERT_EQ(request.headers.count("authorization"), 1u);
    EXPECT_EQ(request.headers.find("authorization")->second, kApiKey);
  }
}

TEST_F(HttpClientTest, DecodesBodiesWhoseContentTypeIsJson) {
  struct Case {
    const char* type;
    const char* body;
    bool decoded;
    const char* text;
  };
  const Case cases[] = {
      {"application/json", R"({"success": true, "result": [1, 2.0, "\u00e9"]})", true,
       "{\"success\":true,\"result\":[1,2.0,\"\xC3\xA9\"]}"},
      {"application/json; charset=utf-8", "[1, 2]", true, "[1,2]"},
      {"application/problem+json", R"({"b": 1, "a": 2})", true, R"({"b":1,"a":2})"},
      {"text/plain", R"({"success": true})", false, R"({"success": true})"},
      {"application/json", "", false, ""},
  };
  HttpClient client(runner_, options(server_.url("")));
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.type) + " " + c.body);
    auto response = client.get("/respond", {{"status", "200"}, {"type", c.type}, {"body", c.body}});
    complete(response);
    ASSERT_FALSE(response.hasError());
    EXPECT_EQ(response.get().json.has_value(), c.decoded);
    EXPECT_EQ(response.get().text(), c.text);
    // The raw body is kept in every case, decoded or not.
    EXPECT_EQ(response.get().body, c.body);
  }
}

TEST_F(HttpClientTest, StatusOutside200To299FailsWhateverTheBody) {
  struct Case {
    int status;
    const char* type;
    const char* body;
  };
  // Any status outside 200 to 299 fails, even with a body that would parse as success, a body that
  // is not JSON, or a 304 with none.
  const Case cases[] = {
      {500, "application/json", R"({"success": true, "result": []})"},
      {404, "text/plain", "not here"},
      {401, "application/json", "{not json"},
      {304, "text/plain", ""},
  };
  HttpClient client(runner_, options(server_.url("")));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.status);
    auto response = client.get(
        "/respond", {{"status", std::to_string(c.status)}, {"type", c.type}, {"body", c.body}});
    complete(response);
    // Holds the rethrown exception alive, because `failure` points into it.
    std::exception_ptr keep;
    auto* failure = failureOf<HttpException>(response, keep);
    ASSERT_NE(failure, nullptr);
    EXPECT_EQ(failure->kind(), HttpException::Kind::badStatus);
    EXPECT_EQ(failure->statusCode(), c.status);
    EXPECT_EQ(std::string(failure->what()), "HttpException: GET " + server_.url("/respond") +
                                                " failed with status " + std::to_string(c.status));
    ASSERT_NE(failure->response(), nullptr);
    // The failed response stays attached to the exception with its body.
    EXPECT_EQ(failure->response()->body, c.body);
  }
  // 204 lies inside the accepted range, so a success status with an empty body completes without
  // error.
  auto ok = client.get("/respond", {{"status", "204"}, {"type", "text/plain"}, {"body", ""}});
  complete(ok);
  EXPECT_FALSE(ok.hasError());
}

TEST_F(HttpClientTest, JsonBodyThatDoesNotParseFails) {
  struct Case {
    std::string body;
    std::string problem;
  };
  // 600 nested arrays are valid syntax but exceed the 512-level limit, which fails with the same
  // badBody kind and a different reason.
  const Case cases[] = {
      {"{\"a\":", "parse error"},
      {std::string(600, '[') + std::string(600, ']'), "it nests deeper than 512 levels"},
  };
  HttpClient client(runner_, options(server_.url("")));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.problem);
    auto response =
        client.get("/respond", {{"status", "200"}, {"type", "application/json"}, {"body", c.body}});
    complete(response);
    std::exception_ptr keep;
    auto* failure = failureOf<HttpException>(response, keep);
    ASSERT_NE(failure, nullptr);
    EXPECT_EQ(failure->kind(), HttpException::Kind::badBody);
    EXPECT_THAT(failure->what(), StartsWith("HttpException: GET " + server_.url("/respond") +
                                            " answered with a JSON body that does not parse: "));
    EXPECT_THAT(failure->what(), HasSubstr(c.problem));
  }
}

TEST_F(HttpClientTest, LimitsEndRequestsThatRunAway) {
  // Each client sets one limit: a body of at most 10 bytes, or at most 200 ms for the whole
  // request.
  HttpClient small(runner_, {.baseUrl = server_.url(""), .maxBodyBytes = 10});
  HttpClient impatient(
      runner_, {.baseUrl = server_.url(""), .totalTimeout = std::chrono::milliseconds(200)});
  struct Case {
    ui::Future<HttpResponse> response;
    std::string problem;
  };
  // An 11-byte body is one byte over the limit, and /gate holds its answer far longer than 200 ms,
  // because no test opens that gate.
  const Case cases[] = {
      {small.get("/respond", {{"status", "200"}, {"type", "text/plain"}, {"body", "0123456789a"}}),
       "failed: the body is larger than 10 bytes"},
      {impatient.get("/gate"), "timed out"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.problem);
    complete(c.response);
    std::exception_ptr keep;
    auto* failure = failureOf<HttpException>(c.response, keep);
    ASSERT_NE(failure, nullptr);
    // Both limits fail as transport errors, not as badBody or badStatus.
    EXPECT_EQ(failure->kind(), HttpException::Kind::transport);
    EXPECT_THAT(failure->what(), HasSubstr(c.problem));
  }
}

TEST_F(HttpClientTest, RefusedConnectionFailsWithoutShowingHeaderValues) {
  // The test relies on nothing listening at port 1 on the loopback, so no status ever arrives.
  HttpClient client(runner_, options("http://127.0.0.1:1/api"));
  auto response = client.get("/items", {{"user_id", "private"}});
  complete(response);
  std::exception_ptr keep;
  auto* failure = failureOf<HttpException>(response, keep);
  ASSERT_NE(failure, nullptr);
  EXPECT_EQ(failure->kind(), HttpException::Kind::transport);
  EXPECT_EQ(failure->statusCode(), 0);
  EXPECT_THAT(failure->what(),
              StartsWith("HttpException: GET http://127.0.0.1:1/api/items failed: "));
  // Neither the default header value nor the query value appears; the URL in the message stops at
  // the path.
  EXPECT_THAT(failure->what(), Not(HasSubstr("s3cret")));
  EXPECT_THAT(failure->what(), Not(HasSubstr("private")));
}

TEST_F(HttpClientTest, RequestThatCannotBeFormedFailsWithoutSending) {
  struct Case {
    std::string baseUrl;
    HttpHeaders headers;
    const char* reason;
  };
  // Cases: no scheme, a scheme other than http or https, an empty base, a header value that
  // contains CR LF, and a header name with a space. Each must fail before anything is sent.
  const Case cases[] = {
      {"not an address", {}, "HttpException: invalid request GET \"not an address/echo\": "},
      {"ftp://127.0.0.1/", {}, "only http and https addresses are requested"},
      {"", {}, "HttpException: invalid request GET \"/echo\": "},
      {server_.url("/api"),
       {{"authorization", "Apikey a\r\nx-injected: 1"}},
       "the value of header \"authorization\" breaks the header line"},
      {server_.url("/api"), {{"bad name", "v"}}, "the header name \"bad name\" is not valid"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.baseUrl);
    HttpClient client(runner_, {.baseUrl = c.baseUrl, .headers = c.headers});
    auto response = client.get("/echo");
    complete(response);
    std::exception_ptr keep;
    auto* failure = failureOf<HttpException>(response, keep);
    ASSERT_NE(failure, nullptr);
    EXPECT_EQ(failure->kind(), HttpException::Kind::invalidRequest);
    EXPECT_THAT(failure->what(), HasSubstr(c.reason));
    // A header that fails validation still does not leak its value into the message.
    EXPECT_THAT(failure->what(), Not(HasSubstr("Apikey")));
  }
  // None of the five clients reached the server.
  EXPECT_TRUE(server_.seen().empty());
}

TEST_F(HttpClientTest, RedirectKeepsAuthorizationOnlyForTheSameHost) {
  HttpClient client(runner_, options(server_.url("")));
  // A relative target resolves against the same host.
  auto sameHost = client.get("/redirect", {{"to", "/api/echo"}});
  complete(sameHost);
  // 127.0.0.1 and localhost reach the same server but are different hosts.
  auto otherHost = client.get("/redirect", {{"to", server_.url("/api/echo", "localhost")}});
  complete(otherHost);
  ASSERT_FALSE(sameHost.hasError());
  ASSERT_FALSE(otherHost.hasError());
  // The response reports the final URL after the redirect, not the one requested.
  EXPECT_EQ(otherHost.get().url, server_.url("/api/echo", "localhost"));

  auto seen = server_.seen();
  ASSERT_EQ(seen.size(), 2u);
  // The default authorization header survives a same-host redirect and is dropped when the host
  // changes.
  EXPECT_EQ(seen[0].headers.count("authorization"), 1u);
  EXPECT_EQ(seen[1].headers.count("authorization"), 0u);
}

TEST_F(HttpClientTest, EndlessRedirectsFail) {
  HttpClient client(runner_, options(server_.url("")));
  // /loop redirects to itself forever, so the client must stop after some number of hops and fail
  // with a transport error.
  auto response = client.get("/loop");
  complete(response);
  std::exception_ptr keep;
  auto* failure = failureOf<HttpException>(response, keep);
  ASSERT_NE(failure, nullptr);
  EXPECT_EQ(failure->kind(), HttpException::Kind::transport);
  EXPECT_THAT(failure->what(), HasSubstr("redirects"));
}

TEST_F(HttpClientTest, RequestsOverlap) {
  HttpClient client(runner_, options(server_.url("")));
  // Both gets are started before either is awaited, so both can answer "together" only if the
  // client keeps them in flight at once.
  auto first = client.get("/meet");
  auto second = client.get("/meet");
  complete(first);
  complete(second);
  ASSERT_FALSE(first.hasError());
  ASSERT_FALSE(second.hasError());
  EXPECT_EQ(first.get().body, "together");
  EXPECT_EQ(second.get().body, "together");
}

// Sets *resumed only after the awaited get completes; the shared_ptr keeps the flag alive however
// the task ends.
ui::Task<void> fetchInto(HttpClient* client, std::shared_ptr<bool> resumed) {
  co_await client->get("/gate");
  *resumed = true;
}

TEST_F(HttpClientTest, DestroyingTheClientAbandonsItsRequests) {
  auto client = std::make_unique<HttpClient>(runner_, options(server_.url("")));
  auto resumed = std::make_shared<bool>(false);
  auto direct = client->get("/gate");
  auto task = fetchInto(client.get(), resumed);
  // Waits until both requests are parked at the gate, so the client is destroyed with them in
  // flight.
  ASSERT_TRUE(server_.waitForSeen(2));

  client.reset();
  // The server can now answer, but no client is left to deliver the answers to the futures.
  server_.openGate();
  // The worker has stopped with the client: nothing can complete the futures any more, and the
  // awaiting coroutine has been released.
  runner_.runUntilIdle();
  EXPECT_FALSE(direct.isCompleted());
  EXPECT_FALSE(task.isCompleted());
  EXPECT_FALSE(*resumed);
}

}  // namespace
}  // namespace platform
