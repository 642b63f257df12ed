#pragma once

#include "core/string/ustring.h"

// Text operations on paths that the file layer needs. They work on the text
// alone and never touch the file system.
namespace PathText {

bool begins_with(const String &p_text, const char *p_prefix);
bool begins_with(const String &p_text, const String &p_prefix);
bool ends_with(const String &p_text, const char *p_suffix);
bool contains(const String &p_text, const char *p_what);
// Index of the first occurrence at or after p_from, -1 when absent.
int find(const String &p_text, const String &p_what, int p_from = 0);
int find_last_char(const String &p_text, char32_t p_char);
String substr(const String &p_text, int p_from, int p_length = -1);
String replace(const String &p_text, const String &p_what, const String &p_with);
String replace_first(const String &p_text, const String &p_what, const String &p_with);
String replace_char(const String &p_text, char32_t p_from, char32_t p_to);
String to_lower(const String &p_text);
Vector<String> split(const String &p_text, char32_t p_separator, bool p_allow_empty = true);

// "/" or a backslash first, or ":/" / ":\" anywhere ("res://" paths included).
bool is_absolute(const String &p_path);
bool is_network_share(const String &p_path);
// Drops empty and "." parts and folds ".."; the drive ("res://", "/", "C:/", "//share") stays.
String simplify(const String &p_path);
String join(const String &p_base, const String &p_file);
String get_base_dir(const String &p_path);
String get_file(const String &p_path);
String get_extension(const String &p_path);
String get_basename(const String &p_path);
bool is_valid_filename(const String &p_name);

// The local date and time as "YYYY-MM-DDTHH:MM:SS".
String local_datetime_text();

} // namespace PathText
