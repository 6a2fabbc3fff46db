/*
 * Decodes a response once into a JSON tree and checks its shape at construction, so result() and
 * errorMessage() only look keys up in the held tree.
 */
#include "module/src/services/rest_envelope.h"

#include "module/src/utils/json_decode.h"
#include "module/src/utils/json_text_form.h"

namespace velk {

RestEnvelope::RestEnvelope(const platform::HttpResponse& response)
    : root_(jsonDecode(response.text())) {
  if (!root_.is_object()) {
    throw TypeError::mismatch(jsonKindName(root_), "Map<String, dynamic>", "response");
  }
  auto it = root_.find("success");
  if (it == root_.end() || !it->is_boolean()) {
    // A missing "success" is reported as Null, a present one of another kind by its JSON kind.
    throw TypeError::mismatch(it == root_.end() ? "Null" : jsonKindName(*it), "bool", "success");
  }
  success_ = it->get<bool>();
}

const Json* RestEnvelope::result() const {
  auto it = root_.find("result");
  if (it == root_.end() || it->is_null()) return nullptr;
  return &*it;
}

std::string RestEnvelope::errorMessage(const std::string& fallback) const {
  auto it = root_.find("error_message");
  if (it == root_.end() || it->is_null()) return fallback;
  return jsonTextForm(*it);
}

}  // namespace velk
