/*
 * Tests the Time singleton's conversions between unix seconds, datetime dictionaries and ISO 8601
 * style strings on the proleptic Gregorian calendar, including year 0 and negative years. It
 * checks leap-year rules, which string forms the parser accepts or reduces to 0 or -1, and the
 * exact error reported for each bad field. It also covers defaults for partial dictionaries,
 * offset strings and copies of the OS clock records. A last test checks that a second Time object
 * cannot replace the singleton.
 */
#include "core/bind/time.h"

#include "core/error/error_capture.h"
#include "core/os/os.h"
#include "core/variant/variant.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Stringifies a Variant, which prints dictionaries with their keys in insertion order.
std::string time_test_text(const Variant &p_value) {
    return std::string(p_value.stringify().utf8().get_data());
}

// Shared accessor so each test reads the one Time object.
const Time &time_singleton() {
    return *Time::get_singleton();
}

} // namespace

TEST(Time, UnixTimeToDictionaryAndText) {
    // Weekday numbering starts with Sunday at 0: the epoch was a Thursday, so 4. -62167219200 is
    // 719528 days of 86400 seconds before the epoch, the start of year 0, and year -1 prints as
    // "-001" in four characters.
    const struct {
        int64_t unix_time;
        const char *dict;
        const char *text;
    } cases[] = {
        {0, "{ \"year\": 1970, \"month\": 1, \"day\": 1, \"weekday\": 4, \"hour\": 0, \"minute\": 0, \"second\": 0 }",
         "1970-01-01T00:00:00"},
        {-1,
         "{ \"year\": 1969, \"month\": 12, \"day\": 31, \"weekday\": 3, \"hour\": 23, \"minute\": 59, \"second\": 59 }",
         "1969-12-31T23:59:59"},
        {1000000000,
         "{ \"year\": 2001, \"month\": 9, \"day\": 9, \"weekday\": 0, \"hour\": 1, \"minute\": 46, \"second\": 40 }",
         "2001-09-09T01:46:40"},
        {-62167219200,
         "{ \"year\": 0, \"month\": 1, \"day\": 1, \"weekday\": 6, \"hour\": 0, \"minute\": 0, \"second\": 0 }",
         "0000-01-01T00:00:00"},
        {-62167219201,
         "{ \"year\": -1, \"month\": 12, \"day\": 31, \"weekday\": 5, \"hour\": 23, \"minute\": 59, \"second\": 59 }",
         "-001-12-31T23:59:59"},
        // Leap days: 2000 and year -4 have a 29 February.
        {951782400,
         "{ \"year\": 2000, \"month\": 2, \"day\": 29, \"weekday\": 2, \"hour\": 0, \"minute\": 0, \"second\": 0 }",
         "2000-02-29T00:00:00"},
        {-2203891200,
         "{ \"year\": 1900, \"month\": 3, \"day\": 1, \"weekday\": 4, \"hour\": 0, \"minute\": 0, \"second\": 0 }",
         "1900-03-01T00:00:00"},
        {253402300799,
         "{ \"year\": 9999, \"month\": 12, \"day\": 31, \"weekday\": 5, \"hour\": 23, \"minute\": 59, \"second\": 59 }",
         "9999-12-31T23:59:59"},
    };
    const Time &time = time_singleton();
    // Each case is checked as a dictionary, as text, and by converting the dictionary back to
    // seconds.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.unix_time);
        EXPECT_EQ(time_test_text(time.get_datetime_dict_from_unix_time(c.unix_time)), c.dict);
        EXPECT_EQ(time_test_text(time.get_datetime_string_from_unix_time(c.unix_time)), c.text);
        // The dictionary converts back to the same moment.
        EXPECT_EQ(time.get_unix_time_from_datetime_dict(time.get_datetime_dict_from_unix_time(c.unix_time)),
                  c.unix_time);
    }
    // Passing true puts a space between date and time instead of "T".
    EXPECT_EQ(time_test_text(time.get_datetime_string_from_unix_time(0, true)), "1970-01-01 00:00:00");
    EXPECT_EQ(time_test_text(time.get_date_string_from_unix_time(-1)), "1969-12-31");
    // One second before the epoch is the day's last second, not a negative time.
    EXPECT_EQ(time_test_text(time.get_time_string_from_unix_time(-1)), "23:59:59");
    EXPECT_EQ(time_test_text(time.get_date_dict_from_unix_time(0)),
              "{ \"year\": 1970, \"month\": 1, \"day\": 1, \"weekday\": 4 }");
    // 45045 seconds is 12 * 3600 + 30 * 60 + 45, so 12:30:45.
    EXPECT_EQ(time_test_text(time.get_time_dict_from_unix_time(45045)),
              "{ \"hour\": 12, \"minute\": 30, \"second\": 45 }");
}

