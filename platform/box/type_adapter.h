#pragma once

#include <any>
#include <map>
#include <memory>
#include <typeindex>
#include <typeinfo>

namespace platform {

class BinaryReader;
class BinaryWriter;

// Turns records of one type into bytes and back; registered with a box store under a type id
// from 0 to 223, written in front of each record as the type code 32 + id.
class TypeAdapterBase {
 public:
  virtual ~TypeAdapterBase() = default;
  virtual int typeId() const = 0;
  virtual std::type_index valueType() const = 0;
  virtual std::any readAny(BinaryReader& reader) const = 0;
  virtual void writeAny(BinaryWriter& writer, const std::any& value) const = 0;
};

// The typed adapter that a record type implements: read and write of T.
template <class T>
class TypeAdapter : public TypeAdapterBase {
 public:
  virtual T read(BinaryReader& reader) const = 0;
  virtual void write(BinaryWriter& writer, const T& value) const = 0;

  std::type_index valueType() const final { return typeid(T); }
  std::any readAny(BinaryReader& reader) const final { return read(reader); }
  void writeAny(BinaryWriter& writer, const std::any& value) const final {
    write(writer, std::any_cast<const T&>(value));
  }
};

// The adapters known to a store, by type id and by record type.
class AdapterRegistry {
 public:
  static constexpr int kMaxTypeId = 223;

  // Adds `adapter`; throws BoxError for an id outside 0 to 223 or one already registered.
  void add(std::shared_ptr<const TypeAdapterBase> adapter);
  const TypeAdapterBase* byTypeId(int typeId) const;
  const TypeAdapterBase* byType(std::type_index type) const;

 private:
  std::map<int, std::shared_ptr<const TypeAdapterBase>> byId_;
  std::map<std::type_index, int> idByType_;
};

}  // namespace platform
