#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "platform/box/box_store.h"
#include "ui/async/clock.h"
#include "ui/async/task_runner.h"

namespace platform::testing {

using Bytes = std::vector<std::uint8_t>;

inline Bytes readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

inline void writeFile(const std::filesystem::path& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

inline void append(Bytes& bytes, const Bytes& more) {
  bytes.insert(bytes.end(), more.begin(), more.end());
}

inline unsigned permissionsOf(const std::filesystem::path& path) {
  struct stat info {};
  ::stat(path.c_str(), &info);
  return info.st_mode & 0777;
}

// A fresh folder per test, a real-clock runner that the box workers post to, and a store whose
// log lines are collected.
class BoxFixture : public ::testing::Test {
 protected:
  BoxFixture() {
    std::string pattern = (std::filesystem::temp_directory_path() / "boxtest-XXXXXX").string();
    folder = ::mkdtemp(pattern.data());
  }
  ~BoxFixture() override {
    store.reset();
    std::filesystem::remove_all(folder);
  }

  // A new store at the fixture's folder (closing the previous one first).
  BoxStore& freshStore() {
    store.reset();
    store = std::make_unique<BoxStore>(runner);
    store->init(folder);
    store->setLog([this](const std::string& line) { log.push_back(line); });
    return *store;
  }

  // Runs the runner until `future` completes; a hang guard, not a timing check.
  template <class T>
  ui::Future<T> wait(ui::Future<T> future) {
    auto until = runner.now() + ui::seconds(20);
    while (!future.isCompleted() && runner.now() < until) {
      runner.waitForWork(until);
      runner.runUntilIdle();
    }
    EXPECT_TRUE(future.isCompleted()) << "timed out";
    return future;
  }

  std::shared_ptr<Box> open(const std::string& name) {
    auto future = wait(store->openBox(name));
    return future.get();
  }

  ui::RealClock clock;
  ui::TaskRunner runner{clock};
  std::filesystem::path folder;
  std::vector<std::string> log;
  std::unique_ptr<BoxStore> store;
};

}  // namespace platform::testing
