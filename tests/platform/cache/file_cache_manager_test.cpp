/*
 * Runs FileCacheManager against a loopback HTTP server with routes set up by the fixture: a normal
 * clip that counts its requests, a 500 failure, a truncated body, a gated slow body, a gated sized
 * body, and a chunked body without a Content-Length. Each test builds a manager over a fresh temp
 * directory and starts downloads with downloadFile. It then drives the shared real-clock runner
 * until the returned future completes. Finally it checks the returned path, the directory's files
 * and permissions, and what getFileFromCache reports. Gated routes let a test look at a download
 * mid-flight before calling openGate, and eviction tests age files by setting their modification
 * time.
 */
#include "platform/cache/file_cache_manager.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/http/http_exception.h"
#include "tests/platform/http/loopback_server.h"

namespace platform {
namespace {

namespace fs = std::filesystem;
using testing::failureOf;
using ::testing::HasSubstr;
using testing::LoopbackServer;
using ::testing::MatchesRegex;
using testing::runUntilCompleted;

// Reads the whole file into a string so its contents compare directly with clip_; a missing file
// gives an empty string.
std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Uses the error_code overload, so a directory that does not exist yet yields an empty list
// instead of throwing, which the "nothing left behind" checks rely on.
std::vector<fs::path> filesIn(const fs::path& directory) {
  std::vector<fs::path> files;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(directory, error)) files.push_back(entry.path());
  return files;
}

// Keeps the low nine permission bits, such as 0600 for owner read and write; a failed stat is
// reported as a test failure and leaves the zeroed mode, which reads as 0.
unsigned permissionsOf(const fs::path& path) {
  struct stat info {};
  EXPECT_EQ(::stat(path.c_str(), &info), 0);
  return info.st_mode & 0777;
}

class FileCacheManagerTest : public ::testing::Test {
 protected:
  // mkdtemp rewrites the XXXXXX in place, so afterwards pattern holds the created directory's
  // name. The cache directory lies two levels below root_ and is not created here, so the manager
  // has to make it itself.
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "file-cache-test-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
    directory_ = root_ / "engine" / "libCachedImageData";

