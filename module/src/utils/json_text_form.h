#pragma once

#include <string>

#include "module/src/utils/json_reader.h"

namespace velk {

// The text a decoded JSON value prints as, the way the module's records and errors write values:
// texts as they are (no quotes), null, true and false, integers in decimal, other numbers as
// doubleText writes them, a list as "[a, b]" and an object as "{key: value, key: value}".
// Integers beyond the 64-bit range count as doubles, as they decode to one.
std::string jsonTextForm(const Json& value);

// The shortest decimal text that reads back as `value`: plain notation with at least one digit
// after the point ("1.0", "0.000001", "100000000000000000000.0") for magnitudes from 1e-6 up to
// 1e21, else exponential notation with a signed exponent ("1e-7", "1.5e+21"); "NaN",
// "Infinity" and "-Infinity" for the others.
std::string doubleText(double value);

}  // namespace velk
