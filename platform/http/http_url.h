#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {

// Query parameters in the order they are sent.
using QueryParameters = std::vector<std::pair<std::string, std::string>>;

// Percent-encodes every byte except the unreserved characters of RFC 3986, so that the result
// stays one query value or one path segment whatever text it came from.
std::string percentEncode(std::string_view text);

// "k1=v1&k2=v2", keys and values percent-encoded as form components (a blank as "+").
std::string encodeQuery(const QueryParameters& query);

// An http or https address that curl's parser accepts.
struct CheckedUrl {
  std::string url;    // the address to request, as curl normalised it
  std::string shown;  // scheme, host, port and path only: no user info, query or fragment
};

// Checks `url`; on failure returns null and puts the reason in `why`.
std::optional<CheckedUrl> checkHttpUrl(std::string_view url, std::string& why);

// How an address that failed checkHttpUrl is named in an error: quoted, shortened, its query
// dropped.
std::string shownInvalidUrl(std::string_view url);

}  // namespace platform
