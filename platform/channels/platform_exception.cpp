/*
 * Builds each exception's text form once, at construction, so what() can return the stored string
 * without allocating; an absent message appears as null.
 */
#include "platform/channels/platform_exception.h"

#include <utility>

namespace platform {

PlatformException::PlatformException(std::string code, std::optional<std::string> message,
                                     EncodableValue details)
    : code_(std::move(code)), message_(std::move(message)), details_(std::move(details)) {
  // The fourth field is always the literal null.
  text_ = "PlatformException(" + code_ + ", " + message_.value_or("null") + ", " +
          toDebugString(details_) + ", null)";
}

MissingPluginException::MissingPluginException(std::optional<std::string> message)
    : message_(std::move(message)) {
  text_ = "MissingPluginException(" + message_.value_or("null") + ")";
}

}  // namespace platform
