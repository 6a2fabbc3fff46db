#pragma once

#include <concepts>
#include <optional>
#include <ranges>
#include <string_view>
#include <type_traits>

#include "module/src/utils/date_time.h"
#include "module/src/utils/json_reader.h"

namespace velk {

template <class T>
concept HasToJson = requires(const T& value) {
  { value.toJson() } -> std::convertible_to<Json>;
};

// One field's JSON value: an absent value as null, a date as ISO-8601 text, a record by its own
// toJson(), a list as an array of its elements' values, anything else as itself.
template <class T>
Json jsonValue(const T& value);
template <class T>
Json jsonValue(const std::optional<T>& value);

template <class T>
Json jsonValue(const std::optional<T>& value) {
  return value ? jsonValue(*value) : Json(nullptr);
}

template <class T>
Json jsonValue(const T& value) {
  if constexpr (std::is_same_v<T, DateTime>) {
    return value.toIso8601String();
  } else if constexpr (HasToJson<T>) {
    return value.toJson();
  } else if constexpr (std::ranges::range<const T> &&
                       !std::is_convertible_v<const T&, std::string_view>) {
    Json array = Json::array();
    for (const auto& element : value) array.push_back(jsonValue(element));
    return array;
  } else {
    return Json(value);
  }
}

}  // namespace velk
