#include "module/src/persistence/hive_data_store.h"

#include "platform/box/box_store.h"
#include "platform/paths/application_paths.h"

namespace velk {

const providers::Provider<std::shared_ptr<HiveDataStore>> dataStoreProvider(
    [](providers::Ref&) -> std::shared_ptr<HiveDataStore> {
      throw providers::UnimplementedError();
    },
    {.name = "dataStoreProvider"});

ui::Task<void> HiveDataStore::init() {
  auto& store = platform::BoxStore::instance();
  // 1. The store's home is the documents folder the host gave.
  store.init(platform::applicationDocumentsDirectory());
  // 2. The keys record adapter.
  if (!store.isAdapterRegistered(ModuleKeysAdapter::kTypeId)) {
    store.registerAdapter(std::make_shared<ModuleKeysAdapter>());
  }
  // 3. The box, open before anything is shown.
  co_await store.openBox(kBoxName);
}

ui::Future<void> HiveDataStore::setModuleKeys(ModuleKeys keys) {
  try {
    return platform::BoxStore::instance().box(kBoxName)->put(platform::BoxKey(std::string(kKey)),
                                                             std::move(keys));
  } catch (...) {
    return ui::Future<void>::failed(std::current_exception());
  }
}

}  // namespace velk
