/*
 * Runs libcurl transfers on a background thread. CurlTransfer wraps one easy handle with shared
 * options and routes body and header bytes to subclass hooks, and CurlWorker drives many transfers
 * with a single multi handle. A transfer goes from start() into a mutex-guarded incoming list, is
 * added to the multi handle by the worker loop and advances in curl_multi_perform. When it ends,
 * it is removed, given its result through finished() and then destroyed, which frees its easy
 * handle.
 */
#include "platform/http/curl_worker.h"

#include <algorithm>
#include <new>
#include <stdexcept>

namespace platform {

namespace {

std::string trimmed(std::string_view text) {
  // Only ASCII space, tab, CR and LF are stripped, which covers the CRLF that ends each header
  // line curl passes in.
  auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!text.empty() && isSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && isSpace(text.back())) text.remove_suffix(1);
  return std::string(text);
}

long milliseconds(std::chrono::milliseconds value) {
  // Negative durations become 0 before the cast to the long curl expects, so -5 ms is sent as 0.
  return static_cast<long>(std::max<std::chrono::milliseconds::rep>(0, value.count()));
}

}  // namespace

void ensureCurlInitialised() {
  // A function-local static is initialised once even under concurrent first calls, so
  // curl_global_init runs once; a failure is remembered and thrown again on every later call.
  static const CURLcode result = curl_global_init(CURL_GLOBAL_DEFAULT);
  if (result != CURLE_OK) {
    throw std::runtime_error(std::string("libcurl failed to initialise: ") +
                             curl_easy_strerror(result));
  }
}

