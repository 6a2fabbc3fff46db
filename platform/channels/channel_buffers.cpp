/*
 * Queues incoming messages per channel: push() appends, resize() sets a channel's capacity, and
 * both then drop the oldest messages past that capacity, logging each drop and answering its reply
 * with no bytes; pop() hands the rest out oldest first and returns false when none are left.
 */
#include "platform/channels/channel_buffers.h"

#include <iostream>
#include <utility>

namespace platform {

ChannelBuffers::ChannelBuffers(Log log) : log_(std::move(log)) {
  if (!log_) log_ = [](const std::string& line) { std::cerr << line << '\n'; };
}

void ChannelBuffers::push(const std::string& channel, std::vector<std::uint8_t> message,
                          BinaryReply reply) {
  Buffer& buffer = buffers_[channel];
  buffer.messages.push_back({std::move(message), std::move(reply)});
  dropOverflow(channel, buffer);
}

void ChannelBuffers::resize(const std::string& channel, std::size_t capacity) {
  Buffer& buffer = buffers_[channel];
  buffer.capacity = capacity;
  dropOverflow(channel, buffer);
}

std::size_t ChannelBuffers::size(const std::string& channel) const {
  auto it = buffers_.find(channel);
  return it == buffers_.end() ? 0 : it->second.messages.size();
}

void ChannelBuffers::dropOverflow(const std::string& channel, Buffer& buffer) {
  // With a capacity of zero every message is dropped, the one just pushed included.
  while (buffer.messages.size() > buffer.capacity) {
    Message dropped = std::move(buffer.messages.front());
    buffer.messages.pop_front();
    log_("A message on the " + channel +
         " channel was discarded before it could be handled. The channel's buffer holds " +
         std::to_string(buffer.capacity) + " message(s) until a handler is installed.");
    // No bytes stand for no reply, so the sender of a dropped message still gets its one answer.
    if (dropped.reply) dropped.reply({});
  }
}

bool ChannelBuffers::pop(const std::string& channel, Message& out) {
  auto it = buffers_.find(channel);
  if (it == buffers_.end() || it->second.messages.empty()) return false;
  out = std::move(it->second.messages.front());
  it->second.messages.pop_front();
  return true;
}

}  // namespace platform
