#include "module/src/utils/date_time.h"

#include <chrono>
#include <ctime>
#include <optional>
#include <ostream>
#include <stdexcept>

#include "module/src/utils/exception.h"
#include "module/src/utils/record_hash.h"

namespace velk {
namespace {

using Wide = __int128;  // wide enough for any sum of rolled-over fields in microseconds

constexpr std::int64_t kMicrosPerSecond = 1'000'000;
constexpr std::int64_t kSecondsPerDay = 86'400;
// Larger calendar fields cannot denote a time in range; rejecting them first keeps sums in Wide.
constexpr std::int64_t kFieldLimit = 1'000'000'000'000;

std::int64_t floorDiv(std::int64_t a, std::int64_t b) {
  std::int64_t q = a / b;
  if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
  return q;
}

std::int64_t floorMod(std::int64_t a, std::int64_t b) { return a - floorDiv(a, b) * b; }

// Days from 1970-01-01 to the first of the given month of the proleptic Gregorian calendar.
std::int64_t daysFromCivil(std::int64_t year, std::int64_t month, std::int64_t day) {
  year -= month <= 2 ? 1 : 0;
  const std::int64_t era = floorDiv(year, 400);
  const std::int64_t yearOfEra = year - era * 400;
  const std::int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const std::int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  return era * 146097 + dayOfEra - 719468;
}

struct CivilDate {
  std::int64_t year;
  int month;
  int day;
};

CivilDate civilFromDays(std::int64_t days) {
  days += 719468;
  const std::int64_t era = floorDiv(days, 146097);
  const std::int64_t dayOfEra = days - era * 146097;
  const std::int64_t yearOfEra =
      (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  const std::int64_t monthIndex = (5 * dayOfYear + 2) / 153;
  const int day = static_cast<int>(dayOfYear - (153 * monthIndex + 2) / 5 + 1);
  const int month = static_cast<int>(monthIndex < 10 ? monthIndex + 3 : monthIndex - 9);
  return {yearOfEra + era * 400 + (month <= 2 ? 1 : 0), month, day};
}

// The local zone's offset from UTC at an instant given in seconds since the epoch.
std::int64_t localOffsetAt(std::int64_t seconds) {
  const std::time_t time = static_cast<std::time_t>(seconds);
  std::tm parts{};
  if (localtime_r(&time, &parts) == nullptr) return 0;
  return parts.tm_gmtoff;
}

// The calendar fields, rolled over, as microseconds of a clock that reads them as UTC; nullopt
// when a field is so large that no instant in range could result.
std::optional<Wide> wallMicros(std::int64_t year, std::int64_t month, std::int64_t day,
                               std::int64_t hour, std::int64_t minute, std::int64_t second,
                               std::int64_t millisecond, std::int64_t microsecond) {
  for (std::int64_t field : {year, month, day, hour, minute, second, millisecond, microsecond}) {
    if (field > kFieldLimit || field < -kFieldLimit) return std::nullopt;
  }
  // Month 13 is January of the next year, month 0 December of the one before.
  const std::int64_t normalYear = year + floorDiv(month - 1, 12);
  const std::int64_t normalMonth = floorMod(month - 1, 12) + 1;
  const Wide days = Wide{daysFromCivil(normalYear, normalMonth, 1)} + day - 1;
  const Wide seconds = days * kSecondsPerDay + Wide{hour} * 3600 + Wide{minute} * 60 + second;
  return seconds * kMicrosPerSecond + Wide{millisecond} * 1000 + microsecond;
}

// Wall-clock microseconds read in the local zone, as an instant. Around a change of the zone's
// offset the second look-up settles on the offset in force at the result.
Wide localToInstant(Wide wall) {
  const auto wallSeconds = static_cast<std::int64_t>(wall / kMicrosPerSecond);
  const std::int64_t guess = localOffsetAt(wallSeconds);
  const std::int64_t settled = localOffsetAt(wallSeconds - guess);
  return wall - Wide{settled} * kMicrosPerSecond;
}

bool inRange(Wide micros) {
  return micros <= DateTime::kMaxMicrosecondsSinceEpoch &&
         micros >= -DateTime::kMaxMicrosecondsSinceEpoch;
}

// A cursor over the text being parsed; every reader advances only on success.
class Scanner {
 public:
  explicit Scanner(std::string_view text, std::size_t pos = 0) : text_(text), pos_(pos) {}

  bool atEnd() const { return pos_ == text_.size(); }
  std::size_t pos() const { return pos_; }
  bool peek(char c) const { return pos_ < text_.size() && text_[pos_] == c; }
  bool peekDigit() const { return pos_ < text_.size() && isDigit(text_[pos_]); }
  bool accept(char c) {
    if (!peek(c)) return false;
    ++pos_;
    return true;
  }
  bool acceptAny(std::string_view chars, char* found = nullptr) {
    if (pos_ >= text_.size() || chars.find(text_[pos_]) == std::string_view::npos) return false;
    if (found) *found = text_[pos_];
    ++pos_;
    return true;
  }
  // Exactly `count` ASCII digits.
  std::optional<std::int64_t> digits(std::size_t count) {
    if (text_.size() - pos_ < count) return std::nullopt;
    std::int64_t value = 0;
    for (std::size_t i = 0; i < count; ++i) {
      const char c = text_[pos_ + i];
      if (!isDigit(c)) return std::nullopt;
      value = value * 10 + (c - '0');
    }
    pos_ += count;
    return value;
  }
  // One or more digits; the first six as microseconds, later ones read and ignored.
  std::optional<std::int64_t> fractionMicros() {
    if (!peekDigit()) return std::nullopt;
    std::int64_t value = 0;
    int used = 0;
    for (; peekDigit(); ++pos_) {
      if (used < 6) {
        value = value * 10 + (text_[pos_] - '0');
        ++used;
      }
    }
    for (; used < 6; ++used) value *= 10;
    return value;
  }

 private:
  static bool isDigit(char c) { return c >= '0' && c <= '9'; }

  std::string_view text_;
  std::size_t pos_;
};

struct ParsedFields {
  std::int64_t year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, micros = 0;
  bool hasZone = false;
  std::int64_t zoneMinutes = 0;  // east of UTC
};

// Matches the whole text with a year of exactly `yearDigits` digits.
std::optional<ParsedFields> matchWithYearDigits(std::string_view text, std::size_t yearDigits) {
  Scanner s(text);
  ParsedFields f;
  // 1. Date: [+-]year, [-]month, [-]day.
  char sign = '+';
  s.acceptAny("+-", &sign);
  auto year = s.digits(yearDigits);
  if (!year) return std::nullopt;
  f.year = sign == '-' ? -*year : *year;
  s.accept('-');
  auto month = s.digits(2);
  if (!month) return std::nullopt;
  s.accept('-');
  auto day = s.digits(2);
  if (!day) return std::nullopt;
  f.month = *month;
  f.day = *day;
  if (s.atEnd()) return f;

  // 2. Time: "T" or " ", hours, then optionally [:]minutes, [:]seconds and a fraction.
  if (!s.acceptAny("T ")) return std::nullopt;
  auto hour = s.digits(2);
  if (!hour) return std::nullopt;
  f.hour = *hour;
  Scanner minutes = s;
  minutes.accept(':');
  if (auto minute = minutes.digits(2)) {
    s = minutes;
    f.minute = *minute;
    Scanner seconds = s;
    seconds.accept(':');
    if (auto second = seconds.digits(2)) {
      s = seconds;
      f.second = *second;
      Scanner fraction = s;
      if (fraction.acceptAny(".,")) {
        if (auto micros = fraction.fractionMicros()) {
          s = fraction;
          f.micros = *micros;
        }
      }
    }
  }

  // 3. Zone: [ ]Z, [ ]z or [ ]+-hh[[:]mm].
  if (!s.atEnd()) {
    s.accept(' ');
    char zoneSign = 0;
    if (s.acceptAny("Zz")) {
      f.hasZone = true;
    } else if (s.acceptAny("+-", &zoneSign)) {
      auto zoneHours = s.digits(2);
      if (!zoneHours) return std::nullopt;
      std::int64_t zoneMinutes = 0;
      Scanner rest = s;
      rest.accept(':');
      if (auto mm = rest.digits(2)) {
        s = rest;
        zoneMinutes = *mm;
      }
      f.hasZone = true;
      f.zoneMinutes = (zoneSign == '-' ? -1 : 1) * (*zoneHours * 60 + zoneMinutes);
    } else {
      return std::nullopt;
    }
  }
  if (!s.atEnd()) return std::nullopt;
  return f;
}

}  // namespace

DateTime DateTime::parse(std::string_view text) {
  // A compact date such as "20200101" leaves the year's length open; the longest year that lets
  // the rest match wins.
  std::optional<ParsedFields> parsed;
  for (std::size_t yearDigits = 6; yearDigits >= 4 && !parsed; --yearDigits) {
    parsed = matchWithYearDigits(text, yearDigits);
  }
  if (!parsed) throw FormatException("Invalid date format", std::string(text));
  const ParsedFields& f = *parsed;
  // A zone makes the result UTC: its offset moves the minutes back to UTC.
  const auto wall =
      wallMicros(f.year, f.month, f.day, f.hour, f.minute - f.zoneMinutes, f.second, 0, f.micros);
  if (!wall) throw FormatException("Time out of range", std::string(text));
  const Wide micros = f.hasZone ? *wall : localToInstant(*wall);
  if (!inRange(micros)) throw FormatException("Time out of range", std::string(text));
  return DateTime(static_cast<std::int64_t>(micros), f.hasZone);
}

DateTime DateTime::now() {
  const auto since = std::chrono::system_clock::now().time_since_epoch();
  return DateTime(std::chrono::duration_cast<std::chrono::microseconds>(since).count(), false);
}

DateTime DateTime::fromMicrosecondsSinceEpoch(std::int64_t microseconds, bool isUtc) {
  if (!inRange(microseconds)) throw std::out_of_range("Time out of range");
  return DateTime(microseconds, isUtc);
}

DateTime DateTime::utc(std::int64_t year, std::int64_t month, std::int64_t day, std::int64_t hour,
                       std::int64_t minute, std::int64_t second, std::int64_t millisecond,
                       std::int64_t microsecond) {
  const auto wall = wallMicros(year, month, day, hour, minute, second, millisecond, microsecond);
  if (!wall || !inRange(*wall)) throw std::out_of_range("Time out of range");
  return DateTime(static_cast<std::int64_t>(*wall), true);
}

DateTime DateTime::local(std::int64_t year, std::int64_t month, std::int64_t day, std::int64_t hour,
                         std::int64_t minute, std::int64_t second, std::int64_t millisecond,
                         std::int64_t microsecond) {
  const auto wall = wallMicros(year, month, day, hour, minute, second, millisecond, microsecond);
  if (!wall) throw std::out_of_range("Time out of range");
  const Wide micros = localToInstant(*wall);
  if (!inRange(micros)) throw std::out_of_range("Time out of range");
  return DateTime(static_cast<std::int64_t>(micros), false);
}

std::int64_t DateTime::millisecondsSinceEpoch() const { return floorDiv(micros_, 1000); }

std::int64_t DateTime::timeZoneOffsetSeconds() const {
  return isUtc_ ? 0 : localOffsetAt(floorDiv(micros_, kMicrosPerSecond));
}

DateTime::Fields DateTime::fields() const {
  std::int64_t seconds = floorDiv(micros_, kMicrosPerSecond);
  const auto subSecond = static_cast<int>(floorMod(micros_, kMicrosPerSecond));
  seconds += timeZoneOffsetSeconds();
  const CivilDate date = civilFromDays(floorDiv(seconds, kSecondsPerDay));
  const auto secondOfDay = static_cast<int>(floorMod(seconds, kSecondsPerDay));
  return {date.year,
          date.month,
          date.day,
          secondOfDay / 3600,
          secondOfDay / 60 % 60,
          secondOfDay % 60,
          subSecond / 1000,
          subSecond % 1000};
}

namespace {

// Appends `value` with at least `width` digits, zero-padded on the left.
void appendPadded(std::string& out, std::int64_t value, std::size_t width) {
  const std::string digits = std::to_string(value);
  if (digits.size() < width) out.append(width - digits.size(), '0');
  out += digits;
}

}  // namespace

std::string DateTime::format(char separator, bool isoYear) const {
  const Fields f = fields();
  const std::int64_t absYear = f.year < 0 ? -f.year : f.year;
  std::string text;
  // Years outside -9999..9999 take a sign and six digits in ISO text; otherwise at least four
  // digits with "-" before year 0.
  if (isoYear && absYear > 9999) {
    text += f.year < 0 ? '-' : '+';
    appendPadded(text, absYear, 6);
  } else {
    if (f.year < 0) text += '-';
    appendPadded(text, absYear, 4);
  }
  text += '-';
  appendPadded(text, f.month, 2);
  text += '-';
  appendPadded(text, f.day, 2);
  text += separator;
  appendPadded(text, f.hour, 2);
  text += ':';
  appendPadded(text, f.minute, 2);
  text += ':';
  appendPadded(text, f.second, 2);
  text += '.';
  appendPadded(text, f.millisecond, 3);
  if (f.microsecond != 0) appendPadded(text, f.microsecond, 3);
  if (isUtc_) text += 'Z';
  return text;
}

std::string DateTime::toString() const { return format(' ', false); }

std::string DateTime::toIso8601String() const { return format('T', true); }

std::size_t DateTime::hash() const { return hashValues("DateTime", micros_, isUtc_); }

std::ostream& operator<<(std::ostream& out, const DateTime& value) {
  return out << value.toString();
}

}  // namespace velk
