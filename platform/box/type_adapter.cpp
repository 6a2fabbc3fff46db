/*
 * Keeps the registered adapters in two maps: byId_ owns each under its type id, and idByType_ maps
 * its record type to that id, so byType() takes two lookups.
 */
#include "platform/box/type_adapter.h"

#include <string>
#include <utility>

#include "platform/box/box_value.h"

namespace platform {

void AdapterRegistry::add(std::shared_ptr<const TypeAdapterBase> adapter) {
  int id = adapter->typeId();
  if (id < 0 || id > kMaxTypeId) {
    throw BoxError("TypeId " + std::to_string(id) +
                   " not allowed. Type ids must be in the range 0 <= typeId <= " +
                   std::to_string(kMaxTypeId) + ".");
  }
  if (byId_.contains(id)) {
    throw BoxError("There is already a TypeAdapter for typeId " + std::to_string(id) + ".");
  }
  // Only reached after both checks, so a rejected adapter changes neither map; a second adapter
  // for one record type overwrites this entry.
  idByType_[adapter->valueType()] = id;
  byId_[id] = std::move(adapter);
}

const TypeAdapterBase* AdapterRegistry::byTypeId(int typeId) const {
  auto it = byId_.find(typeId);
  return it == byId_.end() ? nullptr : it->second.get();
}

const TypeAdapterBase* AdapterRegistry::byType(std::type_index type) const {
  auto it = idByType_.find(type);
  return it == idByType_.end() ? nullptr : byTypeId(it->second);
}

}  // namespace platform
