/*
 * Converts between Unix seconds, calendar fields, dictionaries and ISO 8601 style text using the
 * Gregorian rules for all signed years, and reads the system clock through the OS singleton. Every
 * path meets in the DateTime struct. Seconds become a day number and a time of day; the day number
 * becomes a year through year_start_day, then a month by walking the month table, and the reverse
 * direction sums the same pieces. Text enters through parse_datetime_string and dictionaries
 * through datetime_of_dict, and validate guards the paths that turn them into text or seconds.
 * Time publishes itself as a singleton and refuses a second instance.
 */
#include "core/bind/time.h"

#include "core/object/class_db.h"
#include "core/os/os.h"
#include "core/variant/vformat.h"

#include <cmath>

namespace time_impl {

constexpr int64_t SECONDS_PER_DAY = 86400;
// 1970-01-01 counted in days from 0000-01-01.
constexpr int64_t DAYS_TO_EPOCH = 719528;

// Days per month: row 0 is for common years and row 1 for leap years, indexed by is_leap_year
// converted to 0 or 1.
constexpr uint8_t MONTH_DAYS_TABLE[2][12] = {
    {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31},
    {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31},
};

// Remainders of signed division: year 0, -4 and -400 are leap years, -100 is not.
bool is_leap_year(int64_t p_year) {
    return p_year % 4 == 0 && (p_year % 100 != 0 || p_year % 400 == 0);
}

// Division rounding toward negative infinity, unlike C++ division, which truncates: floor_div(-1,
// 4) gives -1 where -1 / 4 gives 0. p_b must not be zero.
int64_t floor_div(int64_t p_a, int64_t p_b) {
    const int64_t q = p_a / p_b;
    return (p_a % p_b != 0 && ((p_a < 0) != (p_b < 0))) ? q - 1 : q;
}

// The remainder takes the sign of p_b: floor_mod(-1, 86400) is 86399, which places one second
// before the epoch at 23:59:59.
int64_t floor_mod(int64_t p_a, int64_t p_b) {
    return p_a - floor_div(p_a, p_b) * p_b;
}

// The day on which a year begins, counted from 0000-01-01.
int64_t year_start_day(int64_t p_year) {
    // For positive years this counts leap years in [0, p_year), with year 0 included through the
    // +1. For other years it counts leap years in [p_year, 0) and negates the count. Example: for
    // 1970, y = 1969 gives 492 - 19 + 4 + 1 = 478 leap years, and 365 * 1970 + 478 = 719528, the
    // epoch day. For -4 the count is 1, so the year starts at -1461.
    int64_t leap_years;
    if (p_year > 0) {
        const int64_t y = p_year - 1;
        leap_years = floor_div(y, 4) - floor_div(y, 100) + floor_div(y, 400) + 1;
    } else {
        const int64_t y = -p_year;
        leap_years = -(floor_div(y, 4) - floor_div(y, 100) + floor_div(y, 400));
    }
    return 365 * p_year + leap_years;
}

struct DateTime {
    // The defaults are the epoch, 1970-01-01 00:00:00, with weekday number 4. datetime_of_dict and
    // a separator-free parse leave them in place.
    int64_t year = 1970;
    int32_t month = 1;
    int32_t day = 1;
    int32_t weekday = 4;
    int32_t hour = 0;
    int32_t minute = 0;
    int32_t second = 0;
};

int64_t day_number_of_unix_time(int64_t p_unix_time) {
    // Floors in double so that times before the epoch fall on the previous day: -1 gives day -1,
    // not 0.
    return int64_t(std::floor(double(p_unix_time) / double(SECONDS_PER_DAY)));
}

int32_t weekday_of_day_number(int64_t p_day_number) {
    // Day 0 is 1970-01-01 with weekday 4. The result stays in 0..6 for negative days; for example,
    // day -1 gives 3.
    return int32_t(floor_mod(p_day_number + 4, 7));
}

void set_time_of_day(int64_t p_unix_time, DateTime &r_datetime) {
    const int64_t s = floor_mod(p_unix_time, SECONDS_PER_DAY);
    // s is in 0..86399 even for negative times, so the hour is 0..23; 3661 gives 01:01:01.
    r_datetime.hour = int32_t(s / 3600);
    r_datetime.minute = int32_t((s / 60) % 60);
    r_datetime.second = int32_t(s % 60);
}

// Constant time: one estimate of the year and at most one correction each way.
void set_date_of_day_number(int64_t p_day_number, DateTime &r_datetime) {
    const int64_t f = p_day_number + DAYS_TO_EPOCH;
    // f counts days from 0000-01-01. 146097 is the day count of 400 Gregorian years (400 * 365 +
    // 97), so 400f / 146097 lands on or next to the year. For day 0, f = 719528 gives 287811200 /
    // 146097 = 1970, which neither correction changes.
    int64_t year = floor_div(400 * f, 146097);
    if (year_start_day(year) > f) {
        year--;
    }
    if (year_start_day(year + 1) <= f) {
        year++;
    }
    int64_t remaining = f - year_start_day(year);
    const uint8_t *month_days = MONTH_DAYS_TABLE[is_leap_year(year)];
    int month = 0;
    // Stops at month index 11, so December takes whatever remains. remaining is below the year's
    // length, so the day stays within its month.
    while (month < 11 && remaining >= month_days[month]) {
        remaining -= month_days[month];
        month++;
    }
    r_datetime.year = year;
    r_datetime.month = month + 1;
    r_datetime.day = int32_t(remaining + 1);
    r_datetime.weekday = weekday_of_day_number(p_day_number);
}

DateTime datetime_of_unix_time(int64_t p_unix_time) {
    DateTime datetime;
    set_date_of_day_number(day_number_of_unix_time(p_unix_time), datetime);
    set_time_of_day(p_unix_time, datetime);
    return datetime;
}

// Months outside 1..12 count no days before them; callers validate first.
int64_t day_number_of_date(int64_t p_year, int32_t p_month, int32_t p_day) {
    const uint8_t *month_days = MONTH_DAYS_TABLE[is_leap_year(p_year)];
    int64_t days = year_start_day(p_year) - DAYS_TO_EPOCH;
    for (int32_t m = 1; m < p_month && m <= 12; m++) {
        days += month_days[m - 1];
    }
    // Example: 1970-03-01 gives 0 + 31 + 28 + 0 = 59.
    return days + (p_day - 1);
}

int64_t unix_time_of(const DateTime &p_datetime) {
    // Example: 1970-01-02 00:00:01 gives 1 * 86400 + 1 = 86401.
    return day_number_of_date(p_datetime.year, p_datetime.month, p_datetime.day) * SECONDS_PER_DAY +
           int64_t(p_datetime.hour) * 3600 + int64_t(p_datetime.minute) * 60 + p_datetime.second;
}

// Reports the first value out of range, in the fixed order of the checks.
bool validate(const DateTime &p_datetime) {
    const int32_t month = p_datetime.month;
    const int32_t day = p_datetime.day;
    const int32_t hour = p_datetime.hour;
    const int32_t minute = p_datetime.minute;
    const int32_t second = p_datetime.second;
    // The month is checked before any day check because the day limit indexes the month table with
    // month - 1, which needs 1..12.
    ERR_FAIL_COND_V_MSG(month == 0, false,
                        "Invalid month value of: " + itos(month) +
                            ", months are 1-indexed and cannot be 0. See the Time.Month enum for valid values.");
    ERR_FAIL_COND_V_MSG(month < 0, false, "Invalid month value of: " + itos(month) + ".");
    ERR_FAIL_COND_V_MSG(month > 12, false,
                        "Invalid month value of: " + itos(month) + ". See the Time.Month enum for valid values.");
    ERR_FAIL_COND_V_MSG(hour > 23, false, "Invalid hour value of: " + itos(hour) + ".");
    ERR_FAIL_COND_V_MSG(hour < 0, false, "Invalid hour value of: " + itos(hour) + ".");
    ERR_FAIL_COND_V_MSG(minute > 59, false, "Invalid minute value of: " + itos(minute) + ".");
    ERR_FAIL_COND_V_MSG(minute < 0, false, "Invalid minute value of: " + itos(minute) + ".");
    ERR_FAIL_COND_V_MSG(second > 59, false,
                        "Invalid second value of: " + itos(second) + " (leap seconds are not supported).");
    ERR_FAIL_COND_V_MSG(second < 0, false, "Invalid second value of: " + itos(second) + ".");
    ERR_FAIL_COND_V_MSG(day == 0, false,
                        "Invalid day value of: " + itos(day) + ", days are 1-indexed and cannot be 0.");
    ERR_FAIL_COND_V_MSG(day < 0, false, "Invalid day value of: " + itos(day) + ".");
    // The year itself is never range-checked; it only picks the table row, so 2024-02-29 passes
    // and 2023-02-29 fails.
    const uint8_t days_in_this_month = MONTH_DAYS_TABLE[is_leap_year(p_datetime.year)][month - 1];
    ERR_FAIL_COND_V_MSG(day > days_in_this_month, false,
                        "Invalid day value of: " + itos(day) + " which is larger than the maximum for this month, " +
                            itos(days_in_this_month) + ".");
    return true;
}

DateTime datetime_of_dict(const Dictionary &p_datetime) {
    DateTime datetime;
    // Missing keys take the epoch defaults. weekday is never read, so a wrong weekday in the
    // dictionary has no effect.
    datetime.year = int64_t(p_datetime.get("year", 1970));
    datetime.month = int32_t(p_datetime.get("month", 1));
    datetime.day = int32_t(p_datetime.get("day", 1));
    datetime.hour = int32_t(p_datetime.get("hour", 0));
    datetime.minute = int32_t(p_datetime.get("minute", 0));
    datetime.second = int32_t(p_datetime.get("second", 0));
    return datetime;
}

// Integer reading of a text: characters that are neither digits nor signs are skipped
// before the number, and it ends at the first non-digit after it.
int32_t text_to_int(const String &p_text) {
    int i = 0;
    const int len = p_text.length();
    int sign = 1;
    int64_t value = 0;
    bool digits = false;
    for (; i < len; i++) {
        const char32_t c = p_text[i];
        if (c >= '0' && c <= '9') {
            digits = true;
            value = value * 10 + (c - '0');
            // The value stops growing once it passes INT32_MAX and saturates: '99999999999' gives
            // INT32_MAX, or INT32_MIN with a minus sign, so '-2147483648' still reads exactly.
            if (value > INT32_MAX) {
                return sign > 0 ? INT32_MAX : INT32_MIN;
            }
        } else if (digits) {
            break;
        } else if (c == '-') {
            // Each minus before the first digit flips the sign, so '--5' reads as 5. Text with no
            // digits reads as 0.
            sign = -sign;
        } else if (c == '+') {
            // Keeps the sign.
        }
    }
    return int32_t(sign * value);
}

// Splits at a delimiter, dropping empty parts, and reads each part as an integer.
Vector<int32_t> split_ints(const String &p_text, char32_t p_delimiter) {
    Vector<int32_t> numbers;
    // Empty parts are dropped, so the leading minus of '-0044-03-15' yields [44, 3, 15]. The sign
    // is handled through parse_date's p_negative_year instead.
    for (const String &part : p_text.split(String() + p_delimiter, false)) {
        numbers.push_back(text_to_int(part));
    }
    return numbers;
}

// The date and time parts of a text split at its first separator, keeping empty parts.
bool split_date_and_time(const String &p_text, char32_t p_separator, String &r_date, String &r_time) {
    // Parts after the second are ignored. A trailing separator leaves an empty time part, which
    // parse_time then rejects.
    const Vector<String> array = p_text.split(String() + p_separator, true);
    ERR_FAIL_COND_V_MSG(array.size() < 2, false, "Invalid ISO 8601 date/time string.");
    r_date = array[0];
    r_time = array[1];
    return true;
}

bool parse_date(const String &p_date, bool p_negative_year, DateTime &r_datetime) {
    const Vector<int32_t> array = split_ints(p_date, '-');
    // Numbers after the third are ignored; fewer than three fail with an error.
    ERR_FAIL_COND_V_MSG(array.size() < 3, false, "Invalid ISO 8601 date string.");
    r_datetime.year = p_negative_year ? -int64_t(array[0]) : int64_t(array[0]);
    r_datetime.month = array[1];
    r_datetime.day = array[2];
    return true;
}

bool parse_time(const String &p_time, DateTime &r_datetime) {
    const Vector<int32_t> array = split_ints(p_time, ':');
    ERR_FAIL_COND_V_MSG(array.size() < 3, false, "Invalid ISO 8601 time string.");
    r_datetime.hour = array[0];
    r_datetime.minute = array[1];
    r_datetime.second = array[2];
    return true;
}

bool parse_datetime_string(const String &p_text, DateTime &r_datetime) {
    // Detected here because split_ints drops the minus at index 0 as an empty leading part.
    const bool negative_year = p_text.length() > 0 && p_text[0] == '-';
    String date;
    String time;
    // T is tried before space, and find > 0 ignores a separator at index 0. So 'T12:00:00' skips
    // both and reaches the time branch, where text_to_int skips the T and reads 12.
    for (const char32_t separator : {U'T', U' '}) {
        String separator_text;
        separator_text += separator;
        if (p_text.find(separator_text) > 0) {
            return split_date_and_time(p_text, separator, date, time) && parse_date(date, negative_year, r_datetime) &&
                   parse_time(time, r_datetime);
        }
    }
    // Searching from index 1 ignores a leading minus, so text like '-5' with no other dash is not
    // read as a date.
    if (p_text.find("-", 1) >= 1) {
        return parse_date(p_text, negative_year, r_datetime);
    }
    if (p_text.find(":") > 0) {
        return parse_time(p_text, r_datetime);
    }
    // With no separator at all, r_datetime is left untouched and parsing still succeeds, so empty
    // text yields the epoch defaults.
    return true;
}

String date_text(const DateTime &p_datetime) {
    // Zero-padded to at least four digits for the year and two for each other field; longer values
    // are printed in full.
    return vformat("%04d-%02d-%02d", p_datetime.year, p_datetime.month, p_datetime.day);
}

String time_text(const DateTime &p_datetime) {
    return vformat("%02d:%02d:%02d", p_datetime.hour, p_datetime.minute, p_datetime.second);
}

String datetime_text(const DateTime &p_datetime, bool p_use_space) {
    return date_text(p_datetime) + (p_use_space ? " " : "T") + time_text(p_datetime);
}

void put_date(const DateTime &p_datetime, Dictionary &r_dict) {
    // Writes into the caller's dictionary, so put_date and put_time can fill one dictionary
    // together.
    r_dict["year"] = p_datetime.year;
    r_dict["month"] = p_datetime.month;
    r_dict["day"] = p_datetime.day;
    r_dict["weekday"] = p_datetime.weekday;
}

void put_time(const DateTime &p_datetime, Dictionary &r_dict) {
    r_dict["hour"] = p_datetime.hour;
    r_dict["minute"] = p_datetime.minute;
    r_dict["second"] = p_datetime.second;
}

// A field-by-field copy of the OS record. The month goes through uint8_t, and the weekday comes
// from the OS rather than being computed.
DateTime datetime_of_record(const OS::DateTimeRecord &p_record) {
    DateTime datetime;
    datetime.year = p_record.year;
    datetime.month = uint8_t(p_record.month);
    datetime.day = p_record.day;
    datetime.weekday = p_record.weekday;
    datetime.hour = p_record.hour;
    datetime.minute = p_record.minute;
    datetime.second = p_record.second;
    return datetime;
}

} // namespace time_impl