// A year is leap if divisible by 4, except centuries not divisible by 400; year 0 and -400 qualify
// and -100 does not.
TEST(Time, LeapYearsOfTheProlepticCalendar) {
    const Time &time = time_singleton();
    const struct {
        int64_t year;
        bool leap;
    } years[] = {{2000, true}, {1900, false}, {2024, true},  {2023, false},
                 {0, true},    {-4, true},    {-100, false}, {-400, true}};
    for (const auto &y : years) {
        SCOPED_TRACE(y.year);
        Dictionary feb29;
        feb29["year"] = y.year;
        feb29["month"] = 2;
        feb29["day"] = 29;
        ErrorCapture capture;
        // An invalid 29 February gives an empty string and exactly one report; a valid one gives
        // text and no report.
        const String text = time.get_datetime_string_from_datetime_dict(feb29, false);
        EXPECT_EQ(text.is_empty(), !y.leap);
        EXPECT_EQ(capture.reports.size(), y.leap ? 0u : 1u);
    }
}

TEST(Time, TextToUnixTimeAndDictionary) {
    const Time &time = time_singleton();
    const struct {
        const char *text;
        int64_t unix_time;
    } cases[] = {
        {"", 0},
        {"12345", 0},
        {"12:30:45", 45045},
        {"2024-03-01", 1709251200},
        {"2024-03-01T12:30:45", 1709296245},
        {"2024-03-01 12:30:45", 1709296245},
        {"12:30:45.678", 45045},
        {"2024-03-01T12:30:45Z", 1709296245},
        {"2024-03-01T12:30:45+05:30", 1709296245},
        {"-0044-03-15", -63549360000},
        {"T12:00:00", 43200},
    };
    // A time alone counts seconds from the epoch day, so "T12:00:00" is 12 * 3600.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(time.get_unix_time_from_datetime_string(c.text), c.unix_time);
    }
    // Parsing builds the dictionary without checking the day, so 30 February is kept and a weekday
    // is filled in.
    EXPECT_EQ(
        time_test_text(time.get_datetime_dict_from_datetime_string("2023-02-30", true)),
        "{ \"year\": 2023, \"month\": 2, \"day\": 30, \"weekday\": 4, \"hour\": 0, \"minute\": 0, \"second\": 0 }");
    // With false, the weekday entry is left out of the dictionary.
    EXPECT_EQ(time_test_text(time.get_datetime_dict_from_datetime_string("1970-01-01T00:00:00", false)),
              "{ \"year\": 1970, \"month\": 1, \"day\": 1, \"hour\": 0, \"minute\": 0, \"second\": 0 }");
}

