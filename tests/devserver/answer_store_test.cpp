/*
 * Checks that submitted answers are kept in a JSON file that survives a server restart. Each
 * fixture test starts a server on answers.json inside a fresh temporary folder, submits through
 * HTTP and then reads the file, its permission bits and the folder listing directly. One test
 * removes the file's folder while serving so the write fails. Tests without the fixture build an
 * AnswerStore over bad file contents and call writeFileAtomically directly.
 */
#include "devserver/answer_store.h"

#include <sys/stat.h>

#include <fstream>

#include "tests/devserver/devserver_test_support.h"

namespace devserver::testing {
namespace {

std::string readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<std::string> filesIn(const std::filesystem::path& dir) {
  std::vector<std::string> names;
  // directory_iterator order is unspecified; every comparison here is against a single name, so
  // order never matters.
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    names.push_back(entry.path().filename().string());
  }
  return names;
}

class AnswersFileTest : public DevServerFixture {
 protected:
  // The server starts before every test body, backed by a file that does not yet exist in the
  // empty folder.
  void SetUp() override { startServer(file()); }
  std::filesystem::path file() const { return dir_.path() / "answers.json"; }

  TempDir dir_;
};

TEST_F(AnswersFileTest, SubmissionsSurviveARestartThroughTheFile) {
  const std::string body = R"([{"user_id":"kept","assessment_values":{"5":{"left_value":"2",)"
                           R"("right_value":"4"}}}])";
  ASSERT_EQ(post(body).status, 200);

  // The file holds every stored answer, the seed included, and no temporary file is left over.
  Json onDisk = Json::parse(readFile(file()), nullptr, false);
  ASSERT_TRUE(onDisk.is_array());
  // The count takes in the seeded records as well as the one new record.
  EXPECT_EQ(onDisk.size(), 6u);
  EXPECT_EQ(onDisk.back()["user_id"], "kept");
  // A bilateral answer is stored flat, with left_value and right_value on the record itself.
  EXPECT_EQ(onDisk.back()["right_value"], "4");
  // A single entry shows any temporary file used for the write was renamed or removed.
  EXPECT_EQ(filesIn(dir_.path()), std::vector<std::string>{"answers.json"});
  struct stat info {};
  ASSERT_EQ(::stat(file().c_str(), &info), 0);
  // Masking with 0777 keeps only the permission bits; 0600 is read and write for the owner alone.
  EXPECT_EQ(info.st_mode & 0777, 0600u);

  server_->stop();
  // Same file, fresh process state: everything checked below must come from the file.
  startServer(file());
  Json kept = storedAnswers("kept");
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(kept[0]["left_value"], "2");
  // The seeded answers are still there after the restart, alongside the one loaded from the file.
  EXPECT_EQ(storedAnswers("sample-user").size(), 4u);
  // Ids carry on from the file, not from the seed.
  ASSERT_EQ(post(R"([{"user_id":"kept","assessment_values":{"1":"1"}}])").status, 200);
  EXPECT_GT(storedAnswers("kept")[1]["id"].get<std::int64_t>(), kept[0]["id"].get<std::int64_t>());
}

TEST_F(AnswersFileTest, AFailedWriteStoresNothing) {
  // The file's folder goes away while serving, so the write fails.
  server_->stop();
  std::filesystem::path folder = dir_.path() / "gone";
  std::filesystem::create_directories(folder);
  // The folder exists when the server starts, then is removed, so the next write has nowhere to
  // go.
  startServer(folder / "answers.json");
  std::filesystem::remove_all(folder);
  httplib::Response res = post(R"([{"user_id":"lost","assessment_values":{"1":"1"}}])");
  EXPECT_EQ(res.status, 500);
  EXPECT_EQ(parse(res)["success"], false);
  // The refused answer is not kept in memory either.
  EXPECT_EQ(storedAnswers("lost"), Json::array());
}

TEST(AnswerStoreTest, RefusesAnAnswersFileThatIsNotAJsonArray) {
  TempDir dir;
  for (const char* text : {"{not json", "{}", "\"text\""}) {
    SCOPED_TRACE(text);
    // The temporary stream is closed at the end of the statement, before the store reads the file.
    std::ofstream(dir.path() / "answers.json") << text;
    // An existing file is read at construction, so construction throws even though a valid array
    // is passed.
    EXPECT_THROW(AnswerStore(Json::array(), dir.path() / "answers.json"), std::runtime_error);
  }
}

TEST(AnswerStoreTest, WriteFileAtomicallyReplacesTheWholeFile) {
  TempDir dir;
  std::filesystem::path path = dir.path() / "file.json";
  writeFileAtomically(path, std::string(10000, 'a'));
  // A shorter write after a longer one leaves no trailing bytes, so the file is replaced whole,
  // not overwritten in place.
  writeFileAtomically(path, "short");
  EXPECT_EQ(readFile(path), "short");
  EXPECT_EQ(filesIn(dir.path()), std::vector<std::string>{"file.json"});
  // A missing parent folder is reported as a runtime_error, not ignored.
  EXPECT_THROW(writeFileAtomically(dir.path() / "missing" / "file.json", "x"), std::runtime_error);
}

}  // namespace
}  // namespace devserver::testing
