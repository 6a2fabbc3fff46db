#pragma once

#include <functional>
#include <string>

#include "platform/channels/binary_messenger.h"
#include "platform/channels/encodable_value.h"
#include "platform/channels/method_codec.h"
#include "ui/async/future.h"

namespace platform {

// A named channel of method calls over a BinaryMessenger with the standard method codec.
class MethodChannel {
 public:
  // Answers one call with a future of its result.
  using MethodCallHandler = std::function<ui::Future<EncodableValue>(MethodCall call)>;

  MethodChannel(std::string name, BinaryMessenger& messenger);

  const std::string& name() const { return name_; }

  // Installs `handler` for calls from the host (null removes it); calls that waited in the
  // channel's buffer reach it in order. Replies: a value is the success envelope; a
  // PlatformException the error envelope with its code, message and details; a
  // MissingPluginException no reply; any other failure the error envelope with code "error",
  // the failure's text form as message and no details. Bytes that are not a method call are
  // answered like a failure, with the codec's error.
  void setMethodCallHandler(MethodCallHandler handler);

  // Calls `method` on the host. Fails with PlatformException for an error envelope and with
  // MissingPluginException when nothing answers.
  ui::Future<EncodableValue> invokeMethod(const std::string& method,
                                          EncodableValue arguments = EncodableValue());

 private:
  std::string name_;
  BinaryMessenger& messenger_;
};

// The text form of a failure: what() of a standard exception, "Unknown error" otherwise.
std::string failureText(const std::exception_ptr& error);

}  // namespace platform
