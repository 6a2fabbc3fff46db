/*
 * Starts the dev server with the fixture's API key. It then builds a provider container whose keys
 * manager begins from keys() pointing at that server. Teardown runs in the opposite order.
 * runUntil drives the task runner until a condition holds or a deadline passes.
 */
#include "tests/module/support/rest_fixture.h"

namespace velk::testing {

RestFixture::RestFixture() : server_(devserver::DevServer::Options{.apiKey = kApiKey}) {
  server_.start();
  auto initial = keys();
  container_ = std::make_unique<providers::ProviderContainer>(std::vector<providers::Override>{
      moduleKeysManagerProvider.overrideWith([initial](providers::Ref&) {
        return std::make_shared<ModuleKeysManager>(initial, nullptr);
      }),
  });
}

RestFixture::~RestFixture() {
  container_.reset();  // the HTTP client goes before the runner
  server_.stop();
}

ModuleKeys RestFixture::keys(std::string userId, std::string apiKey) const {
  return ModuleKeys({
      .apiKey = std::move(apiKey),
      .userId = std::move(userId),
      .isAppBarTransparent = false,
      .fontFamily = "Montserrat",
      .primaryColor = "#3E66B9",
      .startingPage = "velkModuleMenu",
      .apiBaseUrl = server_.baseUrl(),
  });
}

void RestFixture::runUntil(const std::function<bool()>& done) {
  // The deadline is measured on the fixture's real clock, 20 seconds from the call.
  auto deadline = clock_.now() + std::chrono::seconds(20);
  // Work already queued runs before done is first checked.
  runner_.runUntilIdle();
  while (!done()) {
    // An ASSERT failure in this void function returns from runUntil and stops the wait.
    ASSERT_LT(clock_.now(), deadline) << "timed out waiting for the service";
    // Each wait lasts at most 50 ms, so done is checked again at least that often even when no
    // work arrives.
    runner_.waitForWork(clock_.now() + std::chrono::milliseconds(50));
    runner_.runUntilIdle();
  }
}

}  // namespace velk::testing
