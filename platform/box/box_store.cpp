/*
 * Keeps a map of open boxes by lower-cased name and opens each box asynchronously in three steps.
 * First a worker job locks and reads the data file. Then the runner's thread scans the frames and
 * decodes the values into the box. Finally a second worker job cuts off a damaged tail and indexes
 * the frames, after which the box is marked open and registered. Concurrent opens of one name
 * share a single pending future, and closing the store drains each box's queued writes before its
 * files close.
 */
#include "platform/box/box_store.h"

#include <algorithm>
#include <cassert>
#include <cctype>
#include <iostream>
#include <utility>

#include "platform/box/binary_reader.h"
#include "platform/box/box_file.h"
#include "platform/box/box_frame.h"
#include "ui/async/task_runner.h"

namespace platform {

// Held through a shared_ptr so the open callbacks can keep only a weak_ptr. Once the store is
// gone, they fail the open with "closed" instead of touching freed state.
struct BoxStore::State {
  std::map<std::string, std::shared_ptr<Box>> boxes;
  std::map<std::string, ui::Future<std::shared_ptr<Box>>> opening;
  Log log;
};

namespace {

// Lower-cases byte by byte with std::tolower, so "Notes" and "NOTES" name the same box and the
// same files.
std::string lowerCase(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

}  // namespace

BoxStore::BoxStore(ui::TaskRunner& runner)
    : runner_(runner),
      adapters_(std::make_shared<AdapterRegistry>()),
      state_(std::make_shared<State>()) {
  state_->log = [](const std::string& line) { std::cerr << line << '\n'; };
}

BoxStore::~BoxStore() { close(); }

namespace {
std::unique_ptr<BoxStore>& theInstance() {
  static std::unique_ptr<BoxStore> store;
  return store;
}
}  // namespace

// Created on first use and bound to the task runner of the thread that first calls it.
BoxStore& BoxStore::instance() {
  assert(ui::TaskRunner::current() && "the box store needs a task runner on this thread");
  auto& store = theInstance();
  if (!store) store = std::make_unique<BoxStore>(*ui::TaskRunner::current());
  return *store;
}

void BoxStore::releaseInstance() { theInstance().reset(); }

void BoxStore::init(std::filesystem::path folder) { home_ = std::move(folder); }

void BoxStore::setLog(Log log) { state_->log = std::move(log); }

bool BoxStore::isBoxOpen(const std::string& name) const {
  return state_->boxes.contains(lowerCase(name));
}

std::shared_ptr<Box> BoxStore::box(const std::string& name) const {
  auto it = state_->boxes.find(lowerCase(name));
  if (it == state_->boxes.end()) {
    throw BoxError("Box not found. Did you forget to call openBox()?");
  }
  return it->second;
}

void BoxStore::close() {
  // A moved-from map is only valid, not necessarily empty, so clear() makes the emptiness certain.
  auto boxes = std::move(state_->boxes);
  state_->boxes.clear();
  for (auto& [name, box] : boxes) {
    box->open_ = false;
    // Destroying the BoxFile joins its worker after every queued job has run. Any Box still held
    // elsewhere stays closed, so its puts fail.
    box->file_.reset();  // finishes the queued writes, then closes the files
  }
}

ui::Future<std::shared_ptr<Box>> BoxStore::openBox(const std::string& name) {
  using BoxFuture = ui::Future<std::shared_ptr<Box>>;
  std::string lower = lowerCase(name);
  if (auto it = state_->boxes.find(lower); it != state_->boxes.end()) {
    ui::Promise<std::shared_ptr<Box>> promise(runner_);
    // An already open box comes back in a future that is already complete.
    promise.setValue(it->second);
    return promise.future();
  }
  // A second open of a name that is still opening gets the same future, so one BoxFile and one
  // lock exist per name.
  if (auto it = state_->opening.find(lower); it != state_->opening.end()) return it->second;

  ui::Promise<std::shared_ptr<Box>> promise(runner_);
  if (!home_) {
    promise.setError(std::make_exception_ptr(
        BoxError("You need to initialize the box store by providing a path to store the box.")));
    return promise.future();
  }
  auto file = std::make_unique<BoxFile>(runner_, *home_, lower);
  BoxFile* files = file.get();
  std::shared_ptr<Box> box(new Box(lower, runner_, adapters_, std::move(file)));
  BoxFuture future = promise.future();
  state_->opening[lower] = future;

  std::weak_ptr<State> weak = state_;
  // Dropping the pending entry on failure lets a later openBox try again.
  auto fail = [weak, promise, lower](std::exception_ptr error) {
    if (auto state = weak.lock()) state->opening.erase(lower);
    promise.setError(error);
  };

  // 1. On the worker: lock, choose and read the data file.
  auto opened = std::make_shared<BoxFile::Opened>();
  files->run([files, opened] { *opened = files->open(); },
             [=](std::exception_ptr error) {
               auto state = weak.lock();
               if (error || !state)
                 return fail(error ? error : std::make_exception_ptr(BoxError("closed")));
               if (opened->restoredFromCompaction) state->log("Restoring compacted file.");

               // 2. Here: find the intact frames and read their values; an unreadable one fails the
               // open.
               FrameScan scan;
               try {
                 scan = scanFrames(opened->bytes);
                 for (const FrameLocation& frame : scan.frames) {
                   // A deletion frame removes the key. Frames are replayed in file order, so the
                   // last frame for a key decides its state.
                   if (frame.valueLength == 0) {
                     box->values_.erase(frame.key);
                     continue;
                   }
                   BinaryReader reader(
                       std::span(opened->bytes).subspan(frame.valueOffset, frame.valueLength),
                       box->adapters_.get());
                   auto value = std::make_shared<const BoxValue>(reader.read());
                   // A value read from the file is both shown and committed, so a failed later put
                   // falls back to it.
                   box->values_[frame.key] = Box::Entry{value, value, 0};
                 }
               } catch (...) {
                 return fail(std::current_exception());
               }
               opened->bytes.clear();
               opened->bytes.shrink_to_fit();
               if (scan.damagedAt) state->log("Recovering corrupted box.");

               // 3. On the worker again: cut off a damaged tail and note where the frames are.
               auto frames = std::make_shared<FrameScan>(std::move(scan));
               files->run(
                   [files, frames] { files->finishOpen(frames->damagedAt, frames->frames); },
                   [=](std::exception_ptr error) {
                     auto state = weak.lock();
                     if (error || !state) {
                       return fail(error ? error : std::make_exception_ptr(BoxError("closed")));
                     }
                     // Only set after finishOpen has truncated any damage, so no append can land
                     // behind a damaged tail.
                     box->open_ = true;
                     state->opening.erase(lower);
                     state->boxes[lower] = box;
                     promise.setValue(box);
                   });
             });
  return future;
}

}  // namespace platform
