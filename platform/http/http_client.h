#pragma once

#include <chrono>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/http/http_exception.h"
#include "platform/http/http_url.h"
#include "ui/async/future.h"

namespace platform {

class CurlWorker;

// Header fields in order; names compare without regard to case.
class HttpHeaders {
 public:
  using Field = std::pair<std::string, std::string>;

  HttpHeaders() = default;
  HttpHeaders(std::initializer_list<Field> fields) : fields_(fields) {}
  explicit HttpHeaders(std::vector<Field> fields) : fields_(std::move(fields)) {}

  // Replaces every field named `name` with one holding `value`.
  void set(std::string_view name, std::string value);
  // The first field named `name`, if any.
  std::optional<std::string> value(std::string_view name) const;
  bool contains(std::string_view name) const { return value(name).has_value(); }
  const std::vector<Field>& fields() const { return fields_; }

 private:
  std::vector<Field> fields_;
};

// A successful answer: status 200-299, its final header fields and its body.
struct HttpResponse {
  int statusCode = 0;
  HttpHeaders headers;
  // The body as received.
  std::string body;
  // The body decoded, when its content type is JSON and it is not empty.
  std::optional<nlohmann::ordered_json> json;
  // The address that answered, after redirects.
  std::string url;

  // The body as text: the compact JSON text of a decoded body, else the body unchanged.
  std::string text() const;
};

// True for application/json, text/json and any "+json" media type, parameters ignored.
bool isJsonContentType(std::string_view contentType);

// How an HttpClient sends its requests.
struct HttpClientOptions {
  // Every request's path is appended to it.
  std::string baseUrl;
  // Sent with every request. Their values are never logged or shown in errors.
  HttpHeaders headers;
  // Time limits. Zero connect time-out means curl's own (300 s); zero otherwise means none.
  std::chrono::milliseconds connectTimeout{30'000};
  std::chrono::milliseconds totalTimeout{60'000};
  long maxRedirects = 5;
  // A larger body fails the request instead of filling memory.
  std::size_t maxBodyBytes = 64u << 20;
};

// A client for one REST service, on libcurl with its own worker thread. Requests overlap;
// their futures complete on the runner's thread. A status outside 200-299, a failed transfer,
// an address that cannot be formed and a JSON body that does not parse fail the future with an
// HttpException. Redirects are followed (up to maxRedirects); the authorization header is sent
// only to the host of the request. Use it on the runner's thread, and destroy it before the
// runner: destruction cancels every unfinished request, and their futures never complete
// (coroutines awaiting them are released).
class HttpClient {
 public:
  HttpClient(ui::TaskRunner& runner, HttpClientOptions options);
  // A client on the runner of the calling thread.
  explicit HttpClient(HttpClientOptions options);
  ~HttpClient();
  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;

  const HttpClientOptions& options() const { return options_; }

  // GET baseUrl + path, with `query` percent-encoded after "?".
  ui::Future<HttpResponse> get(std::string_view path, const QueryParameters& query = {});
  // POST baseUrl + path with `jsonBody` as sent, as "application/json; charset=utf-8".
  ui::Future<HttpResponse> post(std::string_view path, std::string jsonBody);

 private:
  struct Pending;
  class Transfer;

  ui::Future<HttpResponse> send(std::string method, std::string_view path,
                                const QueryParameters& query, std::optional<std::string> body);

  ui::TaskRunner& runner_;
  HttpClientOptions options_;
  std::shared_ptr<Pending> pending_;
  std::unique_ptr<CurlWorker> worker_;
};

}  // namespace platform
