/*
 * Drives the module's root widget through a widget tester and plays the host's side of the channel
 * by encoding method calls onto kHostChannelName and decoding the reply envelopes. ShellTest pumps
 * MyApp under a ProviderScope whose moduleKeysManagerProvider returns the test's own
 * ModuleKeysManager, so keys() reads exactly the state the calls change. The tests then check
 * which screen shows, which widgets get rebuilt, the theme's values, error replies and the order
 * calls are applied in. Free-standing tests cover getEntryPoint and defaultApiBaseUrl without a
 * widget tree.
 */
#include "module/main.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "module/src/features/assessments/presentation/assessment_preview_screen/assessment_preview_screen.h"
#include "module/src/persistence/module_keys_manager.h"
#include "platform/channels/method_codec.h"
#include "platform/channels/platform_exception.h"
#include "ui/material/material_app.h"
#include "ui/material/theme.h"
#include "ui/testing/widget_tester.h"
#include "ui/widgets/text.h"

namespace velk {
namespace {

using platform::EncodableValue;
using platform::MethodCall;
using platform::StandardMethodCodec;
using ui::testing::WidgetTester;
namespace find = ui::testing::find;

// What the host got back for one call: a result, or an error code and message.
struct HostReply {
  // Holds the decoded value of a success envelope, which may itself be null; for an error envelope
  // it stays empty and the two strings are filled instead.
  std::optional<EncodableValue> result;
  std::string errorCode;
  std::string errorMessage;
};

// The module's root under a keys manager of the test's own (no key store behind it), with the
// host's side of the channel at hand.
class ShellTest : public ::testing::Test {
 protected:
  // The 390 by 844 size is what lets the pixel checks at (10, 10) and (380, 830) land on the page.
  ShellTest() : tester(WidgetTester::Options{.size = {390, 844}}) {}

  void pumpModule() {
    // Capturing the shared_ptr by value gives the override its own reference, so every read of the
    // provider yields this same manager.
    auto keys = manager;
    tester.pumpWidget(ui::make<providers::ProviderScope>({
        .overrides = {moduleKeysManagerProvider.overrideWith(
            [keys](providers::Ref&) { return keys; })},
        .child = MyApp::constant(),
    }));
  }

  // Sends one call as the host does and runs the module until it has answered.
  HostReply call(const std::string& method, EncodableValue arguments) {
    std::optional<std::vector<std::uint8_t>> bytes;
    // If the module never calls the reply callback, bytes stays empty, the expectation below fails
    // and an empty HostReply comes back.
    tester.engine().handlePlatformMessage(
        kHostChannelName,
        StandardMethodCodec::encodeMethodCall({.method = method, .arguments = arguments}),
        [&bytes](std::vector<std::uint8_t> reply) { bytes = std::move(reply); });
    // Idling runs the module until nothing is pending, so the asynchronous handling of the call
    // has finished before the reply is read.
    tester.idle();
    EXPECT_TRUE(bytes.has_value()) << "no answer to " << method;
    HostReply reply;
    if (!bytes) return reply;
    // decodeEnvelope returns the success value and throws PlatformException for an error envelope;
    // catching it turns the error into plain code and message fields.
    try {
      reply.result = StandardMethodCodec::decodeEnvelope(*bytes);
    } catch (const platform::PlatformException& e) {
      reply.errorCode = e.code();
      reply.errorMessage = e.message().value_or("");
    }
    return reply;
  }

  HostReply sendKeys(const std::string& json) {
    HostReply reply = call("getResult", EncodableValue(json));
    // The extra pump puts the rebuild caused by the new keys on screen before the test looks at
    // widgets.
    tester.pump();
    return reply;
  }

  const ModuleKeys& keys() const { return manager->state(); }