// --- Conversions -----------------------------------------------------------------------------------------------

Dictionary Time::get_datetime_dict_from_unix_time(int64_t p_unix_time_val) const {
    const time_impl::DateTime datetime = time_impl::datetime_of_unix_time(p_unix_time_val);
    Dictionary dict;
    time_impl::put_date(datetime, dict);
    time_impl::put_time(datetime, dict);
    return dict;
}

Dictionary Time::get_date_dict_from_unix_time(int64_t p_unix_time_val) const {
    Dictionary dict;
    // Each partial getter converts the whole date and time, then copies only its half.
    time_impl::put_date(time_impl::datetime_of_unix_time(p_unix_time_val), dict);
    return dict;
}

Dictionary Time::get_time_dict_from_unix_time(int64_t p_unix_time_val) const {
    Dictionary dict;
    time_impl::put_time(time_impl::datetime_of_unix_time(p_unix_time_val), dict);
    return dict;
}

String Time::get_datetime_string_from_unix_time(int64_t p_unix_time_val, bool p_use_space) const {
    return time_impl::datetime_text(time_impl::datetime_of_unix_time(p_unix_time_val), p_use_space);
}

String Time::get_date_string_from_unix_time(int64_t p_unix_time_val) const {
    return time_impl::date_text(time_impl::datetime_of_unix_time(p_unix_time_val));
}

