/*
 * Supplies the module keys through a provider that works only when overridden, the default record
 * each start begins with, and the manager that replaces and stores it.
 */
#include "module/src/persistence/module_keys_manager.h"

namespace velk {

const providers::StateNotifierProvider<ModuleKeysManager, ModuleKeys> moduleKeysManagerProvider(
    [](providers::Ref&) -> std::shared_ptr<ModuleKeysManager> {
      // Reading the provider without an override throws UnimplementedError.
      throw providers::UnimplementedError();
    },
    {.name = "moduleKeysManagerProvider"});

ModuleKeys initialModuleKeys(std::string apiBaseUrl) {
  return ModuleKeys({
      .apiKey = "",
      .userId = "",
      .assessmentId = std::nullopt,
      .isAppBarTransparent = false,
      .fontFamily = "Montserrat",
      .primaryColor = "#3E66B9",
      .startingPage = "velkModuleMenu",
      .apiBaseUrl = std::move(apiBaseUrl),
  });
}

ModuleKeysManager::ModuleKeysManager(ModuleKeys initial, std::shared_ptr<HiveDataStore> dataStore)
    : StateNotifier(std::move(initial)), dataStore_(std::move(dataStore)) {}

void ModuleKeysManager::updateModuleKeys(const ModuleKeysChanges& changes) {
  // The state is replaced first, so listeners see the new keys and the store is handed that same
  // record.
  setState(state().copyWith(changes));
  // Not awaited: a failed write reaches nobody, and the keys keep the new record.
  if (dataStore_) dataStore_->setModuleKeys(state());
}

}  // namespace velk
