#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "providers/widgets/consumer.h"
#include "ui/async/task.h"
#include "ui/widgets/framework.h"

namespace velk {

// The name of the method channel on which the host sends the module keys.
inline constexpr const char* kHostChannelName = "com.velk.test_velk_module/result";

// The REST service's base URL the module starts with: VELK_API_BASE_URL when set and not empty,
// else the stand-in service's usual address.
std::string defaultApiBaseUrl();

// The module's entry point, run on the UI thread of the engine made on this thread: makes the
// status bar transparent, opens the key store and, once it is open, runs MyApp inside the
// module's provider scope. Fails with the store's failure (and then shows nothing).
ui::Task<void> main();

// The root widget: the MaterialApp themed from the module keys' app-bar flag, primary colour and
// font family (and rebuilt only when one of those three changes).
class MyApp : public providers::ConsumerWidget {
 public:
  MyApp() = default;
  static const ui::WidgetPtr& constant();
  ui::WidgetPtr build(ui::BuildContext& context, providers::WidgetRef& ref) const override;
  std::string typeName() const override { return "MyApp"; }
};

// The app's home: installs the host channel's handler and shows ErrorEmptyKeys until the keys
// hold an apiKey and a userId, then the screen getEntryPoint chooses.
class InitModule : public providers::ConsumerStatefulWidget {
 public:
  InitModule() = default;
  static const ui::WidgetPtr& constant();
  std::unique_ptr<ui::StateBase> createState() const override;
  std::string typeName() const override { return "InitModule"; }
};

// What the module shows while it lacks the keys it needs.
class ErrorEmptyKeys : public ui::StatelessWidget {
 public:
  ErrorEmptyKeys() = default;
  static const ui::WidgetPtr& constant();
  ui::WidgetPtr build(ui::BuildContext& context) const override;
  std::string typeName() const override { return "ErrorEmptyKeys"; }
};

// The first screen for the keys' startingPage (compared exactly) and assessmentId.
ui::WidgetPtr getEntryPoint(const std::string& startingPage,
                            std::optional<std::int64_t> assessmentId);

}  // namespace velk
