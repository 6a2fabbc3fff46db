#pragma once

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>

namespace velk {

// An instant with microsecond precision, read either in UTC or in the process's local time zone
// (TZ). Two values are equal when they denote the same instant and both are UTC or both local.
class DateTime {
 public:
  // Instants further than this from the start of 1970 are out of range (100,000,000 days).
  static constexpr std::int64_t kMaxMicrosecondsSinceEpoch = 8'640'000'000'000'000'000;

  // Parses ISO-8601 text: [+-]yyyy[yy][-]mm[-]dd, then optionally "T" or " " and
  // hh[[:]mm[[:]ss[(.|,)fraction]]] with an optional zone Z, z or +-hh[[:]mm]. With a zone the
  // result is UTC, without one local time; fields beyond their range roll over into the next unit;
  // only the first six fraction digits count. Throws FormatException "Invalid date format" for
  // other text and "Time out of range" beyond kMaxMicrosecondsSinceEpoch.
  static DateTime parse(std::string_view text);
  // The current time, local.
  static DateTime now();
  // Throws std::out_of_range beyond kMaxMicrosecondsSinceEpoch.
  static DateTime fromMicrosecondsSinceEpoch(std::int64_t microseconds, bool isUtc = false);
  // The instant of a UTC calendar date; fields roll over like parse's.
  static DateTime utc(std::int64_t year, std::int64_t month = 1, std::int64_t day = 1,
                      std::int64_t hour = 0, std::int64_t minute = 0, std::int64_t second = 0,
                      std::int64_t millisecond = 0, std::int64_t microsecond = 0);
  // The instant of a local calendar date in the process's time zone; fields roll over.
  static DateTime local(std::int64_t year, std::int64_t month = 1, std::int64_t day = 1,
                        std::int64_t hour = 0, std::int64_t minute = 0, std::int64_t second = 0,
                        std::int64_t millisecond = 0, std::int64_t microsecond = 0);

  std::int64_t microsecondsSinceEpoch() const { return micros_; }
  std::int64_t millisecondsSinceEpoch() const;
  bool isUtc() const { return isUtc_; }

  // Calendar fields in UTC or in local time, as the value is read.
  std::int64_t year() const { return fields().year; }
  int month() const { return fields().month; }
  int day() const { return fields().day; }
  int hour() const { return fields().hour; }
  int minute() const { return fields().minute; }
  int second() const { return fields().second; }
  int millisecond() const { return fields().millisecond; }
  int microsecond() const { return fields().microsecond; }
  // The local time zone's offset from UTC at this instant, in seconds; 0 for a UTC value.
  std::int64_t timeZoneOffsetSeconds() const;

  DateTime toUtc() const { return DateTime(micros_, true); }
  DateTime toLocal() const { return DateTime(micros_, false); }

  // "yyyy-mm-dd hh:mm:ss.mmm", three more digits when the microseconds are not zero, "Z" for UTC.
  std::string toString() const;
  // Like toString with "T" in place of the space; years outside -9999..9999 signed with six digits.
  std::string toIso8601String() const;

  bool operator==(const DateTime& other) const = default;
  std::size_t hash() const;

 private:
  struct Fields {
    std::int64_t year;
    int month, day, hour, minute, second, millisecond, microsecond;
  };

  DateTime(std::int64_t micros, bool isUtc) : micros_(micros), isUtc_(isUtc) {}
  Fields fields() const;
  std::string format(char separator, bool isoYear) const;

  std::int64_t micros_ = 0;
  bool isUtc_ = false;
};

std::ostream& operator<<(std::ostream& out, const DateTime& value);

}  // namespace velk

template <>
struct std::hash<velk::DateTime> {
  std::size_t operator()(const velk::DateTime& value) const { return value.hash(); }
};
