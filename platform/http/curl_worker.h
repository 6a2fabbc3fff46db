#pragma once

#include <curl/curl.h>

#include <chrono>
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

namespace platform {

// Limits that every transfer of ours sets. A zero connect time-out means curl's own (300 s);
// zero otherwise means none.
struct TransferSettings {
  std::chrono::milliseconds connectTimeout{30'000};
  std::chrono::milliseconds totalTimeout{0};
  // Aborts a transfer that has moved no byte for this long.
  std::chrono::milliseconds stallTimeout{0};
  long maxRedirects = 5;
};

// Initialises libcurl for the process, once; safe from any thread.
void ensureCurlInitialised();

// One libcurl easy transfer with the options all of ours share: http and https only (also on
// redirects), TLS peer and host verification on, redirects followed up to the limit with
// curl's rule that a custom authorization header goes only to the host it was set for, no
// signals, and the settings' time limits. Subclasses add the request and take the body; the
// response headers of the final answer are collected here.
class CurlTransfer {
 public:
  using Headers = std::vector<std::pair<std::string, std::string>>;

  explicit CurlTransfer(const TransferSettings& settings);
  virtual ~CurlTransfer();
  CurlTransfer(const CurlTransfer&) = delete;
  CurlTransfer& operator=(const CurlTransfer&) = delete;

  CURL* easy() const { return easy_; }
  // Called on the worker thread once the transfer has ended, with curl's result. Must not throw.
  virtual void finished(CURLcode result) noexcept = 0;

 protected:
  // Takes body bytes on the worker thread; returning fewer than `size` aborts the transfer.
  virtual std::size_t onBody(const char* data, std::size_t size) = 0;
  // The status of the last answer, 0 before one.
  long responseCode() const;
  // The address of the last answer (after redirects).
  std::string effectiveUrl() const;
  // The final answer's header fields in order (names as sent).
  const Headers& responseHeaders() const { return headers_; }
  // Why the transfer failed: curl's detailed message, else its generic one.
  std::string errorText(CURLcode result) const;

 private:
  static std::size_t writeCallback(char* data, std::size_t size, std::size_t count, void* self);
  static std::size_t headerCallback(char* data, std::size_t size, std::size_t count, void* self);

  CURL* easy_;
  char errorBuffer_[CURL_ERROR_SIZE] = {};
  Headers headers_;
};

// Runs transfers with one curl multi handle on its own thread. Destroying it stops the thread
// and drops every unfinished transfer without calling `finished`.
class CurlWorker {
 public:
  CurlWorker();
  ~CurlWorker();
  CurlWorker(const CurlWorker&) = delete;
  CurlWorker& operator=(const CurlWorker&) = delete;

  // Hands `transfer` to the worker thread. Safe from any thread.
  void start(std::unique_ptr<CurlTransfer> transfer);

 private:
  void run();

  CURLM* multi_;
  std::mutex mutex_;
  std::vector<std::unique_ptr<CurlTransfer>> incoming_;  // guarded by mutex_
  bool stopping_ = false;                                // guarded by mutex_
  // Worker thread only while it runs.
  std::unordered_map<CURL*, std::unique_ptr<CurlTransfer>> active_;
  std::thread thread_;
};

}  // namespace platform
