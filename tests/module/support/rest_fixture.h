#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "devserver/dev_server.h"
#include "module/src/persistence/module_keys_manager.h"
#include "providers/provider_container.h"
#include "ui/async/future.h"

namespace velk::testing {

// A provider container whose module keys point at an in-process stand-in REST service, on a
// real-clock runner so that network answers arrive. Waits are bounded by a deadline.
class RestFixture : public ::testing::Test {
 protected:
  static constexpr const char* kApiKey = "test-key";
  static constexpr const char* kUserId = "sample-user";

  RestFixture();
  ~RestFixture() override;

  // Keys with the fixture's key, user and server, and the given starting page.
  ModuleKeys keys(std::string userId = kUserId, std::string apiKey = kApiKey) const;
  providers::ProviderContainer& container() { return *container_; }
  std::shared_ptr<ModuleKeysManager> keysManager() {
    return container_->read(moduleKeysManagerProvider.notifier());
  }

  // Runs the loop until `done` holds; fails the test after a few seconds.
  void runUntil(const std::function<bool()>& done);
  template <class T>
  const typename ui::Future<T>::Value& await(const ui::Future<T>& future) {
    runUntil([&] { return future.isCompleted(); });
    return future.get();
  }
  template <class T>
  std::exception_ptr awaitError(const ui::Future<T>& future) {
    runUntil([&] { return future.isCompleted(); });
    return future.error();
  }

  ui::RealClock clock_;
  ui::TaskRunner runner_{clock_};
  devserver::DevServer server_;
  std::unique_ptr<providers::ProviderContainer> container_;
};

}  // namespace velk::testing
