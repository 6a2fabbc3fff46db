/*
 * Builds an HttpException's text form once, at construction, from its kind, method, address and
 * detail; the detail is kept only inside that text.
 */
#include "platform/http/http_exception.h"

#include <utility>

namespace platform {

namespace {

std::string textForm(HttpException::Kind kind, const std::string& method, const std::string& url,
                     const std::string& detail, int statusCode) {
  std::string request = method + " " + url;
  switch (kind) {
    case HttpException::Kind::badStatus:
      return "HttpException: " + request + " failed with status " + std::to_string(statusCode);
    case HttpException::Kind::transport:
      return "HttpException: " + request + " failed: " + detail;
    case HttpException::Kind::invalidRequest:
      return "HttpException: invalid request " + request + ": " + detail;
    case HttpException::Kind::badBody:
      return "HttpException: " + request +
             " answered with a JSON body that does not parse: " + detail;
  }
  // Reached only for a value outside the four enumerators.
  return "HttpException: " + request;
}

}  // namespace

HttpException::HttpException(Kind kind, std::string method, std::string url, std::string detail,
                             int statusCode, std::shared_ptr<const HttpResponse> response)
    : kind_(kind),
      method_(std::move(method)),
      url_(std::move(url)),
      statusCode_(statusCode),
      response_(std::move(response)),
      text_(textForm(kind_, method_, url_, detail, statusCode_)) {}

}  // namespace platform
