#pragma once

#include <memory>
#include <string>

#include "module/src/persistence/hive_data_store.h"
#include "module/src/persistence/models/module_keys.h"
#include "providers/provider.h"

namespace velk {

// The keys every start begins with: no credentials yet, the default look and the menu, and the
// REST service at `apiBaseUrl`.
ModuleKeys initialModuleKeys(std::string apiBaseUrl);

// Holds the current module keys. Every update replaces the whole record (so every listener is
// told, even when nothing changed) and stores it without waiting for the write.
class ModuleKeysManager : public providers::StateNotifier<ModuleKeys> {
 public:
  ModuleKeysManager(ModuleKeys initial, std::shared_ptr<HiveDataStore> dataStore);

  // Replaces the state by the current keys' copyWith(changes), then starts storing it.
  void updateModuleKeys(const ModuleKeysChanges& changes);

  const std::shared_ptr<HiveDataStore>& dataStore() const { return dataStore_; }

 private:
  std::shared_ptr<HiveDataStore> dataStore_;
};

// The module keys; only an override (made at start-up) can serve it.
extern const providers::StateNotifierProvider<ModuleKeysManager, ModuleKeys>
    moduleKeysManagerProvider;

}  // namespace velk