String Time::get_time_string_from_unix_time(int64_t p_unix_time_val) const {
    return time_impl::time_text(time_impl::datetime_of_unix_time(p_unix_time_val));
}

Dictionary Time::get_datetime_dict_from_datetime_string(const String &p_datetime, bool p_weekday) const {
    time_impl::DateTime datetime;
    // A failed parse gives an empty Dictionary. A successful one is returned without validate, so
    // out-of-range fields such as hour 25 pass through.
    if (!time_impl::parse_datetime_string(p_datetime, datetime)) {
        return Dictionary();
    }
    Dictionary dict;
    dict["year"] = datetime.year;
    dict["month"] = uint8_t(datetime.month);
    dict["day"] = datetime.day;
    if (p_weekday) {
        // Not validated here: a month outside 1..12 counts the days of the months that exist.
        dict["weekday"] = time_impl::weekday_of_day_number(
            time_impl::day_number_of_date(datetime.year, uint8_t(datetime.month), datetime.day));
    }
    dict["hour"] = datetime.hour;
    dict["minute"] = datetime.minute;
    dict["second"] = datetime.second;
    return dict;
}

String Time::get_datetime_string_from_datetime_dict(const Dictionary &p_datetime, bool p_use_space) const {
    // The empty check comes first so the error names the cause; a non-empty dictionary still falls
    // back to defaults for missing keys.
    ERR_FAIL_COND_V_MSG(p_datetime.is_empty(), "", "Invalid datetime Dictionary: Dictionary is empty.");
    const time_impl::DateTime datetime = time_impl::datetime_of_dict(p_datetime);
    if (!time_impl::validate(datetime)) {
        return "";
    }
    return time_impl::datetime_text(datetime, p_use_space);
}

