#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/channels/binary_messenger.h"

namespace platform {

// Holds messages that arrive on a channel before its handler is installed. Each channel keeps a
// FIFO of kDefaultBufferSize messages; on overflow the oldest is dropped, answered with no reply
// and reported through the log. The owner hands buffered messages on once a handler is
// installed. Runner thread only.
class ChannelBuffers {
 public:
  static constexpr std::size_t kDefaultBufferSize = 1;
  using Log = std::function<void(const std::string& line)>;

  // `log` receives the report of a dropped message; by default it goes to standard error.
  explicit ChannelBuffers(Log log = {});

  // Queues a message for `channel`, dropping the oldest one when the buffer is full.
  void push(const std::string& channel, std::vector<std::uint8_t> message, BinaryReply reply);
  // Changes the capacity of `channel`'s buffer, dropping the oldest messages that no longer fit.
  void resize(const std::string& channel, std::size_t capacity);
  std::size_t size(const std::string& channel) const;

  // A message waiting in a buffer, with the way to answer it.
  struct Message {
    std::vector<std::uint8_t> bytes;
    BinaryReply reply;
  };
  // Takes the oldest message of `channel`; false when there is none.
  bool pop(const std::string& channel, Message& out);

 private:
  struct Buffer {
    std::deque<Message> messages;
    std::size_t capacity = kDefaultBufferSize;
  };
  void dropOverflow(const std::string& channel, Buffer& buffer);

  std::map<std::string, Buffer> buffers_;
  Log log_;
};

}  // namespace platform
