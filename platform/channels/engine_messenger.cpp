/*
 * Forwards BinaryMessenger calls to the engine, adapting each handler to the engine's own callback
 * types.
 */
#include "platform/channels/engine_messenger.h"

#include "ui/embedder/engine.h"

namespace platform {

void EngineMessenger::send(const std::string& channel, std::vector<std::uint8_t> message,
                           BinaryReply reply) {
  engine_.sendPlatformMessage(channel, std::move(message), std::move(reply));
}

void EngineMessenger::setMessageHandler(const std::string& channel, BinaryMessageHandler handler) {
  // A null handler is passed on as nullptr, so the engine clears the channel instead of storing a
  // wrapper around nothing.
  if (!handler) {
    engine_.setMessageHandler(channel, nullptr);
    return;
  }
  engine_.setMessageHandler(
      channel, [handler = std::move(handler)](ui::Engine::Bytes message, ui::Engine::Reply reply) {
        handler(std::move(message), std::move(reply));
      });
}

}  // namespace platform
