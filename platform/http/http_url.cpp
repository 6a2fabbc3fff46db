/*
 * Builds and checks HTTP addresses with libcurl's URL API. percentEncode and encodeQuery turn text
 * and ordered parameter lists into query strings. checkHttpUrl parses an address through a CURLU
 * handle and yields both curl's normalised form and a display form without user info, query or
 * fragment. shownInvalidUrl renders an address that failed that check for an error message.
 * Handles and strings that curl allocates are owned by unique_ptr with curl's own free functions,
 * so every early return releases them.
 */
#include "platform/http/http_url.h"

#include <curl/curl.h>

#include <memory>

namespace platform {

namespace {

struct UrlDeleter {
  void operator()(CURLU* handle) const { curl_url_cleanup(handle); }
};
struct CurlStringDeleter {
  void operator()(char* text) const { curl_free(text); }
};

// Any curl error or null result becomes nullopt. The returned std::string is built from the curl
// buffer before `owned` frees it.
std::optional<std::string> urlPart(CURLU* handle, CURLUPart part, unsigned flags = 0) {
  char* raw = nullptr;
  if (curl_url_get(handle, part, &raw, flags) != CURLUE_OK || raw == nullptr) return std::nullopt;
  std::unique_ptr<char, CurlStringDeleter> owned(raw);
  return std::string(raw);
}

bool isUnreserved(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '.' || c == '_' || c == '~';
}

}  // namespace

std::string percentEncode(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  for (char ch : text) {
    auto c = static_cast<unsigned char>(ch);
    if (isUnreserved(c)) {
      out.push_back(ch);
    } else {
      out.push_back('%');
      // The high nibble comes first: byte 0xE9 gives "%E9" and a blank gives "%20".
      out.push_back(kHex[c >> 4]);
      out.push_back(kHex[c & 0xF]);
    }
  }
  return out;
}

namespace {

// A query component as forms encode it: a blank becomes "+", everything else not unreserved
// (a literal "+" included) is percent-encoded.
std::string encodeQueryComponent(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t start = 0;
  // Each blank is replaced by "+" and the text between blanks is percent-encoded. "a b+c" gives
  // "a+b%2Bc", and leading blanks each give "+" with an empty segment before them.
  for (std::size_t blank = text.find(' '); blank != std::string_view::npos;
       blank = text.find(' ', start)) {
    out += percentEncode(text.substr(start, blank - start));
    out.push_back('+');
    start = blank + 1;
  }
  out += percentEncode(text.substr(start));
  return out;
}

}  // namespace

std::string encodeQuery(const QueryParameters& query) {
  std::string out;
  for (const auto& [key, value] : query) {
    // The separator goes only between pairs, so an empty list gives an empty string. Duplicate
    // keys are kept, in list order.
    if (!out.empty()) out.push_back('&');
    out += encodeQueryComponent(key);
    out.push_back('=');
    out += encodeQueryComponent(value);
  }
  return out;
}

std::optional<CheckedUrl> checkHttpUrl(std::string_view url, std::string& why) {
  std::unique_ptr<CURLU, UrlDeleter> handle(curl_url());
  if (!handle) {
    why = "out of memory";
    return std::nullopt;
  }
  // curl's parser needs a terminated string, and a NUL inside would cut the address short.
  if (url.find('\0') != std::string_view::npos) {
    why = "the address contains a NUL byte";
    return std::nullopt;
  }
  // A copy is made because curl_url_set reads a NUL-terminated C string.
  std::string text(url);
  CURLUcode rc = curl_url_set(handle.get(), CURLUPART_URL, text.c_str(), 0);
  if (rc != CURLUE_OK) {
    why = curl_url_strerror(rc);
    return std::nullopt;
  }
  auto scheme = urlPart(handle.get(), CURLUPART_SCHEME);
  if (!scheme || (*scheme != "http" && *scheme != "https")) {
    why = "only http and https addresses are requested";
    return std::nullopt;
  }
  auto host = urlPart(handle.get(), CURLUPART_HOST);
  auto normalised = urlPart(handle.get(), CURLUPART_URL);
  if (!host || host->empty() || !normalised) {
    why = "the address has no host";
    return std::nullopt;
  }
  CheckedUrl checked{.url = std::move(*normalised), .shown = *scheme + "://" + *host};
  if (auto port = urlPart(handle.get(), CURLUPART_PORT)) checked.shown += ":" + *port;
  checked.shown += urlPart(handle.get(), CURLUPART_PATH).value_or("/");
  return checked;
}

std::string shownInvalidUrl(std::string_view url) {
  constexpr std::size_t kMaxShown = 200;
  // Everything from the first '?' on is cut. The rest is capped at 200 bytes with "..." appended,
  // and control bytes become '?' so the message stays on one line.
  url = url.substr(0, url.find('?'));
  std::string shown = "\"";
  for (char c : url.substr(0, kMaxShown)) {
    bool control = static_cast<unsigned char>(c) < 0x20 || c == 0x7F;
    shown.push_back(control ? '?' : c);
  }
  if (url.size() > kMaxShown) shown += "...";
  return shown + "\"";
}

}  // namespace platform