int64_t Time::get_unix_time_from_datetime_dict(const Dictionary &p_datetime) const {
    // Returns 0 for both an empty and an invalid dictionary, after logging an error.
    ERR_FAIL_COND_V_MSG(p_datetime.is_empty(), 0, "Invalid datetime Dictionary: Dictionary is empty");
    const time_impl::DateTime datetime = time_impl::datetime_of_dict(p_datetime);
    if (!time_impl::validate(datetime)) {
        return 0;
    }
    return time_impl::unix_time_of(datetime);
}

int64_t Time::get_unix_time_from_datetime_string(const String &p_datetime) const {
    time_impl::DateTime datetime;
    if (!time_impl::parse_datetime_string(p_datetime, datetime)) {
        // -1 marks text that could not be parsed, and 0 marks text that parsed to out-of-range
        // fields; both cases also log an error.
        return -1;
    }
    if (!time_impl::validate(datetime)) {
        return 0;
    }
    return time_impl::unix_time_of(datetime);
}

String Time::get_offset_string_from_offset_minutes(int64_t p_offset_minutes) const {
    const bool negative = p_offset_minutes < 0;
    // Sign and magnitude are split so the minutes are never negative: -90 gives '-01:30', 330
    // gives '+05:30' and 0 gives '+00:00'.
    const int64_t magnitude = negative ? -p_offset_minutes : p_offset_minutes;
    return vformat("%s%02d:%02d", negative ? "-" : "+", magnitude / 60, magnitude % 60);
}

