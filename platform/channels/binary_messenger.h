#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace platform {

// The answer to one message. No bytes stand for "no reply" (no handler, or a handler that gave
// none); every encoded reply of the method codec has at least one byte.
using BinaryReply = std::function<void(std::vector<std::uint8_t> reply)>;
// Handles one incoming message; calls `reply` exactly once, now or later, on the UI thread.
using BinaryMessageHandler =
    std::function<void(std::vector<std::uint8_t> message, BinaryReply reply)>;

// Carries raw messages between the module and the host on named channels. Implemented by the
// engine; InMemoryBinaryMessenger stands in for it in tests.
class BinaryMessenger {
 public:
  virtual ~BinaryMessenger() = default;

  // Sends `message` to the host on `channel`; `reply`, if set, is called once with the answer
  // on the UI thread.
  virtual void send(const std::string& channel, std::vector<std::uint8_t> message,
                    BinaryReply reply) = 0;
  // Installs the handler of messages from the host on `channel`; a null handler removes it.
  // Messages that arrived while no handler was installed are handed to the new one in order.
  virtual void setMessageHandler(const std::string& channel, BinaryMessageHandler handler) = 0;
};

}  // namespace platform