    // Counts requests, so tests can tell a shared or cached download from a new one.
    server_.server.Get("/media/clip.mp4",
                       [this](const httplib::Request&, httplib::Response& response) {
                         ++clipRequests_;
                         response.set_content(clip_, "video/mp4");
                       });
    server_.server.Get("/fail", [](const httplib::Request&, httplib::Response& response) {
      response.status = 500;
      response.set_content("broken", "text/plain");
    });
    // Promises 2000 bytes, sends half of them, then drops the connection.
    server_.server.Get("/truncated", [](const httplib::Request&, httplib::Response& response) {
      // Returning false for any call past offset 0 ends the response after 1000 of the promised
      // 2000 bytes, which the client reports as a transport error.
      response.set_content_provider(2000, "video/mp4",
                                    [](size_t offset, size_t, httplib::DataSink& sink) {
                                      if (offset > 0) return false;
                                      sink.write(std::string(1000, 'x').data(), 1000);
                                      return true;
                                    });
    });
    // Sends a first part, then the rest once the test opens the gate.
    server_.server.Get("/slow", [this](const httplib::Request&, httplib::Response& response) {
      // The provider is called again after the first write; that second call blocks at the gate,
      // so the partial file holds just "first-" until openGate.
      response.set_chunked_content_provider("video/mp4",
                                            [this](size_t offset, httplib::DataSink& sink) {
                                              if (offset == 0) {
                                                sink.write("first-", 6);
                                              } else {
                                                server_.waitAtGate();
                                                sink.write("rest", 4);
                                                sink.done();
                                              }
                                              return true;
                                            });
    });
    // Promises its size up front, then sends nothing until the test opens the gate.
    server_.server.Get("/big", [this](const httplib::Request&, httplib::Response& response) {
      // Blocks before writing any byte, so with a download limit below clip_.size() the client can
      // only fail from the Content-Length; a false waitAtGate aborts the response.
      response.set_content_provider(
          clip_.size(), "video/mp4", [this](size_t offset, size_t length, httplib::DataSink& sink) {
            if (!server_.waitAtGate()) return false;
            sink.write(clip_.data() + offset, std::min(length, clip_.size() - offset));
            return true;
          });
    });
    // The clip without a Content-Length, in chunks of 10,000 bytes.
    server_.server.Get("/chunked", [this](const httplib::Request&, httplib::Response& response) {
      // The 100,003 bytes go out as ten 10,000-byte chunks and one of 3 bytes, after which the
      // call with offset at the size ends the stream.
      response.set_chunked_content_provider(
          "video/mp4", [this](size_t offset, httplib::DataSink& sink) {
            if (offset >= clip_.size()) {
              sink.done();
            } else {
              sink.write(clip_.data() + offset, std::min<size_t>(10'000, clip_.size() - offset));
            }
            return true;
          });
    });
    server_.start();
  }

  // Removes the temp root after each test, with whatever files the managers left there.
  void TearDown() override { fs::remove_all(root_); }

  template <class T>
  void complete(const ui::Future<T>& future) {
    // ASSERT inside a helper only returns from the helper, so a caller keeps running after a
    // timeout and reports its own failures too.
    ASSERT_TRUE(runUntilCompleted(runner_, future)) << "no answer within the bound";
  }

  // Waits, within a bound, until a partial download shows up in the cache directory.
  fs::path waitForPartialFile() {
    // Polls up to 2000 times with a 5 ms sleep, about ten seconds in all, for a .part file holding
    // at least one byte; an empty path means none showed up.
    for (int i = 0; i < 2000; ++i) {
      for (const auto& file : filesIn(directory_)) {
        if (file.extension() == ".part" && fs::file_size(file) > 0) return file;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return {};
  }

  // The designated initializer leaves every other option at its default.
  FileCacheOptions options() { return {.directory = directory_}; }

  // Downloads the clip under a URL of its own (`name` in the query) and returns its file.
  fs::path downloadCopy(FileCacheManager& cache, const std::string& name) {
    // The query makes each copy a different URL, so each gets its own cache file while the server
    // sends the same clip.
    auto future = cache.downloadFile(server_.url("/media/clip.mp4?copy=" + name));
    EXPECT_TRUE(runUntilCompleted(runner_, future));
    EXPECT_FALSE(future.hasError());
    // Returns an empty path on failure instead of calling get on a future that is pending or
    // failed.
    return future.isCompleted() && !future.hasError() ? future.get() : fs::path();
  }

  // Sets when a cached file was last used (its modification time).
  static void lastUsedAgo(const fs::path& path, std::chrono::hours ago) {
    // Moves the time back from now, for example to two hours ago, since the tests use modification
    // time as the file's last use.
    fs::last_write_time(path, fs::file_time_type::clock::now() - ago);
  }

  ui::RealClock clock_;
  ui::TaskRunner runner_{clock_};
  LoopbackServer server_;
  fs::path root_;
  fs::path directory_;
  // Made of 100,000 'v' and "end", 100,003 bytes, so a body cut short or misordered fails the
  // content comparison.
  const std::string clip_ = std::string(100'000, 'v') + "end";
  std::atomic<int> clipRequests_ = 0;
};

TEST_F(FileCacheManagerTest, MissThenDownloadThenHit) {
  const std::string url = server_.url("/media/clip.mp4");
  FileCacheManager cache(runner_, options());
  EXPECT_EQ(cache.getFileFromCache(url), std::nullopt);

  auto download = cache.downloadFile(url);
  complete(download);
  ASSERT_FALSE(download.hasError());
  const fs::path path = download.get();
  EXPECT_EQ(readFile(path), clip_);
  EXPECT_EQ(cache.getFileFromCache(url), path);

  // Named by a hash of the URL inside the cache directory, owner-only, nothing else left over.
  EXPECT_EQ(path.parent_path(), directory_);
  // 64 lower-case hex characters, the length of a 256-bit digest written in hex.
  EXPECT_THAT(path.filename().string(), MatchesRegex("[0-9a-f]{64}"));
  EXPECT_EQ(permissionsOf(path), 0600u);
  EXPECT_EQ(permissionsOf(directory_), 0700u);
  // Only the final file remains, with no partial or temporary file beside it.
  EXPECT_EQ(filesIn(directory_), std::vector<fs::path>{path});

  // Another manager on the same directory finds it; other URLs are still misses.
  FileCacheManager again(runner_, options());
  // The lookup finds the file on disk, not state held by the first manager.
  EXPECT_EQ(again.getFileFromCache(url), path);
  EXPECT_EQ(again.getFileFromCache(url + "?v=2"), std::nullopt);
}

TEST_F(FileCacheManagerTest, ConcurrentDownloadsOfOneUrlShareOneRequest) {
  const std::string url = server_.url("/media/clip.mp4");
  FileCacheManager cache(runner_, options());
  auto first = cache.downloadFile(url);
  // The second call starts while the first is in flight, so a count of 1 shows both futures came
  // from one request.
  auto second = cache.downloadFile(url);
  complete(first);
  complete(second);
  ASSERT_FALSE(first.hasError());
  ASSERT_FALSE(second.hasError());
  EXPECT_EQ(first.get(), second.get());
  EXPECT_EQ(clipRequests_, 1);

  // Once it has finished, asking again downloads again.
  auto third = cache.downloadFile(url);
  complete(third);
  ASSERT_FALSE(third.hasError());
  // The count reaches 2 because sharing ends once a download finishes, and downloadFile then makes
  // a new request even though the file is cached.
  EXPECT_EQ(clipRequests_, 2);
  EXPECT_EQ(readFile(third.get()), clip_);
}

TEST_F(FileCacheManagerTest, FailedDownloadLeavesNothingBehind) {
  FileCacheOptions limited = options();
  // One byte under the clip, 100,002, so both over-limit cases fail by a single byte.
  limited.maxDownloadBytes = clip_.size() - 1;
  const std::string tooLarge =
      "the body is larger than " + std::to_string(clip_.size() - 1) + " bytes";
  struct Case {
    std::string url;
    HttpException::Kind kind;
    std::string text;
  };
  // Each case gives a URL, the expected exception kind and a substring of what(); the port-1
  // address is expected to fail as a transport error.
  const Case cases[] = {
      {server_.url("/fail"), HttpException::Kind::badStatus,
       "HttpException: GET " + server_.url("/fail") + " failed with status 500"},
      {server_.url("/truncated"), HttpException::Kind::transport,
       "HttpException: GET " + server_.url("/truncated") + " failed: "},
      {"http://127.0.0.1:1/clip.mp4", HttpException::Kind::transport,
       "HttpException: GET http://127.0.0.1:1/clip.mp4 failed: "},
      {"file:///etc/passwd", HttpException::Kind::invalidRequest,
       "only http and https addresses are requested"},
      {"no address at all", HttpException::Kind::invalidRequest, "HttpException: invalid request"},
      // Past the download limit: "/big" never sends its body here, its Content-Length alone
      // fails it; "/chunked" has none and fails by the bytes that arrive.
      {server_.url("/big"), HttpException::Kind::transport,
       "HttpException: GET " + server_.url("/big") + " failed: " + tooLarge},
      {server_.url("/chunked"), HttpException::Kind::transport,
       "HttpException: GET " + server_.url("/chunked") + " failed: " + tooLarge},
  };
  FileCacheManager cache(runner_, limited);
  // One manager runs all cases in turn, so each empty-directory check also shows that no case
  // leaves a file for the next.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    auto download = cache.downloadFile(c.url);
    complete(download);
    // keep stays in scope for the whole case, so whatever failureOf stores there is still alive
    // while failure is read; a null failure means the future did not fail with an HttpException.
    std::exception_ptr keep;
    auto* failure = failureOf<HttpException>(download, keep);
    ASSERT_NE(failure, nullptr);
    EXPECT_EQ(failure->kind(), c.kind);
    EXPECT_THAT(failure->what(), HasSubstr(c.text));
    EXPECT_EQ(cache.getFileFromCache(c.url), std::nullopt);
    EXPECT_TRUE(filesIn(directory_).empty());
  }
}

TEST_F(FileCacheManagerTest, DirectoryThatCannotBeMadeFailsTheDownload) {
  // A plain file sits where a directory in the path must go, so creating the cache directory fails
  // with the "Not a directory" error text that ends the message.
  std::ofstream(root_ / "plain-file") << "in the way";
  FileCacheManager cache(runner_, {.directory = root_ / "plain-file" / "cache"});
  auto download = cache.downloadFile(server_.url("/media/clip.mp4"));
  complete(download);
  std::exception_ptr keep;
  auto* failure = failureOf<CacheException>(download, keep);
  ASSERT_NE(failure, nullptr);
  EXPECT_EQ(std::string(failure->what()),
            "CacheException: cannot create the cache directory: Not a directory");
}

TEST_F(FileCacheManagerTest, FileTakesItsNameOnlyWhenComplete) {
  const std::string url = server_.url("/slow");
  FileCacheManager cache(runner_, options());
  auto download = cache.downloadFile(url);

  // Blocks until the slow route's first bytes land in a .part file while the rest waits at the
  // gate.
  fs::path partial = waitForPartialFile();
  ASSERT_FALSE(partial.empty()) << "no partial file within the bound";
  EXPECT_EQ(permissionsOf(partial), 0600u);
  // While only the .part file exists, the URL is a miss and the final name pathFor(url) does not
  // exist yet.
  EXPECT_EQ(cache.getFileFromCache(url), std::nullopt);
  EXPECT_FALSE(fs::exists(cache.pathFor(url)));

  // Releases the second provider call, which writes "rest" and ends the body.
  server_.openGate();
  complete(download);
  ASSERT_FALSE(download.hasError());
  EXPECT_EQ(readFile(download.get()), "first-rest");
  EXPECT_EQ(filesIn(directory_), std::vector<fs::path>{download.get()});
}

TEST_F(FileCacheManagerTest, DestroyingTheManagerRemovesUnfinishedDownloads) {
  auto cache = std::make_unique<FileCacheManager>(runner_, options());
  auto download = cache->downloadFile(server_.url("/slow"));
  ASSERT_FALSE(waitForPartialFile().empty()) << "no partial file within the bound";

  // The manager is destroyed while "/slow" waits at the gate; runUntilIdle runs anything posted
  // meanwhile, and the future must stay uncompleted with the .part file gone.
  cache.reset();
  runner_.runUntilIdle();
  EXPECT_FALSE(download.isCompleted());
  EXPECT_TRUE(filesIn(directory_).empty());
}

TEST_F(FileCacheManagerTest, KeepsWithinItsSizeAndAge) {
  FileCacheOptions limited = options();
  // With room for two files, a third download must push one out.
  limited.maxFiles = 2;
  FileCacheManager cache(runner_, limited);
  auto download = [&](const std::string& name) { return downloadCopy(cache, name); };
  fs::path a = download("a");
  fs::path b = download("b");
  lastUsedAgo(a, std::chrono::hours(2));
  lastUsedAgo(b, std::chrono::hours(1));
  const fs::path foreign = directory_ / "notes.txt";
  std::ofstream(foreign) << "not ours";
  // A file the cache did not write, older than every other file; it must survive both clean-ups.
  lastUsedAgo(foreign, std::chrono::hours(24 * 40));

  // Over the count: the oldest goes.
  fs::path c = download("c");
  // a was last used two hours ago and b one hour ago, so a is the oldest and goes when c makes
  // three.
  EXPECT_FALSE(fs::exists(a));
  EXPECT_TRUE(fs::exists(b));
  EXPECT_TRUE(fs::exists(c));

  // Past the stale period: it goes even within the count.
  lastUsedAgo(b, std::chrono::hours(24 * 31));
  fs::path d = download("d");
  EXPECT_FALSE(fs::exists(b));
  EXPECT_TRUE(fs::exists(c));
  EXPECT_TRUE(fs::exists(d));
  EXPECT_TRUE(fs::exists(foreign));
}

TEST_F(FileCacheManagerTest, DownloadExactlyAtItsLimitIsKept) {
  // The default limit is 256 << 20, that is 268,435,456 bytes.
  EXPECT_EQ(FileCacheOptions{}.maxDownloadBytes, 256u << 20);
  FileCacheOptions limited = options();
  // The limit equals the clip's 100,003 bytes; a body of exactly that size must be kept on both
  // the sized and the chunked route.
  limited.maxDownloadBytes = clip_.size();
  FileCacheManager cache(runner_, limited);
  for (const char* path : {"/big", "/chunked"}) {
    SCOPED_TRACE(path);
    // Opens the gate before each request so "/big" writes at once instead of waiting.
    server_.openGate();
    auto download = cache.downloadFile(server_.url(path));
    complete(download);
    ASSERT_FALSE(download.hasError());
    EXPECT_EQ(readFile(download.get()), clip_);
  }
}

TEST_F(FileCacheManagerTest, KeepsWithinItsBytesLeastRecentlyUsedFirst) {
  // The default byte limit is 1 << 30, that is 1,073,741,824 bytes.
  EXPECT_EQ(FileCacheOptions{}.maxCacheBytes, 1u << 30);
  FileCacheOptions limited = options();
  // 100,003 * 5 / 2 is 250,007, so two clips (200,006 bytes) fit and a third (300,009) does not.
  limited.maxCacheBytes = clip_.size() * 5 / 2;  // room for two clips
  FileCacheManager cache(runner_, limited);
  auto download = [&](const std::string& name) { return downloadCopy(cache, name); };
  fs::path a = download("a");
  fs::path b = download("b");
  lastUsedAgo(a, std::chrono::hours(2));
  lastUsedAgo(b, std::chrono::hours(1));
  // Finding the older one in the cache makes it the most recently used.
  EXPECT_EQ(cache.getFileFromCache(server_.url("/media/clip.mp4?copy=a")), a);

  fs::path c = download("c");
  // The lookup made a the most recently used, so b, at one hour, is now the least recently used
  // and goes when c arrives.
  EXPECT_TRUE(fs::exists(a));
  EXPECT_FALSE(fs::exists(b));
  EXPECT_TRUE(fs::exists(c));

  // The new file stays even when it alone is over the limit.
  limited.maxCacheBytes = 1;
  FileCacheManager tiny(runner_, limited);
  auto only = tiny.downloadFile(server_.url("/media/clip.mp4?copy=d"));
  complete(only);
  ASSERT_FALSE(only.hasError());
  // a and c share this directory and are removed, leaving only the new file even though it alone
  // exceeds the 1-byte limit.
  EXPECT_EQ(filesIn(directory_), std::vector<fs::path>{only.get()});
}

}  // namespace
}  // namespace platform
