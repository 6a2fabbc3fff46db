#pragma once

#include <chrono>
#include <cstdint>

namespace ui {

// Time spans and instants of the engine's clock, in microseconds.
using Duration = std::chrono::microseconds;
// An instant on a Clock: the time since that clock's origin.
using TimePoint = std::chrono::microseconds;

constexpr Duration milliseconds(std::int64_t ms) { return std::chrono::milliseconds(ms); }
constexpr Duration seconds(std::int64_t s) { return std::chrono::seconds(s); }

}  // namespace ui
