#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/box/box.h"
#include "platform/box/type_adapter.h"
#include "ui/async/future.h"

namespace ui {
class TaskRunner;
}

namespace platform {

// The embedded key-value box store: a home folder, the registered record adapters and the open
// boxes. Each box is a file "<name>.hive" (name in lower case) of appended frames, with
// "<name>.lock" held under an exclusive lock while it is open (one that another store, here or in
// another process, and another program's fcntl record lock on the file all exclude) and
// "<name>.hivec" while a compaction runs. Used on the UI thread; the runner must outlive the
// store.
class BoxStore {
 public:
  using Log = std::function<void(const std::string& line)>;

  explicit BoxStore(ui::TaskRunner& runner);
  // Finishes the queued writes of every box and closes them.
  ~BoxStore();
  BoxStore(const BoxStore&) = delete;
  BoxStore& operator=(const BoxStore&) = delete;

  // The one process-wide store, on the runner current when it is first asked for. Its runner
  // must outlive it: releaseInstance() before that runner goes.
  static BoxStore& instance();
  // Closes the process-wide store after its queued writes (releasing the box locks) and lets it
  // go; the next instance() makes a new one, on the runner current then.
  static void releaseInstance();

  // Makes `folder` the home of the box files.
  void init(std::filesystem::path folder);
  // Receives the store's log lines ("Restoring compacted file.", "Recovering corrupted box.");
  // by default they go to standard error.
  void setLog(Log log);

  // Registers a record adapter under its type id (0 to 223); a second adapter for one id
  // throws BoxError.
  void registerAdapter(std::shared_ptr<const TypeAdapterBase> adapter) {
    adapters_->add(std::move(adapter));
  }
  bool isAdapterRegistered(int typeId) const { return adapters_->byTypeId(typeId) != nullptr; }

  // Opens the box `name` (used in lower case): reads its whole file, keeps the last value of
  // each key, cuts a damaged tail off the file and fails on a frame it cannot read. Opening a
  // box that is open (or opening) gives that same box.
  ui::Future<std::shared_ptr<Box>> openBox(const std::string& name);
  // The open box `name`; throws BoxError when it is not open.
  std::shared_ptr<Box> box(const std::string& name) const;
  bool isBoxOpen(const std::string& name) const;
  // Closes every box after its queued writes.
  void close();

 private:
  struct State;
  ui::TaskRunner& runner_;
  std::optional<std::filesystem::path> home_;
  std::shared_ptr<AdapterRegistry> adapters_;
  std::shared_ptr<State> state_;
};

}  // namespace platform
