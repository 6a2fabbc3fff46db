#pragma once

#include "platform/channels/binary_messenger.h"

namespace ui {
class Engine;
}

namespace platform {

// The engine's platform-message plumbing seen as a BinaryMessenger: what method channels of the
// module use to talk to the host.
class EngineMessenger final : public BinaryMessenger {
 public:
  explicit EngineMessenger(ui::Engine& engine) : engine_(engine) {}

  void send(const std::string& channel, std::vector<std::uint8_t> message,
            BinaryReply reply) override;
  void setMessageHandler(const std::string& channel, BinaryMessageHandler handler) override;

 private:
  ui::Engine& engine_;
};

}  // namespace platform
