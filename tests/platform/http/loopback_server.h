#pragma once

#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "ui/async/future.h"

namespace platform::testing {

// A request as the test server saw it.
struct SeenRequest {
  std::string method;
  std::string target;  // path and query as sent
  httplib::Headers headers;
  httplib::Params params;  // the query decoded by the server
  std::string body;
};

// A cpp-httplib server on 127.0.0.1 with an ephemeral port, run on its own thread. Register
// routes on `server`, then start(). Handlers may record what they see and wait at a gate that
// the test opens; every wait is bounded, and the gate opens when the server goes.
class LoopbackServer {
 public:
  LoopbackServer() = default;
  ~LoopbackServer() {
    openGate();
    if (thread_.joinable()) {
      server.stop();
      thread_.join();
    }
  }

  void start() {
    port_ = server.bind_to_any_port("127.0.0.1");
    if (port_ <= 0) throw std::runtime_error("the test server could not bind to 127.0.0.1");
    thread_ = std::thread([this] { server.listen_after_bind(); });
    // stop() is ignored until the server runs, so a test that ends at once would hang in the
    // destructor without this wait. The socket already listens, so requests queue meanwhile.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!server.is_running() && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::yield();
    }
  }

  int port() const { return port_; }
  std::string url(std::string_view path, std::string_view host = "127.0.0.1") const {
    return "http://" + std::string(host) + ":" + std::to_string(port_) + std::string(path);
  }

  void record(const httplib::Request& request) {
    std::lock_guard lock(mutex_);
    seen_.push_back(
        {request.method, request.target, request.headers, request.params, request.body});
    changed_.notify_all();
  }
  std::vector<SeenRequest> seen() const {
    std::lock_guard lock(mutex_);
    return seen_;
  }
  // Waits (at most `limit`) until `count` requests were recorded.
  bool waitForSeen(std::size_t count, std::chrono::seconds limit = std::chrono::seconds(10)) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, limit, [&] { return seen_.size() >= count; });
  }

  // Blocks a handler until the test opens the gate (at most `limit`); false on time-out.
  bool waitAtGate(std::chrono::seconds limit = std::chrono::seconds(10)) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, limit, [&] { return gateOpen_; });
  }
  void openGate() {
    std::lock_guard lock(mutex_);
    gateOpen_ = true;
    changed_.notify_all();
  }

  httplib::Server server;

 private:
  int port_ = 0;
  std::thread thread_;
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<SeenRequest> seen_;
  bool gateOpen_ = false;
};

// Runs `runner` until `future` completes or `limit` passes on its real clock.
template <class T>
bool runUntilCompleted(ui::TaskRunner& runner, const ui::Future<T>& future,
                       std::chrono::seconds limit = std::chrono::seconds(10)) {
  auto deadline = runner.now() + limit;
  runner.runUntilIdle();
  while (!future.isCompleted() && runner.now() < deadline) {
    runner.waitForWork(deadline);
    runner.runUntilIdle();
  }
  return future.isCompleted();
}

// The failure of a completed future, rethrown as E; null when it failed otherwise or not at all.
template <class E, class T>
const E* failureOf(const ui::Future<T>& future, std::exception_ptr& keep) {
  keep = future.error();
  if (!keep) return nullptr;
  try {
    std::rethrow_exception(keep);
  } catch (const E& e) {
    return &e;
  } catch (...) {
    return nullptr;
  }
}

}  // namespace platform::testing
