#pragma once

#include <exception>
#include <memory>
#include <string>

namespace platform {

struct HttpResponse;

// The failure of an HTTP request: a status outside 200-299, a failed transfer, a request that
// could not be formed, or a JSON body that does not parse. Its text form names the method and
// the address (without user info or query), never a header value.
class HttpException : public std::exception {
 public:
  enum class Kind {
    badStatus,       // the server answered with a status outside 200-299
    transport,       // no complete answer: connection, TLS, timeout, redirect or size failure
    invalidRequest,  // the address or a header could not form a request; nothing was sent
    badBody,         // the body claims to be JSON but does not parse
  };

  HttpException(Kind kind, std::string method, std::string url, std::string detail,
                int statusCode = 0, std::shared_ptr<const HttpResponse> response = nullptr);

  Kind kind() const { return kind_; }
  // The response status for badStatus and badBody, else 0.
  int statusCode() const { return statusCode_; }
  const std::string& method() const { return method_; }
  // The request address as shown in the text form.
  const std::string& url() const { return url_; }
  // The answer that failed (badStatus and badBody only).
  const std::shared_ptr<const HttpResponse>& response() const { return response_; }
  // The text form, "HttpException: ..." (see http_exception.cpp for the shapes).
  const char* what() const noexcept override { return text_.c_str(); }

 private:
  Kind kind_;
  std::string method_;
  std::string url_;
  int statusCode_;
  std::shared_ptr<const HttpResponse> response_;
  std::string text_;
};

}  // namespace platform