TEST(Time, BadInputIsReportedWithItsValue) {
    const Time &time = time_singleton();
    struct Case {
        const char *name;
        Dictionary dict;
        const char *message;
    };
    // Builds a full dictionary so each case sets exactly one faulty field.
    auto dict_of = [](int64_t p_year, int p_month, int p_day, int p_hour, int p_minute, int p_second) {
        Dictionary d;
        d["year"] = p_year;
        d["month"] = p_month;
        d["day"] = p_day;
        d["hour"] = p_hour;
        d["minute"] = p_minute;
        d["second"] = p_second;
        return d;
    };
    // Messages differ by value: zero month or day adds the 1-indexed note, negatives get the short
    // form, and month 13 points to the enum.
    const Case cases[] = {
        {"month 0", dict_of(2000, 0, 1, 0, 0, 0),
         "Invalid month value of: 0, months are 1-indexed and cannot be 0. See the Time.Month enum for valid values."},
        {"month -1", dict_of(2000, -1, 1, 0, 0, 0), "Invalid month value of: -1."},
        {"month 13", dict_of(2000, 13, 1, 0, 0, 0),
         "Invalid month value of: 13. See the Time.Month enum for valid values."},
        {"hour 24", dict_of(2000, 1, 1, 24, 0, 0), "Invalid hour value of: 24."},
        {"minute -1", dict_of(2000, 1, 1, 0, -1, 0), "Invalid minute value of: -1."},
        {"second 60", dict_of(2000, 1, 1, 0, 0, 60), "Invalid second value of: 60 (leap seconds are not supported)."},
        {"day 0", dict_of(2000, 1, 0, 0, 0, 0), "Invalid day value of: 0, days are 1-indexed and cannot be 0."},
        {"day -3", dict_of(2000, 1, -3, 0, 0, 0), "Invalid day value of: -3."},
        {"1900-02-29", dict_of(1900, 2, 29, 0, 0, 0),
         "Invalid day value of: 29 which is larger than the maximum for this month, 28."},
        // The month is checked before the hour.
        {"two faults", dict_of(2000, 13, 1, 99, 0, 0),
         "Invalid month value of: 13. See the Time.Month enum for valid values."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ErrorCapture capture;
        // Both conversions fail on each case, hence two reports; only the first message is
        // compared.
        EXPECT_EQ(time.get_unix_time_from_datetime_dict(c.dict), 0);
        EXPECT_TRUE(time.get_datetime_string_from_datetime_dict(c.dict, false).is_empty());
        ASSERT_EQ(capture.reports.size(), 2u);
        EXPECT_EQ(capture.reports[0].message, c.message);
    }

    const struct {
        const char *text;
        int64_t unix_time;
        const char *message;
    } texts[] = {
        {"2024-01-01T", -1, "Invalid ISO 8601 time string."},
        {"2024-01T10:00:00", -1, "Invalid ISO 8601 date string."},
        {"2023-02-30", 0, "Invalid day value of: 30 which is larger than the maximum for this month, 28."},
    };
    for (const auto &t : texts) {
        SCOPED_TRACE(t.text);
        ErrorCapture capture;
        EXPECT_EQ(time.get_unix_time_from_datetime_string(t.text), t.unix_time);
        ASSERT_EQ(capture.reports.size(), 1u);
        EXPECT_EQ(capture.reports[0].message, t.message);
    }

    ErrorCapture capture;
    // The two functions' messages for an empty dictionary differ only in the trailing period.
    EXPECT_EQ(time.get_unix_time_from_datetime_dict(Dictionary()), 0);
    EXPECT_TRUE(time.get_datetime_string_from_datetime_dict(Dictionary(), false).is_empty());
    ASSERT_EQ(capture.reports.size(), 2u);
    EXPECT_EQ(capture.reports[0].message, "Invalid datetime Dictionary: Dictionary is empty");
    EXPECT_EQ(capture.reports[1].message, "Invalid datetime Dictionary: Dictionary is empty.");
    // An unparseable string gives an empty dictionary.
    EXPECT_TRUE(time.get_datetime_dict_from_datetime_string("2024-01-01T", true).is_empty());
}

TEST(Time, PartialDictionariesTakeDefaults) {
    const Time &time = time_singleton();
    Dictionary only_year;
    only_year["year"] = 2001;
    only_year["weekday"] = 6; // Ignored.
    // Missing month and day default to 1, and missing time fields to 0.
    EXPECT_EQ(time_test_text(time.get_datetime_string_from_datetime_dict(only_year, true)), "2001-01-01 00:00:00");
    Dictionary only_hour;
    only_hour["hour"] = 1;
    // With no date given, the date is the epoch day, so one hour is 3600 seconds.
    EXPECT_EQ(time.get_unix_time_from_datetime_dict(only_hour), 3600);
}

TEST(Time, OffsetText) {
    const Time &time = time_singleton();
    const struct {
        int64_t minutes;
        const char *text;
    } cases[] = {{-330, "-05:30"}, {0, "+00:00"}, {1500, "+25:00"}, {60, "+01:00"}};
    for (const auto &c : cases) {
        EXPECT_EQ(time_test_text(time.get_offset_string_from_offset_minutes(c.minutes)), c.text);
    }
}

TEST(Time, SystemQueriesCopyTheOSRecords) {
    const Time &time = time_singleton();
    // Passing true asks for UTC; the dictionary has eight keys with "dst" last, at index 7.
    const Dictionary now = time.get_datetime_dict_from_system(true);
    ASSERT_EQ(now.size(), 8);
    EXPECT_EQ(time_test_text(now.get_key_list()[7]), "dst");
    EXPECT_EQ(Variant(now["dst"]).get_type(), Variant::BOOL);
    // The fields are copied from the OS record, so year and weekday match a direct query.
    const OS::DateTimeRecord record = OS::get_singleton()->get_datetime(true);
    EXPECT_EQ(int64_t(now["year"]), record.year);
    EXPECT_EQ(int(now["weekday"]), record.weekday);

    const Dictionary zone = time.get_time_zone_from_system();
    EXPECT_EQ(time_test_text(zone.get_key_list()[0]), "bias");
    EXPECT_EQ(time_test_text(zone.get_key_list()[1]), "name");
    // A date is ten characters (YYYY-MM-DD) and a time eight (HH:MM:SS).
    EXPECT_EQ(time.get_date_string_from_system(true).length(), 10);
    EXPECT_EQ(time.get_time_string_from_system().length(), 8);
    // The second argument puts a space at index 10 where the date ends.
    EXPECT_EQ(time.get_datetime_string_from_system(false, true)[10], ' ');
    EXPECT_GT(time.get_unix_time_from_system(), 1.7e9);
    // The milliseconds are read first, so they can be at most the later microsecond reading
    // divided by 1000, plus one.
    EXPECT_LE(time.get_ticks_msec(), time.get_ticks_usec() / 1000 + 1);
}

TEST(Time, OneSingleton) {
    Time *first = Time::get_singleton();
    ASSERT_NE(first, nullptr);
    {
        ErrorCapture capture;
        // Constructing a second Time reports an error and leaves the singleton pointer on the
        // first.
        Time *second = memnew(Time);
        EXPECT_EQ(capture.reports.at(0).message, "Singleton for Time already exists.");
        EXPECT_EQ(Time::get_singleton(), first);
        // Deleting the extra object does not clear the singleton.
        memdelete(second);
    }
    EXPECT_EQ(Time::get_singleton(), first);
}
