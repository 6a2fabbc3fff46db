#include "module/main.h"

#include <cassert>
#include <cstdlib>
#include <memory>
#include <utility>

#include "module/embedding/system_chrome.h"
#include "module/src/common_widgets/video_player/video_player_service.h"
#include "module/src/constants/styles.h"
#include "module/src/features/assessments/presentation/assessment_preview_screen/assessment_preview_screen.h"
#include "module/src/features/assessments/presentation/assessments_list/assessments_list_screen.h"
#include "module/src/features/directory/presentation/directory_screen.h"
#include "module/src/features/prescriptions/presentation/prescription_categories/prescription_categories_screen.h"
#include "module/src/persistence/hive_data_store.h"
#include "module/src/persistence/module_keys_manager.h"
#include "module/src/utils/exception.h"
#include "module/src/utils/hex_color.h"
#include "module/src/utils/json_decode.h"
#include "platform/channels/engine_messenger.h"
#include "platform/channels/method_channel.h"
#include "platform/channels/platform_exception.h"
#include "platform/paths/application_paths.h"
#include "platform/widgets/media_scope.h"
#include "ui/embedder/engine.h"
#include "ui/material/buttons.h"
#include "ui/material/material_app.h"
#include "ui/material/scaffold.h"
#include "ui/material/theme.h"
#include "ui/widgets/basic.h"
#include "ui/widgets/container.h"
#include "ui/widgets/text.h"

namespace velk {

namespace {

// The module's theme from three of its keys.
ui::ThemeData moduleTheme(const ui::ThemeData& fallback, bool isAppBarTransparent,
                          const std::string& primaryColor, const std::string& fontFamily) {
  // 2. The primary colour (a text that is not hexadecimal throws here, inside the build).
  const ui::Color primary = HexColor::fromHex(primaryColor);
  ui::ThemeData theme;
  // 3. Every named text style in the text grey and the keys' font.
  theme.textTheme = fallback.textTheme.apply(
      {.fontFamily = fontFamily, .bodyColor = kTextGreyColor, .displayColor = kTextGreyColor});
  // 4. The light scheme around the primary colour.
  ui::ColorScheme scheme = ui::ColorScheme::light();
  scheme.primary = primary;
  theme.colorScheme = scheme;
  theme.primaryColor = primary;
  // 5. White pages.
  theme.scaffoldBackgroundColor = kWhiteColor;
  // 6. App bars: transparent with primary ink, or primary with white ink.
  const ui::Color barColour = isAppBarTransparent ? ui::Color(0x00000000) : primary;
  const ui::Color inkColour = isAppBarTransparent ? primary : kWhiteColor;
  ui::TextStyle titleChanges;
  titleChanges.color = inkColour;
  titleChanges.fontFamily = fontFamily;
  theme.appBarTheme = ui::AppBarTheme{
      .backgroundColor = barColour,
      .iconTheme = ui::IconThemeData{.color = inkColour},
      .centerTitle = true,
      .titleTextStyle = fallback.textTheme.titleSmall.copyWith(titleChanges),
  };
  // 7. Elevated and text buttons: 200 by 50, fully rounded, semi-bold 16-point labels.
  const auto shape =
      std::make_shared<const ui::RoundedRectangleBorder>(ui::BorderSide::none(), kBorderRadius);
  ui::TextStyle label;
  label.fontSize = 16;
  label.fontWeight = ui::FontWeight::w600;
  label.fontFamily = fontFamily;
  const ui::ButtonStyle filled = ui::ElevatedButton::styleFrom(
      {.textStyle = label, .fixedSize = ui::Size{200, 50}, .shape = shape});
  theme.elevatedButtonTheme = ui::ElevatedButtonThemeData{.style = filled};
  theme.textButtonTheme = ui::TextButtonThemeData{.style = filled};
  // 8. Outlined buttons: the same size and shape with a primary border line.
  theme.outlinedButtonTheme = ui::OutlinedButtonThemeData{
      .style = ui::ElevatedButton::styleFrom(
          {.fixedSize = ui::Size{200, 50},
           .side = ui::BorderSide{.color = primary, .width = 1, .style = ui::BorderStyle::solid},
           .shape = shape})};
  return theme;
}

// The kind of a channel value as the host's argument check names it.
std::string kindOf(const platform::EncodableValue& value) {
  if (value.isNull()) return "Null";
  if (value.is<bool>()) return "bool";
  if (value.is<std::int32_t>() || value.is<std::int64_t>()) return "int";
  if (value.is<double>()) return "double";
  if (value.is<std::string>()) return "String";
  if (value.is<platform::EncodableList>()) return "List<Object?>";
  if (value.is<platform::EncodableMap>()) return "_Map<Object?, Object?>";
  return "TypedData";
}

class InitModuleState : public providers::ConsumerState<InitModule> {
 public:
  void initState() override;
  ui::WidgetPtr build(ui::BuildContext& context) override;

