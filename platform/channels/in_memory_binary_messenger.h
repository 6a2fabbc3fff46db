#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/channels/binary_messenger.h"
#include "platform/channels/channel_buffers.h"

namespace ui {
class TaskRunner;
}

namespace platform {

// A messenger whose host side lives in the same process: what a test (or an embedder without a
// transport of its own) uses. Messages from the host arrive as separate tasks on the runner, the
// way an engine delivers platform messages; those that find no handler wait in the channel
// buffers and are handed on, one per microtask, once a handler is installed.
class InMemoryBinaryMessenger : public BinaryMessenger {
 public:
  explicit InMemoryBinaryMessenger(ui::TaskRunner& runner, ChannelBuffers::Log log = {});
  ~InMemoryBinaryMessenger() override;

  // BinaryMessenger: the module sends to the host handler of `channel`; without one the reply
  // is empty.
  void send(const std::string& channel, std::vector<std::uint8_t> message,
            BinaryReply reply) override;
  void setMessageHandler(const std::string& channel, BinaryMessageHandler handler) override;

  // The host's side: queues `message` for the module's handler of `channel` as a task. Safe from
  // the runner thread only.
  void deliverFromHost(const std::string& channel, std::vector<std::uint8_t> message,
                       BinaryReply reply);
  // The host's handler of messages the module sends on `channel`.
  void setHostHandler(const std::string& channel, BinaryMessageHandler handler);
  // Changes the capacity of `channel`'s buffer (the 'resize' control message).
  void resizeChannelBuffer(const std::string& channel, std::size_t capacity);
  std::size_t bufferedMessageCount(const std::string& channel) const;

 private:
  struct State;
  static void handOn(const std::shared_ptr<State>& state, const std::string& channel,
                     std::vector<std::uint8_t> message, BinaryReply reply);
  static void drainNext(const std::shared_ptr<State>& state, const std::string& channel);
  std::shared_ptr<State> state_;
};

}  // namespace platform
