extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <fstream>
#include <set>

#include "tests/devserver/devserver_test_support.h"

namespace devserver::testing {
namespace {

using MediaTest = DevServerFixture;

// Walks arrays and objects to any depth, collecting every string that contains "/media/". The set
// drops duplicates.
void collectMediaUrls(const Json& json, std::set<std::string>& out) {
  if (json.is_string() && json.get<std::string>().find("/media/") != std::string::npos) {
    out.insert(json.get<std::string>());
  }
  // is_structured covers both arrays and objects. Iterating an object visits its values.
  if (json.is_structured()) {
    for (const Json& child : json) collectMediaUrls(child, out);
  }
}

// The client sends no key, so media must be served without authorization.
TEST_F(MediaTest, ServesPicturesAndVideosWithTheirContentTypeAndNoKey) {
  struct Case {
    const char* path;
    const char* type;
    std::string magic;
    // Offset of the file signature. For mp4, "ftyp" follows a 4-byte box size.
    size_t magicAt;
  };
  const std::vector<Case> cases = {
      {"/media/thumbnails/squat.png", "image/png", "\x89PNG\r\n", 0},
      {"/media/options/shoulder_reach_1.jpg", "image/jpeg", "\xFF\xD8\xFF", 0},
      {"/media/videos/squat.mp4", "video/mp4", "ftyp", 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    auto res = client(/*withKey=*/false).Get(c.path);
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    EXPECT_EQ(res->get_header_value("Content-Type"), c.type);
    EXPECT_EQ(res->body.substr(c.magicAt, c.magic.size()), c.magic);
  }
}

TEST_F(MediaTest, AnswersRangeRequestsForSeeking) {
  httplib::Client c = client(false);
  auto whole = c.Get("/media/videos/squat.mp4");
  ASSERT_TRUE(whole);
  // The range 100-199 is inclusive, so 100 bytes are expected.
  auto part = c.Get("/media/videos/squat.mp4", {{"Range", "bytes=100-199"}});
  ASSERT_TRUE(part);
  EXPECT_EQ(part->status, 206);
  EXPECT_EQ(part->body, whole->body.substr(100, 100));
  // The total file size follows the slash in Content-Range.
  EXPECT_EQ(part->get_header_value("Content-Range"),
            "bytes 100-199/" + std::to_string(whole->body.size()));
}

TEST_F(MediaTest, NeverServesAnythingOutsideTheMediaFolder) {
  httplib::Client c = client(false);
  // URL encoding is turned off so each path below is sent byte for byte, including the encoded
  // %2e, %2f and %00 forms.
  c.set_url_encode(false);
  // Covers raw and encoded parent steps, absolute paths, a hidden file, folders, a NUL inside the
  // name, a missing file and a backslash. Every one must give 404.
  for (const char* path : {
           "/media/../assessments.json",
           "/media/%2e%2e/assessments.json",
           "/media/videos/../../assessments.json",
           "/media/videos/..%2f..%2fassessments.json",
           "/media//etc/passwd",
           "/media/%2fetc%2fpasswd",
           "/media/.hidden.png",
           "/media/videos/",
           "/media/videos",
           "/media/thumbnails/squat.png%00.json",
           "/media/thumbnails/missing.png",
           "/media/thumbnails\\squat.png",
       }) {
    SCOPED_TRACE(path);
    auto res = c.Get(path);
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 404);
  }
}

// Builds a data folder holding copies of the three sample data files. A media link inside it
// points to a file outside the media folder: the link must give 404, while a regular file inside
// is served as is.
TEST(MediaLinkTest, RefusesALinkThatLeadsOutOfTheMediaFolder) {
  TempDir dir;
  for (const char* name :
       {"assessments.json", "assessment_values.json", "body_segment_exercises.json"}) {
    std::filesystem::copy_file(DevServer::defaultDataDir() / name, dir.path() / name);
  }
  std::filesystem::create_directories(dir.path() / "media");
  std::ofstream(dir.path() / "secret.png") << "secret";
  std::filesystem::create_symlink(dir.path() / "secret.png", dir.path() / "media" / "link.png");
  std::ofstream(dir.path() / "media" / "inside.png") << "inside";

  DevServer::Options options;
  options.apiKey = kKey;
  options.dataDir = dir.path();
  DevServer server(options);
  httplib::Client c("127.0.0.1", server.start());
  auto outside = c.Get("/media/link.png");
  ASSERT_TRUE(outside);
  EXPECT_EQ(outside->status, 404);
  auto inside = c.Get("/media/inside.png");
  ASSERT_TRUE(inside);
  EXPECT_EQ(inside->body, "inside");
}

TEST_F(MediaTest, EveryMediaUrlOfTheSampleDataIsServed) {
  std::set<std::string> urls;
  // Collects URLs from the assessment list, and from the whole body-segment responses of two
  // users.
  collectMediaUrls(parse(get("/api/v1/assessments"))["result"], urls);
  for (const char* user : {"sample-user", "second-user"}) {
    collectMediaUrls(
        parse(get(std::string("/api/v1/body_segments/body_segment_exercises?user_id=") + user)),
        urls);
  }
  // At least 20 distinct URLs, so the walk really found the media references.
  EXPECT_GE(urls.size(), 20u);
  httplib::Client c = client(false);
  for (const std::string& url : urls) {
    SCOPED_TRACE(url);
    // Each URL must start with this server's base URL. Only the rest of it is requested.
    ASSERT_EQ(url.rfind(server_->baseUrl(), 0), 0u);
    auto res = c.Get(url.substr(server_->baseUrl().size()));
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    // More than 100 bytes rules out an empty or tiny body.
    EXPECT_GT(res->body.size(), 100u);
  }
}

// The module plays videos through FFmpeg over HTTP, seeking as the slider moves.
TEST_F(MediaTest, VideosOpenAndSeekWithFfmpegOverHttp) {
  // Sets up FFmpeg's network layer before HTTP URLs are opened. It is taken down again after the
  // loop.
  avformat_network_init();
  for (const char* name : {"squat.mp4", "shoulder_reach.mp4"}) {
    SCOPED_TRACE(name);
    std::string url = server_->baseUrl() + "/media/videos/" + name;
    AVFormatContext* format = nullptr;
    ASSERT_EQ(avformat_open_input(&format, url.c_str(), nullptr, nullptr), 0);
    ASSERT_GE(avformat_find_stream_info(format, nullptr), 0);
    int stream = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    ASSERT_GE(stream, 0);
    AVCodecParameters* params = format->streams[stream]->codecpar;
    EXPECT_EQ(params->width, 320);
    EXPECT_EQ(params->height, 180);
    EXPECT_NE(avcodec_find_decoder(params->codec_id), nullptr);
    // Durations are in AV_TIME_BASE units, so the video must last between 2 and 8 seconds.
    EXPECT_GT(format->duration, 2 * AV_TIME_BASE);
    EXPECT_LT(format->duration, 8 * AV_TIME_BASE);
    // Stream -1 takes the time in AV_TIME_BASE units and seeks back to a keyframe at or before 2
    // s. The following read shows that data arrives after the seek.
    EXPECT_GE(av_seek_frame(format, -1, 2 * AV_TIME_BASE, AVSEEK_FLAG_BACKWARD), 0);
    AVPacket* packet = av_packet_alloc();
    EXPECT_EQ(av_read_frame(format, packet), 0);
    av_packet_free(&packet);
    // Frees the context and sets format to null before the next video.
    avformat_close_input(&format);
  }
  avformat_network_deinit();
}

}  // namespace
}  // namespace devserver::testing