 private:
  // Applies one call of the host: "getResult" with the JSON text of new module keys. The keys
  // manager is read through the state's provider reference; once the state is gone (a failed
  // build of MyApp took the whole app away) the manager it last read stands in, so that a later
  // call can still bring the app back.
  static ui::Task<platform::EncodableValue> receiveFromHost(
      std::weak_ptr<InitModuleState> self, std::shared_ptr<ModuleKeysManager> lastRead,
      platform::MethodCall call);

  std::unique_ptr<platform::EngineMessenger> messenger_;
  std::unique_ptr<platform::MethodChannel> channel_;
};

void InitModuleState::initState() {
  ConsumerState::initState();
  ui::Engine* engine = ui::Engine::current();
  assert(engine && "the module runs inside an engine");
  messenger_ = std::make_unique<platform::EngineMessenger>(*engine);
  channel_ = std::make_unique<platform::MethodChannel>(kHostChannelName, *messenger_);
  // Never removed: it stays for the module's whole life (a later state installs its own).
  std::weak_ptr<InitModuleState> self =
      std::static_pointer_cast<InitModuleState>(shared_from_this());
  std::shared_ptr<ModuleKeysManager> manager = ref().read(moduleKeysManagerProvider.notifier());
  channel_->setMethodCallHandler(
      [self, manager](platform::MethodCall call) -> ui::Future<platform::EncodableValue> {
        return receiveFromHost(self, manager, std::move(call));
      });
}

ui::Task<platform::EncodableValue> InitModuleState::receiveFromHost(
    std::weak_ptr<InitModuleState> self, std::shared_ptr<ModuleKeysManager> lastRead,
    platform::MethodCall call) {
  // 1. Only "getResult" does anything.
  if (call.method != "getResult") co_return platform::EncodableValue();
  try {
    // 2. The argument must be text.
    const std::string* text = call.arguments.getIf<std::string>();
    if (text == nullptr) {
      throw TypeError("type '" + kindOf(call.arguments) +
                      "' is not a subtype of type 'String' in type cast");
    }
    // 3. JSON text.
    Json decoded = jsonDecode(*text);
    // 4. One wait: the rest runs as a follow-up task. The value is moved through, never copied.
    ui::Future<Json> ready = ui::Future<Json>::ready(std::move(decoded));
    Json json = co_await std::move(ready);
    // 5. The keys manager, read, not watched.
    std::shared_ptr<ModuleKeysManager> manager = lastRead;
    if (auto state = self.lock(); state && state->mounted()) {
      manager = state->ref().read(moduleKeysManagerProvider.notifier());
    }
    // 6. Every key checked before anything changes.
    ModuleKeysChanges changes = moduleKeysChangesFromJson(json);
    // 7. The new keys.
    manager->updateModuleKeys(changes);
  } catch (const platform::PlatformException&) {
    // A platform failure ends the call as a success.
  }
  // 8.
  co_return platform::EncodableValue();
}

ui::WidgetPtr InitModuleState::build(ui::BuildContext&) {
  providers::WidgetRef& r = ref();
  // 1. Four selected keys; the other four never rebuild this screen.
  const std::string apiKey =
      r.watch(moduleKeysManagerProvider.select([](const ModuleKeys& k) { return k.apiKey(); }));
  const std::string userId =
      r.watch(moduleKeysManagerProvider.select([](const ModuleKeys& k) { return k.userId(); }));
  const std::optional<std::int64_t> assessmentId = r.watch(
      moduleKeysManagerProvider.select([](const ModuleKeys& k) { return k.assessmentId(); }));
  const std::string startingPage = r.watch(
      moduleKeysManagerProvider.select([](const ModuleKeys& k) { return k.startingPage(); }));
  // 2. No credentials yet.
  if (apiKey.empty() || userId.empty()) return ErrorEmptyKeys::constant();
  // 3.
  return getEntryPoint(startingPage, assessmentId);
}

}  // namespace

std::string defaultApiBaseUrl() {
  const char* configured = std::getenv("VELK_API_BASE_URL");
  if (configured != nullptr && configured[0] != '\0') return configured;
  return "http://127.0.0.1:8787";
}

ui::Task<void> main() {
  // 1. The UI binding: the engine the host made on this thread.
  ui::Engine* engine = ui::Engine::current();
  if (engine == nullptr) throw Exception("the module needs an engine on its thread");
  // 2. A transparent status bar; every other setting stays the host's.
  setSystemUIOverlayStyle(*engine, {.statusBarColor = ui::Color(0x00000000)});
  // 3. The key store, open before anything is shown (its failure ends start-up here).
  auto dataStore = std::make_shared<HiveDataStore>();
  ui::Task<void> opening = dataStore->init();
  co_await opening;
  // 4. The three overrides, in this order.
  std::vector<providers::Override> overrides;
  overrides.push_back(dataStoreProvider.overrideWithValue(dataStore));
  // The video service over the default file cache (the one network pictures use too).
  std::shared_ptr<platform::MediaServices> media = platform::MediaServices::fallback();
  std::shared_ptr<platform::FileCacheManager> fileCache =
      media ? media->fileCachePtr()
            : std::make_shared<platform::FileCacheManager>(platform::FileCacheOptions{
                  .directory = platform::FileCacheManager::defaultDirectory(
                      platform::applicationCacheDirectory())});
  std::shared_ptr<VideoPlayerService> videoService =
      std::make_shared<CachedVideoPlayerService>(fileCache);
  overrides.push_back(videoPlayerRepositoryProvider.overrideWithValue(videoService));
  auto manager =
      std::make_shared<ModuleKeysManager>(initialModuleKeys(defaultApiBaseUrl()), dataStore);
  overrides.push_back(
      moduleKeysManagerProvider.overrideWith([manager](providers::Ref&) { return manager; }));
  // 5. The module's one provider scope around the constant root widget.
  engine->runApp(ui::make<providers::ProviderScope>(
      {.overrides = std::move(overrides), .child = MyApp::constant()}));
}

const ui::WidgetPtr& MyApp::constant() {
  static const ui::WidgetPtr instance = std::make_shared<const MyApp>();
  return instance;
}

ui::WidgetPtr MyApp::build(ui::BuildContext& context, providers::WidgetRef& ref) const {
  // 1. Three selected keys; the other five never rebuild the app.
  const bool isAppBarTransparent = ref.watch(moduleKeysManagerProvider.select(
      [](const ModuleKeys& k) { return k.isAppBarTransparent(); }));
  const std::string primaryColor = ref.watch(
      moduleKeysManagerProvider.select([](const ModuleKeys& k) { return k.primaryColor(); }));
  const std::string fontFamily = ref.watch(
      moduleKeysManagerProvider.select([](const ModuleKeys& k) { return k.fontFamily(); }));
  // 2.-9. The theme, from the text theme the framework gives above every theme.
  ui::ThemeData theme =
      moduleTheme(ui::Theme::of(context), isAppBarTransparent, primaryColor, fontFamily);
  return ui::make<ui::MaterialApp>({
      .title = "VELK SDK Module",
      .theme = std::move(theme),
      .home = InitModule::constant(),
  });
}

const ui::WidgetPtr& InitModule::constant() {
  static const ui::WidgetPtr instance = std::make_shared<const InitModule>();
  return instance;
}

std::unique_ptr<ui::StateBase> InitModule::createState() const {
  return std::make_unique<InitModuleState>();
}

const ui::WidgetPtr& ErrorEmptyKeys::constant() {
  static const ui::WidgetPtr instance = std::make_shared<const ErrorEmptyKeys>();
  return instance;
}

ui::WidgetPtr ErrorEmptyKeys::build(ui::BuildContext&) const {
  return ui::make<ui::Scaffold>({
      .body = ui::make<ui::Container>({
          .color = kErrorScreenColor,
          .child = ui::make<ui::Center>(
              {.child = ui::Text::plain("apiKey, userId & assessmentId params are required")}),
      }),
  });
}

ui::WidgetPtr getEntryPoint(const std::string& startingPage,
                            std::optional<std::int64_t> assessmentId) {
  // 1.-2. One assessment, which needs its id.
  if (startingPage == "assessment" && !assessmentId) return ErrorEmptyKeys::constant();
  if (startingPage == "assessment") {
    // Made anew on every build, with the current id.
    return ui::make<AssessmentPreviewScreen>({.assessmentId = *assessmentId});
  }
  // 3.
  if (startingPage == "assessments") return AssessmentsListScreen::constant();
  // 4.
  if (startingPage == "prescriptions") return PrescriptionCategoriesScreen::constant();
  // 5. The module's own menu.
  return DirectoryScreen::constant();
}

}  // namespace velk
