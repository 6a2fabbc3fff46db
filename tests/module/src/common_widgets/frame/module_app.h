#pragma once

#include <memory>
#include <string>

#include "module/main.h"
#include "module/src/persistence/module_keys_manager.h"
#include "providers/widgets/consumer.h"
#include "ui/material/material_app.h"
#include "ui/material/scaffold.h"

namespace velk::testing {

// The module's root (MyApp, its theme and navigator) under keys of the test's own, with no key
// store behind them.
inline ui::WidgetPtr moduleApp(ModuleKeysChanges keys) {
  auto manager =
      std::make_shared<ModuleKeysManager>(initialModuleKeys("http://127.0.0.1:9"), nullptr);
  manager->updateModuleKeys(keys);
  return ui::make<providers::ProviderScope>({
      .overrides = {moduleKeysManagerProvider.overrideWith(
          [manager](providers::Ref&) { return manager; })},
      .child = MyApp::constant(),
  });
}

}  // namespace velk::testing
