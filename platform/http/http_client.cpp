/*
 * Implements a REST client over libcurl. send builds the address and header list on the runner's
 * thread, registers a promise under a fresh request number and hands a Transfer to the CurlWorker.
 * The Transfer collects the body on the worker thread up to maxBodyBytes and turns curl's result,
 * the status and any JSON body into an HttpResponse or an HttpException. It posts that outcome
 * back by number to the shared promise table, which it reaches only through a weak pointer.
 * HttpHeaders and isJsonContentType supply the case-insensitive header lookups used along the way.
 */
#include "platform/http/http_client.h"

#include <curl/curl.h>

#include <algorithm>
#include <cassert>
#include <exception>

#include "platform/http/curl_worker.h"
#include "platform/http/promise_table.h"
#include "platform/json/bounded_json.h"

namespace platform {

namespace {

// Folding is ASCII-only, so header names compare the same whatever the locale.
char lowered(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return lowered(x) == lowered(y);
         });
}

// A header name must be an RFC 9110 token, or curl would send something else than asked.
bool isToken(std::string_view name) {
  // Besides letters and digits, only these RFC 9110 symbols are allowed; a space, colon or control
  // character makes the name invalid.
  static constexpr std::string_view kSymbols = "!#$%&'*+-.^_`|~";
  return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
           kSymbols.find(c) != std::string_view::npos;
  });
}

