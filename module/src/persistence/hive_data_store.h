#pragma once

#include <memory>

#include "module/src/persistence/models/module_keys.h"
#include "providers/provider.h"
#include "ui/async/task.h"

namespace velk {

// Keeps the latest module keys in the box "moduleKeys" under the key "moduleKeys". Works on the
// process-wide box store; the module writes the record and never reads it back.
class HiveDataStore {
 public:
  static constexpr const char* kBoxName = "moduleKeys";
  static constexpr const char* kKey = "moduleKeys";

  // Makes the documents folder the store's home, registers the keys adapter and opens the box;
  // completes once the box is open and fails with the store's error otherwise.
  ui::Task<void> init();
  // Appends `keys` to the box; completes once the frame is written (and any compaction it
  // triggered is done).
  ui::Future<void> setModuleKeys(ModuleKeys keys);
};

// The key store; only an override (made at start-up) can serve it.
extern const providers::Provider<std::shared_ptr<HiveDataStore>> dataStoreProvider;

}  // namespace velk