// --- System clock ------------------------------------------------------------------------------------------------

Dictionary Time::get_datetime_dict_from_system(bool p_utc) const {
    // The record is read once, so the date, time and dst fields all come from the same moment;
    // converting it twice only copies fields.
    const OS::DateTimeRecord record = OS::get_singleton()->get_datetime(p_utc);
    Dictionary dict;
    time_impl::put_date(time_impl::datetime_of_record(record), dict);
    time_impl::put_time(time_impl::datetime_of_record(record), dict);
    dict["dst"] = record.dst;
    return dict;
}

Dictionary Time::get_date_dict_from_system(bool p_utc) const {
    Dictionary dict;
    time_impl::put_date(time_impl::datetime_of_record(OS::get_singleton()->get_datetime(p_utc)), dict);
    return dict;
}

Dictionary Time::get_time_dict_from_system(bool p_utc) const {
    Dictionary dict;
    time_impl::put_time(time_impl::datetime_of_record(OS::get_singleton()->get_datetime(p_utc)), dict);
    return dict;
}

String Time::get_datetime_string_from_system(bool p_utc, bool p_use_space) const {
    return time_impl::datetime_text(time_impl::datetime_of_record(OS::get_singleton()->get_datetime(p_utc)),
                                    p_use_space);
}

String Time::get_date_string_from_system(bool p_utc) const {
    return time_impl::date_text(time_impl::datetime_of_record(OS::get_singleton()->get_datetime(p_utc)));
}

