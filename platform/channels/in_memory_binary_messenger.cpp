/*
 * Keeps all messenger state in one shared State, so tasks and microtasks hold it only weakly and
 * do nothing once the messenger is gone. Host messages run as a runner task through handOn, which
 * calls the module handler or buffers the message. Installing a handler drains the buffer one
 * message per microtask through drainNext. Module sends reach the host handler synchronously, and
 * each reply passes through once().
 */
#include "platform/channels/in_memory_binary_messenger.h"

#include <utility>

#include "ui/async/task_runner.h"

namespace platform {

struct InMemoryBinaryMessenger::State {
  State(ui::TaskRunner& r, ChannelBuffers::Log log) : runner(r), buffers(std::move(log)) {}
  ui::TaskRunner& runner;
  ChannelBuffers buffers;
  std::map<std::string, BinaryMessageHandler> moduleHandlers;
  std::map<std::string, BinaryMessageHandler> hostHandlers;
};

namespace {

// Makes sure a reply is given at most once, and tolerates a missing callback.
BinaryReply once(BinaryReply reply) {
  // Every copy of the returned function shares one slot; exchange empties it on first use, so
  // later calls, or a null original, do nothing.
  auto pending = std::make_shared<BinaryReply>(std::move(reply));
  return [pending](std::vector<std::uint8_t> bytes) {
    BinaryReply callback = std::exchange(*pending, nullptr);
    if (callback) callback(std::move(bytes));
  };
}

}  // namespace

InMemoryBinaryMessenger::InMemoryBinaryMessenger(ui::TaskRunner& runner, ChannelBuffers::Log log)
    : state_(std::make_shared<State>(runner, std::move(log))) {}

InMemoryBinaryMessenger::~InMemoryBinaryMessenger() = default;

void InMemoryBinaryMessenger::send(const std::string& channel, std::vector<std::uint8_t> message,
                                   BinaryReply reply) {
  BinaryReply answer = once(std::move(reply));
  auto it = state_->hostHandlers.find(channel);
  // A stored empty handler counts as absent; invokeMethod turns this empty reply into
  // MissingPluginException.
  if (it == state_->hostHandlers.end() || !it->second) {
    answer({});
    return;
  }
  BinaryMessageHandler handler = it->second;  // kept alive while it runs
  handler(std::move(message), std::move(answer));
}

void InMemoryBinaryMessenger::setMessageHandler(const std::string& channel,
                                                BinaryMessageHandler handler) {
  if (!handler) {
    // Buffered messages stay; a drain that is already scheduled finds no handler and stops.
    state_->moduleHandlers.erase(channel);
    return;
  }
  state_->moduleHandlers[channel] = std::move(handler);
  // The first buffered message is handed on in a later microtask, not from inside
  // setMessageHandler itself.
  if (state_->buffers.size(channel) > 0) drainNext(state_, channel);
}

void InMemoryBinaryMessenger::deliverFromHost(const std::string& channel,
                                              std::vector<std::uint8_t> message,
                                              BinaryReply reply) {
  std::weak_ptr<State> weak = state_;
  // The bytes sit in a shared buffer, so copies of the task closure share them instead of copying
  // the message.
  auto bytes = std::make_shared<std::vector<std::uint8_t>>(std::move(message));
  BinaryReply answer = once(std::move(reply));
  state_->runner.post([weak, channel, bytes, answer] {
    auto state = weak.lock();
    // When the messenger is gone before the task runs, the message is dropped and its reply is
    // never called.
    if (!state) return;
    handOn(state, channel, std::move(*bytes), answer);
  });
}

void InMemoryBinaryMessenger::handOn(const std::shared_ptr<State>& state,
                                     const std::string& channel, std::vector<std::uint8_t> message,
                                     BinaryReply reply) {
  auto it = state->moduleHandlers.find(channel);
  if (it == state->moduleHandlers.end()) {
    state->buffers.push(channel, std::move(message), std::move(reply));
    return;
  }
  BinaryMessageHandler handler = it->second;  // kept alive while it runs
  handler(std::move(message), std::move(reply));
}

void InMemoryBinaryMessenger::drainNext(const std::shared_ptr<State>& state,
                                        const std::string& channel) {
  std::weak_ptr<State> weak = state;
  state->runner.scheduleMicrotask([weak, channel] {
    auto state = weak.lock();
    if (!state) return;
    auto it = state->moduleHandlers.find(channel);
    if (it == state->moduleHandlers.end()) return;  // removed again: the rest stay buffered
    ChannelBuffers::Message message;
    // pop fails when a resize has already emptied the buffer.
    if (!state->buffers.pop(channel, message)) return;
    BinaryMessageHandler handler = it->second;
    handler(std::move(message.bytes), std::move(message.reply));
    // Queued after whatever this delivery scheduled, so its follow-up microtasks run first.
    if (state->buffers.size(channel) > 0) drainNext(state, channel);
  });
}

void InMemoryBinaryMessenger::setHostHandler(const std::string& channel,
                                             BinaryMessageHandler handler) {
  state_->hostHandlers[channel] = std::move(handler);
}

void InMemoryBinaryMessenger::resizeChannelBuffer(const std::string& channel,
                                                  std::size_t capacity) {
  state_->buffers.resize(channel, capacity);
}

std::size_t InMemoryBinaryMessenger::bufferedMessageCount(const std::string& channel) const {
  return state_->buffers.size(channel);
}

}  // namespace platform
