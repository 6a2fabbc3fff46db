#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

namespace velk {

// Mixes `value` into `seed` (the boost-style combine, widened to 64 bits).
constexpr void hashCombine(std::size_t& seed, std::size_t value) {
  seed ^= value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
}

// A hash of a type's name, so that records of two types with like fields hash apart.
constexpr std::size_t typeHash(std::string_view typeName) {
  std::uint64_t hash = 0xcbf29ce484222325ULL;  // FNV-1a
  for (char c : typeName) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 0x100000001b3ULL;
  }
  return static_cast<std::size_t>(hash);
}

template <class T>
concept HasHashMember = requires(const T& value) {
  { value.hash() } -> std::convertible_to<std::size_t>;
};

// The hash of one field: values by std::hash or their own hash(), an absent value as a fixed
// constant, a list from its elements in order.
template <class T>
std::size_t hashValue(const T& value);
template <class T>
std::size_t hashValue(const std::optional<T>& value);
template <class T>
std::size_t hashValue(const std::vector<T>& list);

template <class T>
std::size_t hashValue(const std::optional<T>& value) {
  return value ? hashValue(*value) : std::size_t{0x5bd1e995};
}

template <class T>
std::size_t hashValue(const std::vector<T>& list) {
  std::size_t seed = list.size();
  for (const T& element : list) hashCombine(seed, hashValue(element));
  return seed;
}

template <class T>
std::size_t hashValue(const T& value) {
  if constexpr (HasHashMember<T>) {
    return value.hash();
  } else {
    return std::hash<T>{}(value);
  }
}

// The hash of a record: its type name, then every field in declared order.
template <class... Fields>
std::size_t hashValues(std::string_view typeName, const Fields&... fields) {
  std::size_t seed = typeHash(typeName);
  (hashCombine(seed, hashValue(fields)), ...);
  return seed;
}

}  // namespace velk
