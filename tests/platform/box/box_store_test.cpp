#include "platform/box/box_store.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

#include "platform/box/binary_reader.h"
#include "platform/box/binary_writer.h"
#include "platform/box/box_frame.h"
#include "tests/platform/box/box_test_support.h"

namespace platform {
namespace {

using testing::append;
using testing::Bytes;
using testing::permissionsOf;
using testing::readFile;
using testing::writeFile;

// A small record for the store's own tests: a label and a count.
struct Tally {
  std::string label;
  std::int64_t count = 0;
  friend bool operator==(const Tally&, const Tally&) = default;
};

class TallyAdapter : public TypeAdapter<Tally> {
 public:
  int typeId() const override { return 5; }
  Tally read(BinaryReader& reader) const override {
    Tally tally;
    tally.label = reader.readString();
    tally.count = reader.readInt();
    return tally;
  }
  void write(BinaryWriter& writer, const Tally& tally) const override {
    writer.writeString(tally.label);
    writer.writeInt(tally.count);
  }
};

// A second process that asks for a record lock (fcntl F_SETLK: a write lock over the whole file)
// on `path`, as other programs using the box format lock a box, and holds what it got until this
// goes. The child makes system calls only: the parent runs threads.
class ForeignRecordLock {
 public:
  explicit ForeignRecordLock(const std::filesystem::path& path) {
    std::string file = path.string();
    int release[2];
    int report[2];
    if (::pipe(release) != 0 || ::pipe(report) != 0) {
      ADD_FAILURE() << "pipe: " << std::strerror(errno);
      return;
    }
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(release[1]);
      ::close(report[0]);
      int fd = ::open(file.c_str(), O_RDWR | O_CREAT, 0600);
      struct flock lock {};
      lock.l_type = F_WRLCK;
      lock.l_whence = SEEK_SET;
      char taken = fd >= 0 && ::fcntl(fd, F_SETLK, &lock) == 0 ? '1' : '0';
      if (::write(report[1], &taken, 1) != 1) ::_exit(1);
      char ignored;
      while (::read(release[0], &ignored, 1) != 0) {  // until the parent closes its end
      }
      ::_exit(0);
    }
    ::close(release[0]);
    ::close(report[1]);
    release_ = release[1];
    if (pid_ < 0) ADD_FAILURE() << "fork: " << std::strerror(errno);
    char taken = 0;
    ssize_t n;
    do {
      n = ::read(report[0], &taken, 1);
    } while (n < 0 && errno == EINTR);
    ::close(report[0]);
    taken_ = n == 1 && taken == '1';
  }
  ~ForeignRecordLock() {
    if (release_ >= 0) ::close(release_);
    if (pid_ > 0) ::waitpid(pid_, nullptr, 0);
  }
  ForeignRecordLock(const ForeignRecordLock&) = delete;
  ForeignRecordLock& operator=(const ForeignRecordLock&) = delete;

  bool taken() const { return taken_; }

