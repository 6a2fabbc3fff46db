/*
 * Tests MethodChannel over an InMemoryBinaryMessenger driven by a fake-clock runner. The host side
 * sends encoded calls with deliverFromHost and collects the reply bytes, while the channel side
 * sets a handler or calls the host with invokeMethod. Calls that arrive before a handler exists
 * wait in a per-channel buffer; by default it keeps one message and answers an overflowed one with
 * an empty reply and a log line. Replies are compared with StandardMethodCodec's success and error
 * envelopes, and an events list records when handlers start and end to show their order.
 */
#include "platform/channels/method_channel.h"

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/channels/in_memory_binary_messenger.h"
#include "platform/channels/platform_exception.h"
#include "ui/async/task.h"

namespace platform {
namespace {

using Bytes = std::vector<std::uint8_t>;
// Used for both the fixture channel and the host calls, and it also appears in the overflow log
// text.
constexpr const char* kChannel = "com.example/test";

struct MethodChannelTest : ::testing::Test {
  ui::FakeClock clock;
  ui::TaskRunner runner{clock};
  std::vector<std::string> log;
  // Collects the messenger's log lines, so tests can check for a discarded-message warning or its
  // absence.
  InMemoryBinaryMessenger messenger{runner,
                                    [this](const std::string& line) { log.push_back(line); }};
  MethodChannel channel{kChannel, messenger};
  std::vector<std::string> events;