CurlTransfer::CurlTransfer(const TransferSettings& settings) {
  ensureCurlInitialised();
  easy_ = curl_easy_init();
  if (easy_ == nullptr) throw std::bad_alloc();
  curl_easy_setopt(easy_, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(easy_, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(easy_, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(easy_, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(easy_, CURLOPT_SSL_VERIFYHOST, 2L);
  // curl sends a custom authorization header only to the host, port and scheme of the first
  // request; leaving unrestricted auth off keeps the key from following a redirect elsewhere.
  curl_easy_setopt(easy_, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(easy_, CURLOPT_MAXREDIRS, settings.maxRedirects);
  curl_easy_setopt(easy_, CURLOPT_UNRESTRICTED_AUTH, 0L);
  curl_easy_setopt(easy_, CURLOPT_CONNECTTIMEOUT_MS, milliseconds(settings.connectTimeout));
  curl_easy_setopt(easy_, CURLOPT_TIMEOUT_MS, milliseconds(settings.totalTimeout));
  if (settings.stallTimeout.count() > 0) {
    // Curl's low-speed window is in whole seconds, so the stall time is truncated and raised to at
    // least 1: 2500 ms gives 2 s and 400 ms gives 1 s. A rate under 1 byte per second for that
    // long aborts the transfer.
    auto stallSeconds = std::max<long>(1, milliseconds(settings.stallTimeout) / 1000);
    curl_easy_setopt(easy_, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(easy_, CURLOPT_LOW_SPEED_TIME, stallSeconds);
  }
  // An empty string asks curl to offer every encoding it supports and to decode the body before it
  // reaches onBody.
  curl_easy_setopt(easy_, CURLOPT_ACCEPT_ENCODING, "");
  curl_easy_setopt(easy_, CURLOPT_ERRORBUFFER, errorBuffer_);
  curl_easy_setopt(easy_, CURLOPT_WRITEFUNCTION, &CurlTransfer::writeCallback);
  curl_easy_setopt(easy_, CURLOPT_WRITEDATA, this);
  curl_easy_setopt(easy_, CURLOPT_HEADERFUNCTION, &CurlTransfer::headerCallback);
  curl_easy_setopt(easy_, CURLOPT_HEADERDATA, this);
}

CurlTransfer::~CurlTransfer() { curl_easy_cleanup(easy_); }

long CurlTransfer::responseCode() const {
  long code = 0;
  curl_easy_getinfo(easy_, CURLINFO_RESPONSE_CODE, &code);
  return code;
}

std::string CurlTransfer::effectiveUrl() const {
  char* url = nullptr;
  curl_easy_getinfo(easy_, CURLINFO_EFFECTIVE_URL, &url);
  return url != nullptr ? std::string(url) : std::string();
}

std::string CurlTransfer::errorText(CURLcode result) const {
  std::string detail = trimmed(errorBuffer_);
  return detail.empty() ? std::string(curl_easy_strerror(result)) : detail;
}

std::size_t CurlTransfer::writeCallback(char* data, std::size_t size, std::size_t count,
                                        void* self) {
  try {
    return static_cast<CurlTransfer*>(self)->onBody(data, size * count);
  } catch (...) {
    return 0;  // aborts the transfer; an exception must not unwind through curl
  }
}

std::size_t CurlTransfer::headerCallback(char* data, std::size_t size, std::size_t count,
                                         void* self) {
  auto* transfer = static_cast<CurlTransfer*>(self);
  std::size_t length = size * count;
  std::string_view line(data, length);
  try {
    // Each answer (a redirect, a 100 Continue, the final one) starts with its status line;
    // keep only the fields of the latest.
    if (line.starts_with("HTTP/")) {
      transfer->headers_.clear();
    } else if (auto colon = line.find(':'); colon != std::string_view::npos) {
      transfer->headers_.emplace_back(trimmed(line.substr(0, colon)),
                                      trimmed(line.substr(colon + 1)));
    }
  } catch (...) {
    return 0;
  }
  // Returning any count other than the length makes curl abort the transfer, which the catch above
  // relies on.
  return length;
}

CurlWorker::CurlWorker() {
  ensureCurlInitialised();
  multi_ = curl_multi_init();
  if (multi_ == nullptr) throw std::bad_alloc();
  thread_ = std::thread([this] { run(); });
}

CurlWorker::~CurlWorker() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  // Wakes curl_multi_poll so the loop sees stopping_ now rather than after its one-second timeout.
  curl_multi_wakeup(multi_);
  thread_.join();
  // After the join no thread touches the handles. Each handle is removed from the multi handle
  // before clearing destroys its transfer and easy handle, and the multi handle is cleaned up
  // last.
  for (auto& [easy, transfer] : active_) curl_multi_remove_handle(multi_, easy);
  active_.clear();
  incoming_.clear();
  curl_multi_cleanup(multi_);
}

void CurlWorker::start(std::unique_ptr<CurlTransfer> transfer) {
  {
    std::lock_guard lock(mutex_);
    incoming_.push_back(std::move(transfer));
  }
  // The wakeup interrupts a poll in progress, so the new transfer is added without waiting for the
  // timeout.
  curl_multi_wakeup(multi_);
}

void CurlWorker::run() {
  for (;;) {
    // 1. Take the transfers handed over since the last round, unless stopping.
    std::vector<std::unique_ptr<CurlTransfer>> added;
    {
      std::lock_guard lock(mutex_);
      if (stopping_) return;
      added.swap(incoming_);
    }
    for (auto& transfer : added) {
      CURL* easy = transfer->easy();
      if (CURLMcode rc = curl_multi_add_handle(multi_, easy); rc != CURLM_OK) {
        // A handle the multi handle refuses is finished at once with CURLE_FAILED_INIT and
        // destroyed when added goes out of scope.
        transfer->finished(CURLE_FAILED_INIT);
        continue;
      }
      active_.emplace(easy, std::move(transfer));
    }

    // 2. Move every transfer along as far as its sockets allow.
    int running = 0;
    curl_multi_perform(multi_, &running);

    // 3. Hand over the ones that ended.
    int left = 0;
    while (CURLMsg* message = curl_multi_info_read(multi_, &left)) {
      if (message->msg != CURLMSG_DONE) continue;
      CURL* easy = message->easy_handle;
      CURLcode result = message->data.result;
      // The handle leaves the multi handle before finished runs, and the transfer is destroyed at
      // the end of this iteration, freeing its easy handle.
      curl_multi_remove_handle(multi_, easy);
      auto it = active_.find(easy);
      if (it == active_.end()) continue;
      auto transfer = std::move(it->second);
      active_.erase(it);
      transfer->finished(result);
    }

    // 4. Sleep until a socket is ready, a curl timer is due, or start() or stop wakes us.
    curl_multi_poll(multi_, nullptr, 0, 1000, nullptr);
  }
}

}  // namespace platform
