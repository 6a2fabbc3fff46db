#pragma once

#include <memory>

#include "platform/http/http_client.h"
#include "providers/provider.h"

namespace velk {

// Builds the REST client from the module keys of the moment: base URL apiBaseUrl, one default
// header "authorization: Apikey <apiKey>", no time-outs.
class ApiClient {
 public:
  explicit ApiClient(providers::Reader read) : read_(read) {}
  std::shared_ptr<platform::HttpClient> init() const;

 private:
  providers::Reader read_;
};

// The one REST client of the scope, built on first use; later key changes do not reach it.
extern const providers::Provider<std::shared_ptr<platform::HttpClient>> dioProvider;

}  // namespace velk