 private:
  pid_t pid_ = -1;
  int release_ = -1;
  bool taken_ = false;
};

class BoxStoreTest : public testing::BoxFixture {
 protected:
  BoxStoreTest() {
    freshStore();
    store->registerAdapter(std::make_shared<TallyAdapter>());
  }
  void reopenStore() {
    freshStore();
    store->registerAdapter(std::make_shared<TallyAdapter>());
  }
  std::filesystem::path dataFile() const { return folder / "tallies.hive"; }
  std::filesystem::path compactionFile() const { return folder / "tallies.hivec"; }
  void put(Box& box, const std::string& key, Tally tally) {
    wait(box.put(key, std::move(tally))).get();
  }
  // The frame for `key` holding a tally, as the store writes it.
  Bytes frameOf(const std::string& key, const Tally& tally) {
    AdapterRegistry adapters;
    adapters.add(std::make_shared<TallyAdapter>());
    BoxValue value = BoxRecord{5, tally};
    return encodeFrame(key, &value, &adapters);
  }
  // A frame around `body` (the key and the value as given) with its length and checksum.
  static Bytes frameOfBody(const Bytes& body) {
    std::uint32_t length = static_cast<std::uint32_t>(body.size() + 8);
    Bytes frame(4);
    std::memcpy(frame.data(), &length, 4);
    frame.insert(frame.end(), body.begin(), body.end());
    std::uint32_t crc = crc32Of(frame);
    for (int i = 0; i < 4; ++i) frame.push_back(static_cast<std::uint8_t>(crc >> (8 * i)));
    return frame;
  }
  // Expects `future` to have failed because another holder has the box's lock.
  static void expectLockedOut(ui::Future<std::shared_ptr<Box>> future) {
    try {
      future.get();
      ADD_FAILURE() << "the box opened";
    } catch (const std::system_error& e) {
      EXPECT_EQ(e.code(), std::errc::resource_unavailable_try_again) << e.what();
      EXPECT_EQ(std::string(e.what()).rfind("Cannot lock tallies.lock", 0), 0u) << e.what();
    }
  }
  std::string openError() {
    auto future = wait(store->openBox("tallies"));
    try {
      future.get();
    } catch (const std::exception& e) {
      return e.what();
    }
    return "no error";
  }
};

TEST_F(BoxStoreTest, FirstOpenCreatesEmptyOwnerOnlyFilesUnderTheLowerCaseName) {
  auto box = open("Tallies");
  EXPECT_EQ(box->name(), "tallies");
  ASSERT_TRUE(std::filesystem::exists(dataFile()));
  EXPECT_EQ(std::filesystem::file_size(dataFile()), 0u);
  EXPECT_EQ(std::filesystem::file_size(folder / "tallies.lock"), 0u);
  EXPECT_EQ(permissionsOf(dataFile()), 0600u);
  EXPECT_EQ(permissionsOf(folder / "tallies.lock"), 0600u);
  // Opening again, in any case, gives the same box; lookup works by name.
  EXPECT_EQ(open("TALLIES"), box);
  EXPECT_EQ(store->box("tallies"), box);
  EXPECT_THROW(store->box("other"), BoxError);
}

TEST_F(BoxStoreTest, EachPutAppendsOneFrameInCallOrderAndValuesSurviveAReopen) {
  auto box = open("tallies");
  // Three puts queued back to back: the in-memory value changes at once.
  auto a = box->put("MixedKey", Tally{"a", 1});
  auto b = box->put("MixedKey", Tally{"b", 2});
  auto c = box->put("other", BoxValue("plain text"));
  EXPECT_EQ(box->getRecord<Tally>("MixedKey"), (Tally{"b", 2}));
  wait(c);
  ASSERT_TRUE(a.isCompleted() && b.isCompleted());

  Bytes expected = frameOf("MixedKey", {"a", 1});
  Bytes second = frameOf("MixedKey", {"b", 2});
  expected.insert(expected.end(), second.begin(), second.end());
  BoxValue text("plain text");
  Bytes third = encodeFrame(std::string("other"), &text, nullptr);
  expected.insert(expected.end(), third.begin(), third.end());
  EXPECT_EQ(readFile(dataFile()), expected);

  box.reset();
  reopenStore();
  box = open("tallies");
  EXPECT_EQ(box->length(), 2u);
  EXPECT_EQ(box->getRecord<Tally>("MixedKey"), (Tally{"b", 2}));
  EXPECT_EQ(box->get("other")->get<std::string>(), "plain text");
  EXPECT_TRUE(log.empty());
}

TEST_F(BoxStoreTest, ATailCutAtAnyByteIsDroppedAndTheEarlierFramesKept) {
  Bytes good = frameOf("k", {"one", 1});
  Bytes second = frameOf("k", {"two", 2});
  good.insert(good.end(), second.begin(), second.end());
  Bytes last = frameOf("k", {"three", 3});
  for (std::size_t cut = 1; cut < last.size(); ++cut) {
    SCOPED_TRACE(cut);
    Bytes file = good;
    file.insert(file.end(), last.begin(), last.begin() + static_cast<long>(cut));
    writeFile(dataFile(), file);
    log.clear();
    reopenStore();
    auto box = open("tallies");
    EXPECT_EQ(box->getRecord<Tally>("k"), (Tally{"two", 2}));
    EXPECT_EQ(readFile(dataFile()), good);
    EXPECT_EQ(log, std::vector<std::string>{"Recovering corrupted box."});
    // The next frame goes where the damaged one began.
    put(*box, "k", {"four", 4});
    EXPECT_EQ(std::filesystem::file_size(dataFile()),
              good.size() + frameOf("k", {"four", 4}).size());
  }
}

TEST_F(BoxStoreTest, AChecksumMismatchInFrameTwoOfFiveDropsFramesTwoToFive) {
  Bytes file;
  std::size_t firstEnd = 0;
  for (int i = 1; i <= 5; ++i) {
    Bytes frame = frameOf("k", {"n", i});
    file.insert(file.end(), frame.begin(), frame.end());
    if (i == 1) firstEnd = file.size();
  }
  file[firstEnd + 10] ^= 0x01;
  writeFile(dataFile(), file);
  auto box = open("tallies");
  EXPECT_EQ(box->getRecord<Tally>("k"), (Tally{"n", 1}));
  EXPECT_EQ(std::filesystem::file_size(dataFile()), firstEnd);
  EXPECT_EQ(log, std::vector<std::string>{"Recovering corrupted box."});
}

TEST_F(BoxStoreTest, FramesWithAGoodChecksumButUnreadableContentsFailTheOpen) {
  struct Case {
    const char* name;
    Bytes body;  // after the length
    std::string error;
  };
  std::vector<Case> cases = {
      {"key kind 2", {0x02, 0x01, 'k', 0x00}, "Unsupported key type. Frame might be corrupted."},
      {"unknown type code",
       {0x01, 0x01, 'k', 0x28},
       "Cannot read, unknown typeId: 40. Did you forget to register an adapter?"},
      {"short value", {0x01, 0x01, 'k', 0x02, 0x00}, "Not enough bytes available."},
      {"key past the value", {0x01, 0x09, 'k'}, "Not enough bytes available."},
      {"malformed text",
       {0x01, 0x01, 'k', 0x04, 0x01, 0, 0, 0, 0xFF},
       "Bad UTF-8 encoding in a text."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes file = frameOf("k", {"ok", 1});
    Bytes bad = frameOfBody(c.body);
    file.insert(file.end(), bad.begin(), bad.end());
    writeFile(dataFile(), file);
    reopenStore();
    EXPECT_EQ(openError(), c.error);
    EXPECT_FALSE(store->isBoxOpen("tallies"));
    EXPECT_EQ(readFile(dataFile()), file);  // nothing cut off
  }
}

TEST_F(BoxStoreTest, ValuesOtherWritersLeaveUnderTheirOwnKeysAreReadAndKeptAsTheyAre) {
  // A list of records of another box, a date without and with its zone, and a big integer,
  // each under a key of its own, around the key in use.
  auto withValue = [](const std::string& key, Bytes value) {
    Bytes body = {0x01, static_cast<std::uint8_t>(key.size())};
    body.insert(body.end(), key.begin(), key.end());
    append(body, value);
    return frameOfBody(body);
  };
  Bytes millis = {0x00, 0x00, 0x80, 0x56, 0xFE, 0xBC, 0x78, 0x42};  // 1700000000000.0
  Bytes file = withValue("refs", {0x0C, 0x02, 0,    0, 0, 0x05, 'o',  't',  'h', 'e',
                                  'r',  0x00, 0x07, 0, 0, 0,    0x01, 0x02, 'i', 'd'});
  Bytes date = {0x10};
  append(date, millis);
  append(file, withValue("date", date));
  append(file, frameOf("k", {"mine", 1}));
  std::string digits = "-12345678901234567890";
  Bytes big = {0x11, static_cast<std::uint8_t>(digits.size())};
  big.insert(big.end(), digits.begin(), digits.end());
  append(file, withValue("big", big));
  Bytes utc = {0x12};
  append(utc, millis);
  utc.push_back(0x01);
  append(file, withValue("utc", utc));
  writeFile(dataFile(), file);

  auto box = open("tallies");
  EXPECT_EQ(box->length(), 5u);
  EXPECT_EQ(box->getRecord<Tally>("k"), (Tally{"mine", 1}));
  EXPECT_EQ(box->get("refs")->get<BoxKeyList>(),
            (BoxKeyList{"other", {std::uint32_t{7}, std::string("id")}}));
  EXPECT_EQ(box->get("date")->get<BoxDateTime>(), (BoxDateTime{1700000000000}));
  EXPECT_EQ(box->get("big")->get<BoxBigInt>().text, digits);
  EXPECT_EQ(box->get("utc")->get<BoxDateTime>(),
            (BoxDateTime{1700000000000, BoxDateTime::Zone::utc}));

  // The key in use goes on working; the other frames stay byte for byte.
  put(*box, "k", {"mine", 2});
  append(file, frameOf("k", {"mine", 2}));
  EXPECT_EQ(readFile(dataFile()), file);
  box.reset();
  reopenStore();
  EXPECT_EQ(open("tallies")->getRecord<Tally>("k"), (Tally{"mine", 2}));
}

TEST_F(BoxStoreTest, The62ndFrameForAKeyCompactsTheFileToTheLatestFrame) {
  // 61 frames at open: 60 superseded, not yet over the limit.
  Bytes file;
  for (int i = 1; i <= 61; ++i) {
    Bytes frame = frameOf("k", {"n", i});
    file.insert(file.end(), frame.begin(), frame.end());
  }
  writeFile(dataFile(), file);
  auto box = open("tallies");
  EXPECT_EQ(std::filesystem::file_size(dataFile()), file.size());  // opening never compacts

  put(*box, "k", {"n", 62});
  EXPECT_EQ(readFile(dataFile()), frameOf("k", {"n", 62}));
  EXPECT_FALSE(std::filesystem::exists(compactionFile()));
  EXPECT_EQ(permissionsOf(dataFile()), 0600u);

  // Appends continue after the compacted frame, and the count starts again.
  put(*box, "k", {"n", 63});
  Bytes expected = frameOf("k", {"n", 62});
  Bytes next = frameOf("k", {"n", 63});
  expected.insert(expected.end(), next.begin(), next.end());
  EXPECT_EQ(readFile(dataFile()), expected);
}

TEST_F(BoxStoreTest, CompactionKeepsEveryLiveKeyInFileOrder) {
  auto box = open("tallies");
  put(*box, "first", {"f", 0});
  for (int i = 1; i <= 61; ++i) put(*box, "busy", {"b", i});
  EXPECT_GT(std::filesystem::file_size(dataFile()), 61 * frameOf("busy", {"b", 1}).size());
  put(*box, "busy", {"b", 62});  // the 61st superseded frame
  Bytes expected = frameOf("first", {"f", 0});
  Bytes latest = frameOf("busy", {"b", 62});
  expected.insert(expected.end(), latest.begin(), latest.end());
  EXPECT_EQ(readFile(dataFile()), expected);
}

TEST_F(BoxStoreTest, PutsQueuedBackToBackCompactAtThe62ndFrameAndAppendInCallOrder) {
  // The worker takes queued puts together; compaction must still come right after the frame
  // that calls for it, and the frames after it follow in call order.
  auto box = open("tallies");
  std::vector<ui::Future<void>> puts;
  for (int i = 1; i <= 70; ++i) puts.push_back(box->put("k", Tally{"n", i}));
  puts.push_back(box->put("other", Tally{"o", 1}));
  wait(puts.back());
  for (auto& put : puts) EXPECT_NO_THROW(put.get());
  Bytes expected;
  for (int i = 62; i <= 70; ++i) {
    Bytes frame = frameOf("k", {"n", i});
    expected.insert(expected.end(), frame.begin(), frame.end());
  }
  Bytes other = frameOf("other", {"o", 1});
  expected.insert(expected.end(), other.begin(), other.end());
  EXPECT_EQ(readFile(dataFile()), expected);
  EXPECT_EQ(box->getRecord<Tally>("k"), (Tally{"n", 70}));
}

TEST_F(BoxStoreTest, EachDeletionFrameCountsOnceTowardCompaction) {
  // Keys written and then deleted by another writer, keys deleted that were never written, and
  // the key in use. A deletion counts one superseded entry, whether or not its key was there:
  // more than 60 of them call for a compaction at the next put.
  struct Case {
    int writtenThenDeleted;
    int deletedUnwritten;
    bool compacts;
  };
  for (Case c : {Case{31, 0, false}, Case{60, 0, false}, Case{61, 0, true}, Case{0, 61, true}}) {
    SCOPED_TRACE(::testing::Message() << c.writtenThenDeleted << " + " << c.deletedUnwritten);
    Bytes file = frameOf("k", {"kept", 1});
    for (int i = 0; i < c.writtenThenDeleted; ++i) {
      append(file, frameOf("gone" + std::to_string(i), {"g", i}));
    }
    for (int i = 0; i < c.writtenThenDeleted + c.deletedUnwritten; ++i) {
      append(file, encodeFrame("gone" + std::to_string(i), nullptr, nullptr));
    }
    writeFile(dataFile(), file);
    reopenStore();
    auto box = open("tallies");
    EXPECT_EQ(box->length(), 1u);

    put(*box, "new", {"n", 2});  // a new key supersedes nothing
    Bytes expected = c.compacts ? frameOf("k", {"kept", 1}) : file;
    append(expected, frameOf("new", {"n", 2}));
    EXPECT_EQ(readFile(dataFile()), expected);
  }
}

TEST_F(BoxStoreTest, ALoneCompactionFileIsRestoredAndABesideOneIsDropped) {
  Bytes compacted = frameOf("k", {"compacted", 1});
  writeFile(compactionFile(), compacted);
  auto box = open("tallies");
  EXPECT_EQ(box->getRecord<Tally>("k"), (Tally{"compacted", 1}));
  EXPECT_EQ(readFile(dataFile()), compacted);
  EXPECT_FALSE(std::filesystem::exists(compactionFile()));
  EXPECT_EQ(log, std::vector<std::string>{"Restoring compacted file."});

  box.reset();
  Bytes data = frameOf("k", {"data", 2});
  writeFile(dataFile(), data);
  writeFile(compactionFile(), compacted);
  log.clear();
  reopenStore();
  box = open("tallies");
  EXPECT_EQ(box->getRecord<Tally>("k"), (Tally{"data", 2}));
  EXPECT_EQ(readFile(dataFile()), data);
  EXPECT_FALSE(std::filesystem::exists(compactionFile()));
  EXPECT_TRUE(log.empty());
}

TEST_F(BoxStoreTest, ASecondOpenOfALockedBoxFailsAndLeavesItsFilesAlone) {
  auto box = open("tallies");
  put(*box, "k", {"kept", 1});
  Bytes compacted = frameOf("k", {"someone else's", 9});
  writeFile(compactionFile(), compacted);

  BoxStore second(runner);
  second.init(folder);
  expectLockedOut(wait(second.openBox("tallies")));
  EXPECT_TRUE(std::filesystem::exists(compactionFile()));

  // The first store keeps working.
  put(*box, "k", {"still", 2});
  EXPECT_EQ(box->getRecord<Tally>("k"), (Tally{"still", 2}));
}

TEST_F(BoxStoreTest, ABoxRecordLockedByAnotherProcessDoesNotOpenUntilThatLockGoes) {
  auto other = std::make_unique<ForeignRecordLock>(folder / "tallies.lock");
  ASSERT_TRUE(other->taken());
  expectLockedOut(wait(store->openBox("tallies")));
  EXPECT_FALSE(std::filesystem::exists(dataFile()));

  other.reset();
  auto box = open("tallies");
  put(*box, "k", {"mine", 1});
  EXPECT_EQ(readFile(dataFile()), frameOf("k", {"mine", 1}));
}

TEST_F(BoxStoreTest, AnOpenBoxKeepsOtherProcessesRecordLocksOutUntilItCloses) {
  auto box = open("tallies");
  // A refused second store of this process closes its own handle on the lock file; the lock of
  // the first must outlive that.
  {
    BoxStore second(runner);
    second.init(folder);
    expectLockedOut(wait(second.openBox("tallies")));
  }
  EXPECT_FALSE(ForeignRecordLock(folder / "tallies.lock").taken());

  box.reset();
  store->close();
  EXPECT_TRUE(ForeignRecordLock(folder / "tallies.lock").taken());
}

TEST_F(BoxStoreTest, AFailedWriteFailsThePutAndBringsBackTheLastWrittenValue) {
  // A data file whose writes always fail (no space left).
  std::filesystem::create_symlink("/dev/full", dataFile());
  auto box = open("tallies");
  // Two puts queued back to back both fail: neither value may stay visible.
  auto first = box->put("k", Tally{"lost", 1});
  auto second = box->put("k", Tally{"lost too", 2});
  EXPECT_EQ(box->getRecord<Tally>("k"), (Tally{"lost too", 2}));
  wait(second);
  EXPECT_THROW(first.get(), std::system_error);
  EXPECT_THROW(second.get(), std::system_error);
  EXPECT_FALSE(box->containsKey("k"));
}

TEST_F(BoxStoreTest, AdaptersAndPutsRejectMisuse) {
  EXPECT_THROW(store->registerAdapter(std::make_shared<TallyAdapter>()), BoxError);
  struct Unregistered {};
  auto box = open("tallies");
  EXPECT_THROW(wait(box->put("k", Unregistered{})).get(), BoxError);
  EXPECT_THROW(wait(box->put(std::string(256, 'k'), 1)).get(), BoxError);
  EXPECT_FALSE(box->containsKey("k"));

  BoxStore uninitialised(runner);
  EXPECT_THROW(wait(uninitialised.openBox("x")).get(), BoxError);
}

}  // namespace
}  // namespace platform
