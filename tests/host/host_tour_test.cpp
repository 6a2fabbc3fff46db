// velk-host run headless against the stand-in REST service, the way scripts/run runs it without a
// display: the bundled tour passes and leaves its screenshots, and a failing line fails the run.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "devserver/dev_server.h"

namespace {

namespace fs = std::filesystem;

// status stays -1 when popen fails or the host ends without a normal exit, such as by a signal;
// output holds standard output and error interleaved as written.
struct HostRun {
  int status = -1;
  std::string output;
};

// Runs the host with `arguments`, collecting its standard output and error.
HostRun runHost(const std::string& arguments) {
  // The command goes through the shell, where 2>&1 merges standard error into the pipe; arguments
  // are not quoted, so the paths passed in must hold no spaces or shell characters.
  std::string command = std::string(VELK_HOST_PROGRAM) + " " + arguments + " 2>&1";
  HostRun run;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return run;
  char buffer[512];
  while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) run.output += buffer;
  int status = ::pclose(pipe);
  // Only a normal exit yields its code, so the tests' checks for 0 or 1 cannot pass by accident
  // when the host is killed.
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

class HostTourTest : public ::testing::Test {
 protected:
  HostTourTest() {
    std::string pattern = (fs::temp_directory_path() / "velk-host-test-XXXXXX").string();
    folder = ::mkdtemp(pattern.data());
    devserver::DevServer::Options options;
    options.apiKey = "tour-key";
    server = std::make_unique<devserver::DevServer>(options);
    const std::uint16_t port = server->start();
    std::ofstream(folder / "keys.json")
        << R"({"apiKey":"tour-key","userId":"sample-user","startingPage":"velkModuleMenu",)"
        << R"("apiBaseUrl":"http://127.0.0.1:)" << port << R"("})";
  }
  // The server is stopped before the folder is removed, while the host is no longer running.
  ~HostTourTest() override {
    server->stop();
    fs::remove_all(folder);
  }

  // Every run in a test shares the same keys, documents, cache and shots folders under `folder`.
  std::string hostArguments(const fs::path& tour) const {
    return "--headless --dpr 1 --keys " + (folder / "keys.json").string() + " --documents " +
           (folder / "documents").string() + " --cache " + (folder / "cache").string() +
           " --assets " + VELK_ASSETS + " --tour " + tour.string() + " --screenshots " +
           (folder / "shots").string();
  }

  fs::path folder;
  std::unique_ptr<devserver::DevServer> server;
};

TEST_F(HostTourTest, BundledTourPassesAndLeavesItsScreenshots) {
  HostRun run = runHost(hostArguments(fs::path(VELK_TOURS) / "directory.tour"));
  EXPECT_EQ(run.status, 0) << run.output;
  // Both reply lines must appear: one call answered with a null success, one with an error
  // envelope whose code is "error".
  EXPECT_NE(run.output.find("reply: success null"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("reply: error error "), std::string::npos) << run.output;
  EXPECT_TRUE(fs::exists(folder / "shots" / "02-directory.png"));
  // The key is never written out.
  EXPECT_EQ(run.output.find("tour-key"), std::string::npos);
}

TEST_F(HostTourTest, FeatureToursWalkBothRoadsAgainstTheSampleUser) {
  struct Tour {
    const char* file;
    const char* lastShot;
  } tours[] = {{"assessments.tour", "06-list-again.png"},
               {"prescriptions.tour", "03-scrolled.png"}};
  for (const auto& tour : tours) {
    // Removing documents gives each tour an empty key store, while the shots folder is shared
    // between the tours.
    fs::remove_all(folder / "documents");
    HostRun run = runHost(hostArguments(fs::path(VELK_TOURS) / tour.file));
    EXPECT_EQ(run.status, 0) << tour.file << "\n" << run.output;
    EXPECT_TRUE(fs::exists(folder / "shots" / tour.lastShot)) << tour.file;
  }
}

TEST_F(HostTourTest, FailingLineStopsTheRunAndIsNamed) {
  std::ofstream(folder / "bad.tour") << "settle\nexpect \"No such text\"\nscreenshot never\n";
  HostRun run = runHost(hostArguments(folder / "bad.tour"));
  EXPECT_EQ(run.status, 1) << run.output;
  EXPECT_NE(run.output.find("bad.tour:2"), std::string::npos) << run.output;
  EXPECT_FALSE(fs::exists(folder / "shots" / "never.png"));
}

}  // namespace