  // Sends a call from the host; the reply lands in the returned slot once the runner has run.
  std::shared_ptr<std::optional<Bytes>> call(const std::string& method, EncodableValue args = {}) {
    // Shared so the reply callback can fill it after call returns; it stays empty until the runner
    // has run the handler.
    auto reply = std::make_shared<std::optional<Bytes>>();
    messenger.deliverFromHost(kChannel, StandardMethodCodec::encodeMethodCall({method, args}),
                              [reply](Bytes bytes) { *reply = std::move(bytes); });
    return reply;
  }
};

// The co_await on a ready future puts a suspension point between the two events, so a call
// starting before the previous one finished would show up between its "start" and "end". The
// method name picks the outcome: "fail", "platform" and "missing" each throw their own exception,
// and any other name echoes its arguments.
ui::Task<EncodableValue> echoAfterAwait(MethodCall call, std::vector<std::string>* events) {
  events->push_back("start " + call.method);
  co_await ui::Future<void>::ready();
  events->push_back("end " + call.method);
  if (call.method == "fail") throw std::runtime_error("it broke");
  if (call.method == "platform") throw PlatformException("E1", "msg", EncodableValue(3));
  if (call.method == "missing") throw MissingPluginException();
  co_return call.arguments;
}

TEST_F(MethodChannelTest, RepliesFollowTheHandlersOutcome) {
  channel.setMethodCallHandler(
      [this](MethodCall call) { return echoAfterAwait(std::move(call), &events); });
  auto value = call("echo", "x");
  auto failure = call("fail");
  auto platformError = call("platform");
  auto missing = call("missing");
  runner.runUntilIdle();

  EXPECT_EQ(*value, StandardMethodCodec::encodeSuccessEnvelope("x"));
  // A plain exception becomes an error envelope with code "error" and its what() text as the
  // message.
  EXPECT_EQ(*failure, StandardMethodCodec::encodeErrorEnvelope("error", "it broke"));
  EXPECT_EQ(*platformError, StandardMethodCodec::encodeErrorEnvelope("E1", "msg", 3));
  ASSERT_TRUE(missing->has_value());
  // MissingPluginException gives an empty reply instead of an error envelope.
  EXPECT_TRUE((*missing)->empty());
  // Each call's handler finishes before the next call starts.
  EXPECT_EQ(events, (std::vector<std::string>{"start echo", "end echo", "start fail", "end fail",
                                              "start platform", "end platform", "start missing",
                                              "end missing"}));
}

TEST_F(MethodChannelTest, AHandlerThatThrowsAtOnceGetsTheErrorReply) {
  channel.setMethodCallHandler(
      [](MethodCall) -> ui::Future<EncodableValue> { throw std::logic_error("sync failure"); });
  auto reply = call("m");
  runner.runUntilIdle();
  EXPECT_EQ(*reply, StandardMethodCodec::encodeErrorEnvelope("error", "sync failure"));
}

TEST_F(MethodChannelTest, CorruptCallBytesGetAnErrorReply) {
  channel.setMethodCallHandler([](MethodCall) { return ui::Future<EncodableValue>::ready(); });
  std::optional<Bytes> reply;
  // These bytes do not decode as a method call, so the handler is never reached and the reply
  // carries the FormatException text.
  messenger.deliverFromHost(kChannel, {0x07, 0x09, 'a'}, [&](Bytes bytes) { reply = bytes; });
  runner.runUntilIdle();
  EXPECT_EQ(reply, StandardMethodCodec::encodeErrorEnvelope(
                       "error", std::string("FormatException: Invalid method call")));
}

TEST_F(MethodChannelTest, ACallBeforeTheHandlerWaitsInTheBuffer) {
  auto reply = call("early", 1);
  runner.runUntilIdle();
  // With no handler set, the call is held and no reply is sent yet.
  EXPECT_FALSE(reply->has_value());
  EXPECT_EQ(messenger.bufferedMessageCount(kChannel), 1u);

  channel.setMethodCallHandler([this](MethodCall call) {
    events.push_back(call.method);
    return ui::Future<EncodableValue>::ready(call.arguments);
  });
  // Setting the handler delivers the buffered call on the next run; the empty log shows nothing
  // was discarded.
  runner.runUntilIdle();
  EXPECT_EQ(events, std::vector<std::string>{"early"});
  EXPECT_EQ(*reply, StandardMethodCodec::encodeSuccessEnvelope(1));
  EXPECT_TRUE(log.empty());
}

TEST_F(MethodChannelTest, BufferOverflowDropsTheOldestWithAnEmptyReply) {
  // Two calls against a buffer that holds one: the first is pushed out and answered with empty
  // bytes.
  auto first = call("first");
  auto second = call("second");
  runner.runUntilIdle();
  ASSERT_TRUE(first->has_value());
  EXPECT_TRUE((*first)->empty());
  ASSERT_EQ(log.size(), 1u);
  EXPECT_NE(log[0].find("A message on the com.example/test channel was discarded"),
            std::string::npos);

  channel.setMethodCallHandler([this](MethodCall call) {
    events.push_back(call.method);
    return ui::Future<EncodableValue>::ready();
  });
  runner.runUntilIdle();
  // Only the call that stayed in the buffer reaches the handler.
  EXPECT_EQ(events, std::vector<std::string>{"second"});
}

TEST_F(MethodChannelTest, BufferedCallsAreHandledInOrderEachFinishingFirst) {
  // With room for three, both calls stay buffered.
  messenger.resizeChannelBuffer(kChannel, 3);
  auto a = call("a");
  auto b = call("b");
  runner.runUntilIdle();
  channel.setMethodCallHandler(
      [this](MethodCall call) { return echoAfterAwait(std::move(call), &events); });
  runner.runUntilIdle();
  // Buffered calls are handled in arrival order, each finishing before the next starts.
  EXPECT_EQ(events, (std::vector<std::string>{"start a", "end a", "start b", "end b"}));
  EXPECT_TRUE(a->has_value() && b->has_value());
}

TEST_F(MethodChannelTest, InvokeMethodReadsTheHostsReply) {
  // Answers "ok" with 42 and any other method with an error envelope; no host handler exists for
  // com.example/silent.
  messenger.setHostHandler(kChannel, [](Bytes message, BinaryReply reply) {
    MethodCall call = StandardMethodCodec::decodeMethodCall(message);
    if (call.method == "ok") {
      reply(StandardMethodCodec::encodeSuccessEnvelope(42));
    } else {
      reply(StandardMethodCodec::encodeErrorEnvelope("nope", "refused"));
    }
  });
  auto ok = channel.invokeMethod("ok");
  auto refused = channel.invokeMethod("other");
  MethodChannel silent("com.example/silent", messenger);
  auto missing = silent.invokeMethod("x");
  runner.runUntilIdle();
  EXPECT_EQ(ok.get(), EncodableValue(42));
  // An error envelope makes the future fail with PlatformException.
  EXPECT_THROW(refused.get(), PlatformException);
  try {
    // With no host handler the call fails with MissingPluginException naming both the method and
    // the channel.
    missing.get();
    FAIL();
  } catch (const MissingPluginException& e) {
    EXPECT_EQ(e.message(), "No implementation found for method x on channel com.example/silent");
  }
}

}  // namespace
}  // namespace platform
