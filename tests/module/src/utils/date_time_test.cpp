/*
 * Checks how DateTime reads text, rolls over out-of-range fields, tells local from UTC values,
 * writes its two text forms, compares values and enforces its range. Local results depend on the
 * process-wide TZ variable. The fixture resets TZ to UTC before and after each test, and tests
 * that need another zone call useZone after SetUp has run. parseError turns a FormatException into
 * its message text so the failing cases can be compared as plain strings.
 */
#include "module/src/utils/date_time.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <functional>
#include <random>
#include <string>

#include "module/src/utils/exception.h"

namespace velk {
namespace {

// Local time follows TZ; each test names the zone it reads local dates in.
class DateTimeTest : public ::testing::Test {
 protected:
  // setenv only changes the environment; tzset makes the C library read TZ again so that later
  // local-time conversions use the new zone.
  static void useZone(const char* tz) {
    setenv("TZ", tz, 1);
    tzset();
  }
  // Resetting in both SetUp and TearDown keeps a zone chosen by one test from reaching any later
  // test.
  void SetUp() override { useZone("UTC0"); }
  void TearDown() override { useZone("UTC0"); }
};

// Only FormatException is caught, so any other exception, or an unexpected success (reported as
// "no error"), makes the comparison fail.
std::string parseError(const std::string& text) {
  try {
    DateTime::parse(text);
  } catch (const FormatException& e) {
    return e.what();
  }
  return "no error";
}

// Each case carries a zone, so every result must be UTC; for example "-05:30" on 13:27 gives 13:27
// + 5:30 = 18:57Z, and "+01:00" on 00:10 moves back into the previous day.
TEST_F(DateTimeTest, ParsesEveryFormOfTheGrammarWithAZone) {
  struct Case {
    const char* text;
    const char* iso;
  };
  const Case cases[] = {
      {"2012-02-27T13:27:00Z", "2012-02-27T13:27:00.000Z"},
      {"2012-02-27 13:27:00z", "2012-02-27T13:27:00.000Z"},
      {"20120227T132700Z", "2012-02-27T13:27:00.000Z"},
      {"2012-0227T13:2700Z", "2012-02-27T13:27:00.000Z"},
      {"2012-02-27T13Z", "2012-02-27T13:00:00.000Z"},
      {"2012-02-27T1327Z", "2012-02-27T13:27:00.000Z"},
      {"2012-02-27T13:27:00 Z", "2012-02-27T13:27:00.000Z"},
      // Fractions: after "." or ","; the first six digits count, the rest are dropped unrounded.
      {"2012-02-27T13:27:00.5Z", "2012-02-27T13:27:00.500Z"},
      {"2012-02-27T13:27:00,123Z", "2012-02-27T13:27:00.123Z"},
      {"2012-02-27T13:27:00.123456Z", "2012-02-27T13:27:00.123456Z"},
      {"2012-02-27T13:27:00.0000019Z", "2012-02-27T13:27:00.000001Z"},
      {"2012-02-27T13:27:00.9999999Z", "2012-02-27T13:27:00.999999Z"},
      // Offsets are subtracted to give UTC.
      {"2012-02-27T13:27:00+0100", "2012-02-27T12:27:00.000Z"},
      {"2012-02-27T13:27:00+01", "2012-02-27T12:27:00.000Z"},
      {"2012-02-27T13:27:00 -05:30", "2012-02-27T18:57:00.000Z"},
      {"2012-02-27T00:10:00+01:00", "2012-02-26T23:10:00.000Z"},
      // Years: sign and four to six digits.
      {"+002012-02-27T00:00:00Z", "2012-02-27T00:00:00.000Z"},
      {"-12345-01-01T00:00:00Z", "-012345-01-01T00:00:00.000Z"},
      {"012345-01-01T00:00:00Z", "+012345-01-01T00:00:00.000Z"},
      {"0000-01-01T00:00:00Z", "0000-01-01T00:00:00.000Z"},
      {"-0001-12-31T00:00:00Z", "-0001-12-31T00:00:00.000Z"},
  };
  // The ISO form shows three fraction digits unless the microseconds are nonzero, in which case it
  // shows six, as ".5" versus ".123456" show.
  for (const Case& c : cases) {
    const DateTime date = DateTime::parse(c.text);
    EXPECT_TRUE(date.isUtc()) << c.text;
    EXPECT_EQ(date.toIso8601String(), c.iso) << c.text;
  }
}

// Fields are not range-checked but carried into the next larger unit; for example "00:99:99" gives
// 99 s = 1 min 39 s and 100 min = 1 h 40 min, so 01:40:39.
TEST_F(DateTimeTest, FieldsBeyondTheirRangeRollOver) {
  struct Case {
    const char* text;
    const char* iso;
  };
  // Last case: month 99 is 8 years 3 months, so March 2020; day 99 runs through March (31) and
  // April (30) into June 7; 99 h adds 4 days 3 h, then 99 min and 99 s give June 11 04:40:39;
  // subtracting the offset -99:99 adds 100 h 39 min, giving June 15 09:19:39.
  const Case cases[] = {
      {"2012-13-01T00:00:00Z", "2013-01-01T00:00:00.000Z"},
      {"2012-00-10T00:00:00Z", "2011-12-10T00:00:00.000Z"},
      {"2012-02-30T00:00:00Z", "2012-03-01T00:00:00.000Z"},
      {"2011-02-29T00:00:00Z", "2011-03-01T00:00:00.000Z"},
      {"2012-03-00T00:00:00Z", "2012-02-29T00:00:00.000Z"},
      {"2012-02-27T24:00:00Z", "2012-02-28T00:00:00.000Z"},
      {"2012-12-31T23:59:60Z", "2013-01-01T00:00:00.000Z"},
      {"2012-02-27T00:99:99Z", "2012-02-27T01:40:39.000Z"},
      {"2012-99-99T99:99:99-99:99", "2020-06-15T09:19:39.000Z"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DateTime::parse(c.text).toIso8601String(), c.iso) << c.text;
  }
}

TEST_F(DateTimeTest, TextWithoutAZoneIsLocalTime) {
  // In POSIX notation "IST-5:30" means local time is UTC+5:30, so 13:27 local is 07:57Z, and a
  // bare date is midnight local, which is 18:30Z on the day before.
  useZone("IST-5:30");
  const DateTime date = DateTime::parse("2012-02-27 13:27:00.25");
  EXPECT_FALSE(date.isUtc());
  EXPECT_EQ(date.toString(), "2012-02-27 13:27:00.250");
  EXPECT_EQ(date.toIso8601String(), "2012-02-27T13:27:00.250");
  EXPECT_EQ(date.toUtc().toIso8601String(), "2012-02-27T07:57:00.250Z");
  EXPECT_EQ(DateTime::parse("2012-02-27").toUtc().toString(), "2012-02-26 18:30:00.000Z");
}

TEST_F(DateTimeTest, LocalTimeFollowsDaylightSaving) {
  // Daylight time runs from the second Sunday of March to the first Sunday of November, so noon is
  // UTC-5 (17:00Z) in January and UTC-4 (16:00Z) in July.
  useZone("EST5EDT,M3.2.0,M11.1.0");
  EXPECT_EQ(DateTime::parse("2012-01-15 12:00").toUtc().toString(), "2012-01-15 17:00:00.000Z");
  EXPECT_EQ(DateTime::parse("2012-07-15 12:00").toUtc().toString(), "2012-07-15 16:00:00.000Z");
  // A local value reads its fields back in the zone, whatever the offset at that instant.
  EXPECT_EQ(DateTime::parse("2012-07-15 12:00").hour(), 12);
  EXPECT_EQ(DateTime::parse("2012-07-15T12:00Z").toLocal().toString(), "2012-07-15 08:00:00.000");
}

TEST_F(DateTimeTest, OtherTextIsAnInvalidDateFormat) {
  // Each text must fail with the message followed by a newline and the whole input, including a
  // trailing space, a leading space, a one-digit offset hour and a zone after a bare date.
  const char* const texts[] = {
      "",
      "2012",
      "12-02-27",
      "2012-2-27",
      "2012/02/27",
      "2012-02-27T",
      "2012-02-27T1",
      "2012-02-27T13:",
      "2012-02-27T13:27:00.",
      "2012-02-27X13:27",
      "2012-02-27T13:27:00+1",
      "2012-02-27T13:27:00+01:",
      "2012-02-27T13:27:00 ",
      "2012-02-27T13:27:00Zjunk",
      "2012-02-27T13:27:00UTC",
      " 2012-02-27",
      "1234567-01-01",
      "++2012-01-01",
      "2012-02-27Z",
      "yesterday",
  };
  for (const char* text : texts) {
    EXPECT_EQ(parseError(text), std::string("FormatException: Invalid date format\n") + text)
        << text;
  }
}

TEST_F(DateTimeTest, DatesBeyondAHundredMillionDaysAreOutOfRange) {
  // The limit is 100,000,000 days times 86,400,000 ms per day; both ends are accepted exactly,
  // while one microsecond or millisecond beyond either end fails.
  EXPECT_EQ(DateTime::parse("+275760-09-13T00:00:00Z").millisecondsSinceEpoch(),
            8'640'000'000'000'000);
  EXPECT_EQ(DateTime::parse("-271821-04-20T00:00:00Z").millisecondsSinceEpoch(),
            -8'640'000'000'000'000);
  const char* const texts[] = {
      "+275760-09-13T00:00:00.000001Z",
      "-271821-04-19T23:59:59.999Z",
      "999999-12-31T00:00:00Z",
      "-999999-01-01",
  };
  for (const char* text : texts) {
    EXPECT_EQ(parseError(text), std::string("FormatException: Time out of range\n") + text);
  }
}

TEST_F(DateTimeTest, TextForms) {
  struct Case {
    DateTime date;
    const char* text;
    const char* iso;
  };
  // toString uses a space and a trailing Z and writes years as at least four digits with a sign
  // only when negative; the ISO form switches to a sign and six digits outside 0 to 9999.
  const Case cases[] = {
      {DateTime::utc(2012, 2, 27, 13, 27, 5, 7), "2012-02-27 13:27:05.007Z",
       "2012-02-27T13:27:05.007Z"},
      {DateTime::utc(2012, 2, 27, 13, 27, 5, 7, 9), "2012-02-27 13:27:05.007009Z",
       "2012-02-27T13:27:05.007009Z"},
      {DateTime::utc(999), "0999-01-01 00:00:00.000Z", "0999-01-01T00:00:00.000Z"},
      {DateTime::utc(-1), "-0001-01-01 00:00:00.000Z", "-0001-01-01T00:00:00.000Z"},
      {DateTime::utc(9999), "9999-01-01 00:00:00.000Z", "9999-01-01T00:00:00.000Z"},
      {DateTime::utc(10000), "10000-01-01 00:00:00.000Z", "+010000-01-01T00:00:00.000Z"},
      {DateTime::utc(-10000), "-10000-01-01 00:00:00.000Z", "-010000-01-01T00:00:00.000Z"},
      {DateTime::local(2012, 2, 27), "2012-02-27 00:00:00.000", "2012-02-27T00:00:00.000"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.date.toString(), c.text);
    EXPECT_EQ(c.date.toIso8601String(), c.iso);
  }
}

// Equality needs both the same microsecond instant and the same UTC or local kind; with TZ at UTC
// the local value has the same instant as utc but still compares unequal.
TEST_F(DateTimeTest, EqualOnlyForTheSameInstantAndBothUtcOrBothLocal) {
  const DateTime utc = DateTime::parse("2012-02-27T13:27:00Z");
  const DateTime sameInstant = DateTime::parse("2012-02-27T14:27:00+01:00");
  const DateTime local = DateTime::parse("2012-02-27 13:27:00");  // TZ is UTC here
  EXPECT_EQ(utc, sameInstant);
  EXPECT_EQ(std::hash<DateTime>{}(utc), std::hash<DateTime>{}(sameInstant));
  EXPECT_EQ(local.microsecondsSinceEpoch(), utc.microsecondsSinceEpoch());
  EXPECT_NE(utc, local);
  EXPECT_EQ(utc.toLocal(), local);
  EXPECT_NE(utc, DateTime::parse("2012-02-27T13:27:00.000001Z"));
}

// Texts built from the grammar's pieces, some with one character changed, either fail with a
// FormatException or give a date whose ISO text reads back equal.
TEST_F(DateTimeTest, GeneratedTextFailsCleanlyOrRoundTrips) {
  // The fixed seed makes every run generate the same texts, and a daylight-saving zone makes local
  // round trips cross offset changes.
  useZone("EST5EDT,M3.2.0,M11.1.0");
  std::mt19937 random(20231);
  // chance returns true for roughly the given percentage of draws.
  const auto chance = [&](int percent) { return static_cast<int>(random() % 100) < percent; };
  const auto digits = [&](int count) {
    std::string text;
    for (int i = 0; i < count; ++i) text += static_cast<char>('0' + random() % 10);
    return text;
  };
  int parsed = 0;
  for (int i = 0; i < 20000; ++i) {
    std::string text;
    if (chance(30)) text += chance(50) ? '-' : '+';
    text += digits(4 + random() % 3);
    if (chance(70)) text += '-';
    text += digits(2);
    if (chance(70)) text += '-';
    text += digits(2);
    if (chance(80)) {
      text += chance(50) ? 'T' : ' ';
      text += digits(2);
      if (chance(80)) text += (chance(60) ? ":" : "") + digits(2);
      if (chance(80)) text += (chance(60) ? ":" : "") + digits(2);
      if (chance(50)) text += (chance(50) ? "." : ",") + digits(1 + random() % 9);
      if (chance(30)) text += chance(50) ? " Z" : "z";
      if (chance(30))
        text += (chance(50) ? "+" : "-") + digits(2) + (chance(50) ? ":" : "") + digits(2);
    }
    // In about one text in five, one position is overwritten with a character from the grammar's
    // own alphabet, which produces near-miss inputs.
    if (chance(20)) text[random() % text.size()] = "0:-+.TZ x"[random() % 9];
    try {
      const DateTime date = DateTime::parse(text);
      ++parsed;
      // Comparing with == also checks that the UTC or local kind survives the round trip.
      EXPECT_EQ(DateTime::parse(date.toIso8601String()), date) << text;
    } catch (const FormatException&) {
    }
  }
  // Requiring over 5000 successes keeps the test from passing merely because almost every
  // generated text is rejected.
  EXPECT_GT(parsed, 5000);
}

TEST_F(DateTimeTest, ConstructionOutOfRangeThrows) {
  // Construction from numbers reports range errors as std::out_of_range, unlike parse, which
  // reports a FormatException.
  EXPECT_THROW(DateTime::fromMicrosecondsSinceEpoch(DateTime::kMaxMicrosecondsSinceEpoch + 1),
               std::out_of_range);
  EXPECT_THROW(DateTime::utc(300000), std::out_of_range);
  EXPECT_NO_THROW(DateTime::fromMicrosecondsSinceEpoch(-DateTime::kMaxMicrosecondsSinceEpoch));
}

}  // namespace
}  // namespace velk