bool breaksHeaderLine(std::string_view value) {
  // The explicit length 3 keeps the NUL in the set; a plain literal would stop before it.
  return value.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

// The path goes after the base as given; only a doubled slash at the seam is merged.
std::string joinUrl(std::string_view base, std::string_view path) {
  std::string url(base);
  if (!url.empty() && url.back() == '/' && path.starts_with('/')) path.remove_prefix(1);
  url += path;
  return url;
}

struct HeaderListDeleter {
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
using HeaderList = std::unique_ptr<curl_slist, HeaderListDeleter>;

void appendHeader(HeaderList& list, const std::string& line) {
  curl_slist* grown = curl_slist_append(list.get(), line.c_str());
  if (grown == nullptr) throw std::bad_alloc();
  // curl_slist_append returns the head of the grown list, or null with the old list intact. The
  // old head is released rather than freed because the grown list still contains it.
  list.release();
  list.reset(grown);
}

ui::TaskRunner& currentRunner() {
  // The precondition is that the calling thread has a current task runner.
  assert(ui::TaskRunner::current() && "an HttpClient needs a task runner on this thread");
  return *ui::TaskRunner::current();
}

}  // namespace

void HttpHeaders::set(std::string_view name, std::string value) {
  // Every case-insensitive match is erased before the field is appended, so a replaced field moves
  // to the end, with the name spelt as given here.
  std::erase_if(fields_, [&](const Field& field) { return equalsIgnoringCase(field.first, name); });
  fields_.emplace_back(std::string(name), std::move(value));
}

std::optional<std::string> HttpHeaders::value(std::string_view name) const {
  for (const auto& [fieldName, fieldValue] : fields_) {
    if (equalsIgnoringCase(fieldName, name)) return fieldValue;
  }
  return std::nullopt;
}

std::string HttpResponse::text() const { return json ? json->dump() : body; }

bool isJsonContentType(std::string_view contentType) {
  // Parameters after ';' and surrounding spaces or tabs are dropped before comparing.
  std::string_view mediaType = contentType.substr(0, contentType.find(';'));
  while (!mediaType.empty() && (mediaType.front() == ' ' || mediaType.front() == '\t')) {
    mediaType.remove_prefix(1);
  }
  while (!mediaType.empty() && (mediaType.back() == ' ' || mediaType.back() == '\t')) {
    mediaType.remove_suffix(1);
  }
  if (equalsIgnoringCase(mediaType, "application/json") ||
      equalsIgnoringCase(mediaType, "text/json")) {
    return true;
  }
  // The length check keeps the "+json" suffix after the slash. For example,
  // "application/vnd.api+json; charset=utf-8" trims to size 24 with the slash at 11, and 13 > 5,
  // so it counts.
  auto slash = mediaType.find('/');
  return slash != std::string_view::npos && mediaType.size() - slash > 5 &&
         equalsIgnoringCase(mediaType.substr(mediaType.size() - 5), "+json");
}

// The requests in flight, by request number.
struct HttpClient::Pending : PromiseTable<std::uint64_t, HttpResponse> {
  std::uint64_t nextId = 1;
};

// One request on the worker thread: sends it, gathers the body, and posts the outcome.
class HttpClient::Transfer final : public CurlTransfer {
 public:
  Transfer(const HttpClientOptions& options, ui::TaskRunner& runner, std::weak_ptr<Pending> pending,
           std::uint64_t id, std::string method, CheckedUrl url, HeaderList headers,
           std::optional<std::string> body)
      : CurlTransfer(TransferSettings{.connectTimeout = options.connectTimeout,
                                      .totalTimeout = options.totalTimeout,
                                      .maxRedirects = options.maxRedirects}),
        runner_(runner),
        pending_(std::move(pending)),
        id_(id),
        method_(std::move(method)),
        shownUrl_(std::move(url.shown)),
        headers_(std::move(headers)),
        requestBody_(std::move(body)),
        maxBodyBytes_(options.maxBodyBytes) {
    // Curl copies the URL string but keeps only pointers to the header list and the body, so both
    // are members that live as long as the transfer.
    curl_easy_setopt(easy(), CURLOPT_URL, url.url.c_str());
    curl_easy_setopt(easy(), CURLOPT_HTTPHEADER, headers_.get());
    if (requestBody_) {
      curl_easy_setopt(easy(), CURLOPT_POST, 1L);
      // With the size given, curl does not measure the body with strlen, which would stop at a NUL
      // byte.
      curl_easy_setopt(easy(), CURLOPT_POSTFIELDSIZE_LARGE,
                       static_cast<curl_off_t>(requestBody_->size()));
      curl_easy_setopt(easy(), CURLOPT_POSTFIELDS, requestBody_->data());
    } else {
      curl_easy_setopt(easy(), CURLOPT_HTTPGET, 1L);
    }
  }

  void finished(CURLcode result) noexcept override {
    Outcome<HttpResponse> outcome;
    try {
      // Any exception from response, an HttpException or anything else, becomes the failed
      // outcome, since finished must not throw.
      outcome = response(result);
    } catch (...) {
      outcome = std::current_exception();
    }
    postOutcome<std::uint64_t, HttpResponse>(runner_, pending_, id_, std::move(outcome));
  }

 protected:
  std::size_t onBody(const char* data, std::size_t size) override {
    // The free space is computed without underflow. With maxBodyBytes_ 10 and 8 bytes held, a
    // chunk of 3 exceeds the 2 left, so it sets tooLarge_ and returns 0, which makes curl fail the
    // transfer.
    if (size > maxBodyBytes_ - std::min(maxBodyBytes_, body_.size())) {
      tooLarge_ = true;
      return 0;
    }
    body_.append(data, size);
    return size;
  }

 private:
  // The answer, or the HttpException that stands for it.
  HttpResponse response(CURLcode result) {
    if (result != CURLE_OK) {
      // When onBody stopped the transfer, the size limit replaces curl's write error as the
      // reason.
      std::string detail =
          tooLarge_ ? "the body is larger than " + std::to_string(maxBodyBytes_) + " bytes"
                    : errorText(result);
      throw HttpException(HttpException::Kind::transport, method_, shownUrl_, detail);
    }
    HttpResponse response{.statusCode = static_cast<int>(responseCode()),
                          .headers = HttpHeaders(responseHeaders()),
                          .body = std::move(body_),
                          .json = std::nullopt,
                          .url = effectiveUrl()};
    if (response.statusCode < 200 || response.statusCode > 299) {
      // The status is copied first because the argument that moves response into the shared
      // pointer may be evaluated before the one that reads it.
      int status = response.statusCode;
      throw HttpException(HttpException::Kind::badStatus, method_, shownUrl_, "", status,
                          std::make_shared<const HttpResponse>(std::move(response)));
    }
    auto contentType = response.headers.value("content-type");
    // An empty body leaves json empty even with a JSON content type, and a body of another type is
    // never parsed.
    if (contentType && isJsonContentType(*contentType) && !response.body.empty()) {
      std::string problem;
      try {
        response.json = parseBoundedJson(response.body);
      } catch (const JsonTooDeep&) {
        problem = "it nests deeper than " + std::to_string(kMaxJsonDepth) + " levels";
      } catch (const nlohmann::json::exception& e) {
        problem = e.what();
      }
      if (!problem.empty()) {
        int status = response.statusCode;
        throw HttpException(HttpException::Kind::badBody, method_, shownUrl_, problem, status,
                            std::make_shared<const HttpResponse>(std::move(response)));
      }
    }
    return response;
  }

  ui::TaskRunner& runner_;
  std::weak_ptr<PromiseTable<std::uint64_t, HttpResponse>> pending_;
  std::uint64_t id_;
  std::string method_;
  std::string shownUrl_;
  HeaderList headers_;
  std::optional<std::string> requestBody_;
  std::size_t maxBodyBytes_;
  std::string body_;
  bool tooLarge_ = false;
};

// The promise table is shared so that each Transfer can hold it weakly.
HttpClient::HttpClient(ui::TaskRunner& runner, HttpClientOptions options)
    : runner_(runner),
      options_(std::move(options)),
      pending_(std::make_shared<Pending>()),
      worker_(std::make_unique<CurlWorker>()) {}

HttpClient::HttpClient(HttpClientOptions options)
    : HttpClient(currentRunner(), std::move(options)) {}

HttpClient::~HttpClient() {
  // Stop the worker first, so that no result is posted for a promise that is going.
  worker_.reset();
  pending_.reset();
}

ui::Future<HttpResponse> HttpClient::get(std::string_view path, const QueryParameters& query) {
  return send("GET", path, query, std::nullopt);
}

ui::Future<HttpResponse> HttpClient::post(std::string_view path, std::string jsonBody) {
  return send("POST", path, {}, std::move(jsonBody));
}

ui::Future<HttpResponse> HttpClient::send(std::string method, std::string_view path,
                                          const QueryParameters& query,
                                          std::optional<std::string> body) {
  assert(runner_.isRunnerThread() && "HttpClient is used on its runner's thread");
  ui::Promise<HttpResponse> promise(runner_);
  // fail returns a future that has already failed with invalidRequest; nothing is registered or
  // sent.
  auto fail = [&](const std::string& url, const std::string& why) {
    promise.setError(std::make_exception_ptr(
        HttpException(HttpException::Kind::invalidRequest, method, url, why)));
    return promise.future();
  };

  // 1. The address: base, path, then the encoded query.
  std::string address = joinUrl(options_.baseUrl, path);
  if (!query.empty()) {
    // A path that already has a query gets the encoded parameters after '&' instead of a second
    // '?'.
    address += address.find('?') == std::string::npos ? '?' : '&';
    address += encodeQuery(query);
  }
  std::string why;
  auto url = checkHttpUrl(address, why);
  if (!url) return fail(shownInvalidUrl(address), why);

  // 2. The header lines. A value is never put into an error text.
  HeaderList headers;
  for (const auto& [name, value] : options_.headers.fields()) {
    if (!isToken(name)) return fail(url->shown, "the header name \"" + name + "\" is not valid");
    // With a body, any content-type option is skipped because a JSON content-type is added below,
    // so exactly one is sent; without a body the option passes through.
    if (body && equalsIgnoringCase(name, "content-type")) continue;
    if (breaksHeaderLine(value)) {
      return fail(url->shown, "the value of header \"" + name + "\" breaks the header line");
    }
    // curl sends "name;" as a field with an empty value; "name:" would remove the field.
    appendHeader(headers, value.empty() ? name + ";" : name + ": " + value);
  }
  if (body) {
    appendHeader(headers, "content-type: application/json; charset=utf-8");
    appendHeader(headers, "Expect:");  // no 100-continue round trip before the body
  }

  // 3. Register the promise and hand the transfer to the worker.
  std::uint64_t id = pending_->nextId++;
  auto transfer = std::make_unique<Transfer>(options_, runner_, pending_, id, method,
                                             std::move(*url), std::move(headers), std::move(body));
  pending_->add(id, promise);
  worker_->start(std::move(transfer));
  return promise.future();
}

}  // namespace platform