String Time::get_time_string_from_system(bool p_utc) const {
    return time_impl::time_text(time_impl::datetime_of_record(OS::get_singleton()->get_datetime(p_utc)));
}

Dictionary Time::get_time_zone_from_system() const {
    // bias and name are copied from the OS record unchanged.
    const OS::TimeZoneRecord info = OS::get_singleton()->get_time_zone_info();
    Dictionary dict;
    dict["bias"] = info.bias;
    dict["name"] = info.name;
    return dict;
}

double Time::get_unix_time_from_system() const {
    return OS::get_singleton()->get_unix_time();
}

uint64_t Time::get_ticks_msec() const {
    return OS::get_singleton()->get_ticks_msec();
}

uint64_t Time::get_ticks_usec() const {
    return OS::get_singleton()->get_ticks_usec();
}

void Time::_bind_methods() {
    // Methods bound without DEFVAL entries, such as get_datetime_dict_from_datetime_string,
    // require every argument from scripts.
    ClassDB::bind_method("get_datetime_dict_from_unix_time", &Time::get_datetime_dict_from_unix_time);
    ClassDB::bind_method("get_date_dict_from_unix_time", &Time::get_date_dict_from_unix_time);
    ClassDB::bind_method("get_time_dict_from_unix_time", &Time::get_time_dict_from_unix_time);
    ClassDB::bind_method("get_datetime_string_from_unix_time", &Time::get_datetime_string_from_unix_time,
                         DEFVAL(false));
    ClassDB::bind_method("get_date_string_from_unix_time", &Time::get_date_string_from_unix_time);
    ClassDB::bind_method("get_time_string_from_unix_time", &Time::get_time_string_from_unix_time);
    ClassDB::bind_method("get_datetime_dict_from_datetime_string", &Time::get_datetime_dict_from_datetime_string);
    ClassDB::bind_method("get_datetime_string_from_datetime_dict", &Time::get_datetime_string_from_datetime_dict);
    ClassDB::bind_method("get_unix_time_from_datetime_dict", &Time::get_unix_time_from_datetime_dict);
    ClassDB::bind_method("get_unix_time_from_datetime_string", &Time::get_unix_time_from_datetime_string);
    ClassDB::bind_method("get_offset_string_from_offset_minutes", &Time::get_offset_string_from_offset_minutes);

    ClassDB::bind_method("get_datetime_dict_from_system", &Time::get_datetime_dict_from_system, DEFVAL(false));
    ClassDB::bind_method("get_date_dict_from_system", &Time::get_date_dict_from_system, DEFVAL(false));
    ClassDB::bind_method("get_time_dict_from_system", &Time::get_time_dict_from_system, DEFVAL(false));
    ClassDB::bind_method("get_datetime_string_from_system", &Time::get_datetime_string_from_system, DEFVAL(false),
                         DEFVAL(false));
    ClassDB::bind_method("get_date_string_from_system", &Time::get_date_string_from_system, DEFVAL(false));
    ClassDB::bind_method("get_time_string_from_system", &Time::get_time_string_from_system, DEFVAL(false));
    ClassDB::bind_method("get_time_zone_from_system", &Time::get_time_zone_from_system);
    ClassDB::bind_method("get_unix_time_from_system", &Time::get_unix_time_from_system);
    ClassDB::bind_method("get_ticks_msec", &Time::get_ticks_msec);
    ClassDB::bind_method("get_ticks_usec", &Time::get_ticks_usec);

    // Registers the month and weekday constants so scripts can use them by name.
    BIND_ENUM_CONSTANT(MONTH_JANUARY);
    BIND_ENUM_CONSTANT(MONTH_FEBRUARY);
    BIND_ENUM_CONSTANT(MONTH_MARCH);
    BIND_ENUM_CONSTANT(MONTH_APRIL);
    BIND_ENUM_CONSTANT(MONTH_MAY);
    BIND_ENUM_CONSTANT(MONTH_JUNE);
    BIND_ENUM_CONSTANT(MONTH_JULY);
    BIND_ENUM_CONSTANT(MONTH_AUGUST);
    BIND_ENUM_CONSTANT(MONTH_SEPTEMBER);
    BIND_ENUM_CONSTANT(MONTH_OCTOBER);
    BIND_ENUM_CONSTANT(MONTH_NOVEMBER);
    BIND_ENUM_CONSTANT(MONTH_DECEMBER);

    BIND_ENUM_CONSTANT(WEEKDAY_SUNDAY);
    BIND_ENUM_CONSTANT(WEEKDAY_MONDAY);
    BIND_ENUM_CONSTANT(WEEKDAY_TUESDAY);
    BIND_ENUM_CONSTANT(WEEKDAY_WEDNESDAY);
    BIND_ENUM_CONSTANT(WEEKDAY_THURSDAY);
    BIND_ENUM_CONSTANT(WEEKDAY_FRIDAY);
    BIND_ENUM_CONSTANT(WEEKDAY_SATURDAY);
}

Time::Time() {
    // A second Time logs an error and returns before publishing itself, so the first instance
    // stays the singleton.
    ERR_FAIL_COND_MSG(singleton, "Singleton for Time already exists.");
    singleton = this;
}

Time::~Time() {
    // Only the published instance clears the pointer, so destroying a refused second instance
    // leaves the first in place.
    if (singleton == this) {
        singleton = nullptr;
    }
}
