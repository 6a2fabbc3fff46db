#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace host {

// The host's side of the platform's standard method codec, for the JSON-shaped values a host
// sends and reads: null, booleans, integers, doubles, texts, lists and maps with text keys.
using Bytes = std::vector<std::uint8_t>;

// A method call: the method name, then `arguments` (a JSON string becomes a text, an object a map).
Bytes encodeMethodCall(const std::string& method, const nlohmann::ordered_json& arguments);

// One line describing a reply envelope: "success <result as JSON>", "error <code> <message>", or
// "no reply" for no bytes. Malformed bytes give "malformed reply".
std::string describeReply(const Bytes& reply);

}  // namespace host
