/*
 * Creates the HTTP client through a provider, reading the module keys once, at build time.
 */
#include "module/src/services/api_client.h"

#include "module/src/persistence/module_keys_manager.h"

namespace velk {

const providers::Provider<std::shared_ptr<platform::HttpClient>> dioProvider(
    [](providers::Ref& ref) { return ApiClient(ref.reader()).init(); }, {.name = "dioProvider"});

std::shared_ptr<platform::HttpClient> ApiClient::init() const {
  std::string apiKey = read_(moduleKeysManagerProvider).apiKey();
  std::string apiBaseUrl = read_(moduleKeysManagerProvider).apiBaseUrl();
  platform::HttpClientOptions options;
  options.baseUrl = std::move(apiBaseUrl);
  // The key goes after "Apikey " as it is: apiKey "abc" gives "Apikey abc", and an empty key gives
  // "Apikey " with nothing after it.
  options.headers = platform::HttpHeaders{{"authorization", "Apikey " + apiKey}};
  options.connectTimeout = std::chrono::milliseconds(0);
  options.totalTimeout = std::chrono::milliseconds(0);
  return std::make_shared<platform::HttpClient>(std::move(options));
}

}  // namespace velk