  // With no keys sent yet, apiKey starts empty, which the channel test below relies on.
  std::shared_ptr<ModuleKeysManager> manager =
      std::make_shared<ModuleKeysManager>(initialModuleKeys("http://127.0.0.1:9"), nullptr);
  WidgetTester tester;
};

TEST_F(ShellTest, FirstFrameShowsTheErrorScreenOnItsRed) {
  pumpModule();
  // No keys have been sent, so the error screen is what the first frame shows.
  ASSERT_TRUE(tester.any(find::text("apiKey, userId & assessmentId params are required")));
  EXPECT_TRUE(tester.any(find::byType<ErrorEmptyKeys>()));
  const ui::Surface* surface = tester.engine().surface();
  ASSERT_NE(surface, nullptr);
  // Away from the centred text, the whole page is the error colour.
  EXPECT_EQ(surface->pixel(10, 10), ui::Color(0xFFF05449));
  EXPECT_EQ(surface->pixel(380, 830), ui::Color(0xFFF05449));
}

TEST(EntryPointTest, ChoosesTheScreenByTheExactStartingPage) {
  struct Case {
    std::string startingPage;
    std::optional<std::int64_t> assessmentId;
    std::string screen;
  };
  // The page match is exact and case-sensitive: "Assessments" and "assessment " (trailing space)
  // fall back to DirectoryScreen, an id with an empty page still gives the directory, and
  // "assessment" only reaches the preview when an id is present.
  const Case cases[] = {
      {"velkModuleMenu", std::nullopt, "DirectoryScreen"},
      {"Assessments", std::nullopt, "DirectoryScreen"},
      {"", 3, "DirectoryScreen"},
      {"assessment ", 3, "DirectoryScreen"},
      {"assessment", std::nullopt, "ErrorEmptyKeys"},
      {"assessment", 7, "AssessmentPreviewScreen"},
      {"assessments", std::nullopt, "AssessmentsListScreen"},
      {"prescriptions", std::nullopt, "PrescriptionCategoriesScreen"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("startingPage \"" + c.startingPage + "\"");
    EXPECT_EQ(getEntryPoint(c.startingPage, c.assessmentId)->typeName(), c.screen);
  }
  // The constant screens are the same instance every time, so a rebuild keeps their state.
  EXPECT_EQ(getEntryPoint("velkModuleMenu", std::nullopt), getEntryPoint("other", 1));
  EXPECT_EQ(getEntryPoint("assessments", std::nullopt), getEntryPoint("assessments", 2));
  // Pointer comparison: the preview screen is built anew each time, so two calls with the same id
  // still differ.
  EXPECT_NE(getEntryPoint("assessment", 7), getEntryPoint("assessment", 7));
}

TEST_F(ShellTest, KeysWithCredentialsLeaveTheErrorScreenForTheEntryScreen) {
  pumpModule();
  EXPECT_TRUE(sendKeys(R"({"apiKey":"k","userId":"u","startingPage":"assessment"})").result);
  // "assessment" without an id is still the error screen.
  EXPECT_TRUE(tester.any(find::byType<ErrorEmptyKeys>()));
  // This call omits startingPage yet reaches the preview, so the "assessment" page from the
  // previous call is kept.
  sendKeys(R"({"apiKey":"k","userId":"u","assessmentId":7})");
  EXPECT_FALSE(tester.any(find::byType<ErrorEmptyKeys>()));
  EXPECT_EQ(tester.widget<AssessmentPreviewScreen>(find::byType<AssessmentPreviewScreen>())
                .assessmentId(),
            7);
  // A later call without "apiKey" empties it, which brings the error screen back.
  sendKeys(R"({"userId":"u"})");
  // A missing apiKey empties it, while the missing assessmentId keeps its earlier value of 7.
  EXPECT_EQ(keys().apiKey(), "");
  EXPECT_EQ(keys().assessmentId(), 7);
  EXPECT_TRUE(tester.any(find::byType<ErrorEmptyKeys>()));
}

TEST_F(ShellTest, OnlyTheWatchedKeysRebuildTheAppAndTheEntryScreen) {
  pumpModule();
  sendKeys(R"({"apiKey":"k","userId":"u","startingPage":"assessment","assessmentId":7})");
  // The preview screen is made anew on every build of InitModule, and the MaterialApp on every
  // build of MyApp: the same instances mean no rebuild.
  const auto previewFinder = find::byType<AssessmentPreviewScreen>();
  // The preview is looked up afresh each time, because a rebuild replaces the element's widget.
  auto preview = [&] { return &tester.element(previewFinder).widget(); };
  const ui::Widget* app = &tester.element(find::byType<ui::MaterialApp>()).widget();
  const ui::Widget* screen = preview();

  // apiBaseUrl changes in the keys, yet neither the app nor the preview is rebuilt, so it is not a
  // watched key.
  sendKeys(R"({"apiKey":"k","userId":"u","apiBaseUrl":"http://elsewhere.test"})");
  EXPECT_EQ(keys().apiBaseUrl(), "http://elsewhere.test");
  EXPECT_EQ(&tester.element(find::byType<ui::MaterialApp>()).widget(), app);
  EXPECT_EQ(preview(), screen);

  // The same values again replace the keys object but rebuild nothing either.
  sendKeys(R"({"apiKey":"k","userId":"u"})");
  EXPECT_EQ(&tester.element(find::byType<ui::MaterialApp>()).widget(), app);
  EXPECT_EQ(preview(), screen);

  // A new apiKey rebuilds the entry screen but not the app.
  sendKeys(R"({"apiKey":"k2","userId":"u"})");
  EXPECT_EQ(&tester.element(find::byType<ui::MaterialApp>()).widget(), app);
  // apiKey is watched by the entry screen, so a new value rebuilds the preview while the
  // MaterialApp stays the same instance.
  EXPECT_NE(preview(), screen);
}

TEST_F(ShellTest, ThemeFollowsTheAppBarFlagThePrimaryColourAndTheFont) {
  pumpModule();
  auto theme = [&] { return ui::Theme::of(tester.element(find::byType<ErrorEmptyKeys>())); };
  {
    const ui::ThemeData t = theme();
    // The defaults, with no keys sent: primary blue, an opaque app bar in primary with white icons
    // and titles, and grey Montserrat text.
    EXPECT_EQ(t.colorScheme.primary, ui::Color(0xFF3E66B9));
    EXPECT_EQ(t.appBarTheme.backgroundColor, ui::Color(0xFF3E66B9));
    EXPECT_EQ(t.appBarTheme.iconTheme->color, ui::Color(0xFFFFFFFF));
    EXPECT_EQ(t.appBarTheme.titleTextStyle->color, ui::Color(0xFFFFFFFF));
    EXPECT_EQ(t.appBarTheme.centerTitle, true);
    EXPECT_EQ(t.scaffoldBackgroundColor, ui::Color(0xFFFFFFFF));
    for (const ui::TextStyle* style :
         {&t.textTheme.displayLarge, &t.textTheme.headlineLarge, &t.textTheme.titleSmall,
          &t.textTheme.bodyMedium, &t.textTheme.bodySmall, &t.textTheme.labelSmall}) {
      EXPECT_EQ(style->color, ui::Color(0xFF4F4F4F));
      EXPECT_EQ(style->fontFamily, "Montserrat");
    }
  }
  // A transparent app bar gets background 0x00000000, its icons and title take the primary colour
  // instead of white, and fontFamily reaches every style while body text keeps its grey.
  sendKeys(R"({"apiKey":"","userId":"","isAppBarTransparent":true,"primaryColor":"#80112233",)"
           R"("fontFamily":"Roboto"})");
  {
    const ui::ThemeData t = theme();
    EXPECT_EQ(t.colorScheme.primary, ui::Color(0x80112233));
    EXPECT_EQ(t.appBarTheme.backgroundColor, ui::Color(0x00000000));
    EXPECT_EQ(t.appBarTheme.iconTheme->color, ui::Color(0x80112233));
    EXPECT_EQ(t.appBarTheme.titleTextStyle->color, ui::Color(0x80112233));
    EXPECT_EQ(t.appBarTheme.titleTextStyle->fontFamily, "Roboto");
    EXPECT_EQ(t.textTheme.bodyMedium.fontFamily, "Roboto");
    EXPECT_EQ(t.textTheme.bodyMedium.color, ui::Color(0xFF4F4F4F));
  }
  // "#FFF" has no alpha digits: a fully transparent primary colour.
  sendKeys(R"({"apiKey":"","userId":"","primaryColor":"#FFF"})");
  // The digits are read as one hex number, so FFF gives 0x00000FFF rather than being expanded to
  // six digits.
  EXPECT_EQ(theme().colorScheme.primary, ui::Color(0x00000FFF));
}

TEST_F(ShellTest, PrimaryColourThatIsNotHexShowsTheErrorWidgetUntilALaterChange) {
  pumpModule();
  // "blue" fails to parse while building, the tester records the exception, and the error widget
  // stands in the tree in place of ErrorEmptyKeys until the valid colour below restores it.
  sendKeys(R"({"apiKey":"","userId":"","primaryColor":"blue"})");
  EXPECT_TRUE(tester.takeExceptionMessage().has_value());
  EXPECT_FALSE(tester.any(find::byType<ErrorEmptyKeys>()));
  sendKeys(R"({"apiKey":"","userId":"","primaryColor":"#3E66B9"})");
  EXPECT_TRUE(tester.any(find::byType<ErrorEmptyKeys>()));
}

TEST_F(ShellTest, ChannelAnswersNullForOtherMethodsAndLeavesTheKeys) {
  pumpModule();
  // Only "getResult", matched exactly and case-sensitively, applies keys; any other name, the
  // empty one included, gets a null success and leaves apiKey empty.
  for (const char* method : {"GetResult", "getresult", "other", ""}) {
    SCOPED_TRACE(method);
    HostReply reply = call(method, EncodableValue(R"({"apiKey":"k","userId":"u"})"));
    ASSERT_TRUE(reply.result.has_value());
    EXPECT_TRUE(reply.result->isNull());
    EXPECT_EQ(keys().apiKey(), "");
  }
  HostReply ok = call("getResult", EncodableValue(R"({"apiKey":"k","userId":"u"})"));
  ASSERT_TRUE(ok.result.has_value());
  EXPECT_TRUE(ok.result->isNull());
  EXPECT_EQ(keys().apiKey(), "k");
}

TEST_F(ShellTest, BadArgumentsAreErrorRepliesThatChangeNoKey) {
  pumpModule();
  sendKeys(R"({"apiKey":"k","userId":"u","assessmentId":3,"fontFamily":"Roboto"})");
  const ModuleKeys before = keys();
  // A float id, a string flag, a non-string apiKey, JSON that is not an object, text that is not
  // JSON, and arguments that are not a string at all: each must be refused whole, leaving every
  // key as it was.
  const EncodableValue bad[] = {
      EncodableValue(R"({"apiKey":"new","userId":"new","assessmentId":5.0})"),
      EncodableValue(R"({"apiKey":"new","userId":"new","isAppBarTransparent":"true"})"),
      EncodableValue(R"({"apiKey":7})"),
      EncodableValue("[]"),
      EncodableValue("null"),
      EncodableValue("not json"),
      EncodableValue(platform::EncodableMap{{EncodableValue("apiKey"), EncodableValue("new")}}),
      EncodableValue(std::int32_t{1}),
      EncodableValue(),
  };
  for (const EncodableValue& argument : bad) {
    HostReply reply = call("getResult", argument);
    EXPECT_EQ(reply.errorCode, "error");
    EXPECT_FALSE(reply.errorMessage.empty());
    EXPECT_TRUE(keys() == before);
  }
  // A map argument names its kind in the message.
  HostReply map = call("getResult", EncodableValue(platform::EncodableMap{}));
  // Even an empty map is refused, with a message naming its type as not a String.
  EXPECT_NE(map.errorMessage.find("is not a subtype of type 'String'"), std::string::npos);
}

TEST_F(ShellTest, KeysNestedTooDeeplyAreAnErrorReplyAndTheModuleCarriesOn) {
  pumpModule();
  sendKeys(R"({"apiKey":"k","userId":"u"})");
  const ModuleKeys before = keys();
  // 150,000 levels (300 KB) overflowed the stack while the value was parsed, copied and freed.
  for (const std::string& text : {std::string(150'000, '[') + std::string(150'000, ']'),
                                  R"({"apiKey":"new","userId":)" + std::string(150'000, '[') +
                                      std::string(150'000, ']') + "}"}) {
    HostReply reply = call("getResult", EncodableValue(text));
    EXPECT_EQ(reply.errorCode, "error");
    EXPECT_EQ(reply.errorMessage.rfind("FormatException: JSON nests deeper than 512 levels", 0), 0u)
        << reply.errorMessage.substr(0, 200);
    EXPECT_TRUE(keys() == before);
  }
  EXPECT_TRUE(sendKeys(R"({"apiKey":"after","userId":"u"})").result);
  EXPECT_EQ(keys().apiKey(), "after");
}

TEST_F(ShellTest, CallsAreAppliedOneAtATimeInTheOrderSent) {
  pumpModule();
  std::vector<std::string> answered;
  for (const char* json : {R"({"apiKey":"first","userId":"u","fontFamily":"A"})",
                           R"({"apiKey":"second","userId":"u"})"}) {
    // Both messages are queued before the module runs, so their handling order comes from the
    // module alone.
    tester.engine().handlePlatformMessage(
        kHostChannelName,
        StandardMethodCodec::encodeMethodCall(
            {.method = "getResult", .arguments = EncodableValue(std::string(json))}),
        [&answered, json](std::vector<std::uint8_t>) { answered.push_back(json); });
  }
  tester.idle();
  ASSERT_EQ(answered.size(), 2u);
  EXPECT_NE(answered[0].find("first"), std::string::npos);
  // The second call has no fontFamily yet keeps "A", so it was applied after the first had
  // finished.
  EXPECT_EQ(keys().apiKey(), "second");
  // The second call kept what the first set.
  EXPECT_EQ(keys().fontFamily(), "A");
}

TEST(DefaultApiBaseUrlTest, EnvironmentSettingWinsOverTheStandInAddress) {
  ::unsetenv("VELK_API_BASE_URL");
  // An unset variable and an empty one both fall back to the default address; the variable is
  // unset again at the end so later tests see no setting.
  EXPECT_EQ(defaultApiBaseUrl(), "http://127.0.0.1:8787");
  ::setenv("VELK_API_BASE_URL", "http://10.0.0.2:9000", 1);
  EXPECT_EQ(defaultApiBaseUrl(), "http://10.0.0.2:9000");
  ::setenv("VELK_API_BASE_URL", "", 1);
  EXPECT_EQ(defaultApiBaseUrl(), "http://127.0.0.1:8787");
  ::unsetenv("VELK_API_BASE_URL");
}

}  // namespace
}  // namespace velk
