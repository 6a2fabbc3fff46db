// Decodes arbitrary text as the host's "getResult" argument: it must give module key changes or
// fail with FormatException / TypeError.
#include <cstddef>
#include <cstdint>
#include <string>

#include "module/src/persistence/models/module_keys.h"
#include "module/src/utils/exception.h"
#include "module/src/utils/json_decode.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  try {
    velk::moduleKeysChangesFromJson(velk::jsonDecode(text));
  } catch (const velk::FormatException&) {
  } catch (const velk::TypeError&) {
  }
  return 0;
}
