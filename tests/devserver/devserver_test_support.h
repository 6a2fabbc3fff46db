#pragma once

#include <gtest/gtest.h>
#include <httplib.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <random>
#include <string>

#include "devserver/dev_server.h"

namespace devserver::testing {

using Json = nlohmann::ordered_json;

inline constexpr const char* kKey = "test-key-3f9a";

// A folder of its own below the system's temporary folder, removed with the object.
class TempDir {
 public:
  TempDir() {
    std::random_device random;
    path_ = std::filesystem::temp_directory_path() /
            ("velk-devserver-test-" + std::to_string(random()) + std::to_string(random()));
    std::filesystem::create_directories(path_);
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// Percent-encodes a query value byte by byte, leaving only unreserved characters.
inline std::string encodeQueryValue(const std::string& value) {
  std::string out;
  for (unsigned char c : value) {
    if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
      out += static_cast<char>(c);
    } else {
      char hex[4];
      std::snprintf(hex, sizeof hex, "%%%02X", c);
      out += hex;
    }
  }
  return out;
}

// Starts a server on an ephemeral port for each test and offers a client that sends the key.
class DevServerFixture : public ::testing::Test {
 protected:
  void SetUp() override { startServer(); }

  void startServer(std::optional<std::filesystem::path> answersFile = std::nullopt) {
    DevServer::Options options;
    options.apiKey = kKey;
    options.answersFile = std::move(answersFile);
    server_ = std::make_unique<DevServer>(std::move(options));
    port_ = server_->start();
  }

  httplib::Client client(bool withKey = true) const {
    httplib::Client c("127.0.0.1", port_);
    if (withKey) c.set_default_headers({{"authorization", std::string("Apikey ") + kKey}});
    return c;
  }

  // GET with the key; fails the test when the request does not complete.
  httplib::Response get(const std::string& path) const {
    auto result = client().Get(path);
    EXPECT_TRUE(result) << "GET " << path << ": " << httplib::to_string(result.error());
    return result ? *result : httplib::Response();
  }

  httplib::Response post(const std::string& body) const {
    auto result = client().Post("/api/v1/assessment_values", body, "application/json");
    EXPECT_TRUE(result) << "POST: " << httplib::to_string(result.error());
    return result ? *result : httplib::Response();
  }

  static Json parse(const httplib::Response& res) {
    return Json::parse(res.body, nullptr, /*allow_exceptions=*/false);
  }

  Json storedAnswers(const std::string& userId) const {
    return parse(get("/api/v1/assessment_values?user_id=" + encodeQueryValue(userId)))["result"];
  }

  std::unique_ptr<DevServer> server_;
  std::uint16_t port_ = 0;
};

}  // namespace devserver::testing
