/*
 * Carries method calls between the standard method codec and a BinaryMessenger. Incoming messages
 * are decoded and passed to the installed handler. They are answered once its future completes,
 * with exceptions turned into envelopes by replyFor. Outgoing calls are encoded and sent, and
 * their reply resolves a promise.
 */
#include "platform/channels/method_channel.h"

#include <memory>
#include <utility>

#include "platform/channels/platform_exception.h"

namespace platform {
namespace {

// The reply bytes for a handler's outcome.
std::vector<std::uint8_t> replyFor(const std::exception_ptr& error) {
  // Rethrowing lets the catch clauses sort the stored exception by type.
  try {
    std::rethrow_exception(error);
  } catch (const PlatformException& e) {
    return StandardMethodCodec::encodeErrorEnvelope(e.code(), e.message(), e.details());
  } catch (const MissingPluginException&) {
    return {};
  } catch (...) {
    // For example, a malformed call's CodecError yields the message "FormatException: Invalid
    // method call", its what() text.
    return StandardMethodCodec::encodeErrorEnvelope("error", failureText(std::current_exception()));
  }
}

}  // namespace

std::string failureText(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "Unknown error";
  }
}

MethodChannel::MethodChannel(std::string name, BinaryMessenger& messenger)
    : name_(std::move(name)), messenger_(messenger) {}

void MethodChannel::setMethodCallHandler(MethodCallHandler handler) {
  if (!handler) {
    messenger_.setMessageHandler(name_, nullptr);
    return;
  }
  // The installed closure owns the handler, so it keeps working after this channel object goes.
  auto shared = std::make_shared<MethodCallHandler>(std::move(handler));
  messenger_.setMessageHandler(
      name_, [shared](std::vector<std::uint8_t> message, BinaryReply reply) {
        ui::Future<EncodableValue> result;
        try {
          result = (*shared)(StandardMethodCodec::decodeMethodCall(message));
        } catch (...) {
          reply(replyFor(std::current_exception()));
          return;
        }
        // An invalid, default future counts as a null result and is answered at once with a
        // success envelope.
        if (!result.valid()) {
          reply(StandardMethodCodec::encodeSuccessEnvelope(EncodableValue()));
          return;
        }
        // The reply waits for the future; a failure there is mapped exactly like a synchronous
        // throw.
        result.onComplete([reply](const ui::Future<EncodableValue>& done) {
          if (done.hasError()) {
            reply(replyFor(done.error()));
          } else {
            reply(StandardMethodCodec::encodeSuccessEnvelope(done.get()));
          }
        });
      });
}

ui::Future<EncodableValue> MethodChannel::invokeMethod(const std::string& method,
                                                       EncodableValue arguments) {
  ui::Promise<EncodableValue> promise;
  // The name is copied into the closure, since the reply may arrive after this channel object is
  // gone.
  std::string channel = name_;
  messenger_.send(
      name_, StandardMethodCodec::encodeMethodCall({method, std::move(arguments)}),
      [promise, method, channel](std::vector<std::uint8_t> reply) {
        // An empty reply means nothing handled the call, as when the in-memory messenger has no
        // host handler.
        if (reply.empty()) {
          promise.setError(std::make_exception_ptr(MissingPluginException(
              "No implementation found for method " + method + " on channel " + channel)));
          return;
        }
        try {
          // decodeEnvelope throws PlatformException for an error envelope and CodecError for bad
          // bytes; both become the future's error.
          promise.setValue(StandardMethodCodec::decodeEnvelope(reply));
        } catch (...) {
          promise.setError(std::current_exception());
        }
      });
  return promise.future();
}

}  // namespace platform
