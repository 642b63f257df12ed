#include "core/io/path_text.h"

#include "core/bind/time.h"
#include "core/os/os.h"

#include <cstdio>
#include <cstring>
#include <ctime>

namespace PathText {

namespace {

bool path_text_matches_at(const String &p_text, int p_at, const char32_t *p_what, int p_len) {
    if (p_at < 0 || p_at + p_len > p_text.length()) {
        return false;
    }
    const char32_t *data = p_text.get_data() + p_at;
    for (int i = 0; i < p_len; i++) {
        if (data[i] != p_what[i]) {
            return false;
        }
    }
    return true;
}

// Length of the part of a path that simplification keeps as it stands.
int path_text_drive_length(const String &p_path) {
    const char32_t *d = p_path.get_data();
    const int len = p_path.length();
    int i = 0;
    while (i < len && ((d[i] >= 'a' && d[i] <= 'z') || (d[i] >= 'A' && d[i] <= 'Z') || (d[i] >= '0' && d[i] <= '9'))) {
        i++;
    }
    if (i > 0 && i + 2 < len && d[i] == ':' && d[i + 1] == '/' && d[i + 2] == '/') {
        return i + 3;
    }
    if (len >= 2 && (d[0] == '/' || d[0] == '\\') && (d[1] == '/' || d[1] == '\\')) {
        return 2;
    }
    if (len >= 1 && (d[0] == '/' || d[0] == '\\')) {
        return 1;
    }
    if (i > 0 && i + 1 < len && d[i] == ':' && (d[i + 1] == '/' || d[i + 1] == '\\')) {
        return i + 2;
    }
    return 0;
}

} // namespace

bool begins_with(const String &p_text, const char *p_prefix) {
    const int len = int(std::strlen(p_prefix));
    if (len > p_text.length()) {
        return false;
    }
    const char32_t *d = p_text.get_data();
    for (int i = 0; i < len; i++) {
        if (d[i] != char32_t(uint8_t(p_prefix[i]))) {
            return false;
        }
    }
    return true;
}

bool begins_with(const String &p_text, const String &p_prefix) {
    return path_text_matches_at(p_text, 0, p_prefix.get_data(), p_prefix.length());
}

bool ends_with(const String &p_text, const char *p_suffix) {
    const String suffix(p_suffix);
    return path_text_matches_at(p_text, p_text.length() - suffix.length(), suffix.get_data(), suffix.length());
}

bool contains(const String &p_text, const char *p_what) {
    return find(p_text, String(p_what)) >= 0;
}

int find(const String &p_text, const String &p_what, int p_from) {
    const int len = p_what.length();
    if (len == 0) {
        return -1;
    }
    for (int i = p_from < 0 ? 0 : p_from; i + len <= p_text.length(); i++) {
        if (path_text_matches_at(p_text, i, p_what.get_data(), len)) {
            return i;
        }
    }
    return -1;
}

int find_last_char(const String &p_text, char32_t p_char) {
    const char32_t *d = p_text.get_data();
    for (int i = p_text.length() - 1; i >= 0; i--) {
        if (d[i] == p_char) {
            return i;
        }
    }
    return -1;
}

String substr(const String &p_text, int p_from, int p_length) {
    const int len = p_text.length();
    if (p_from < 0) {
        p_from = 0;
    }
    if (p_from >= len) {
        return String();
    }
    if (p_length < 0 || p_from + p_length > len) {
        p_length = len - p_from;
    }
    String out;
    if (p_length == 0 || out.resize(p_length + 1) != OK) {
        return out;
    }
    char32_t *w = out.ptrw();
    std::memcpy(w, p_text.get_data() + p_from, sizeof(char32_t) * p_length);
    w[p_length] = 0;
    return out;
}

namespace {

String path_text_replace(const String &p_text, const String &p_what, const String &p_with, bool p_all) {
    const int len = p_what.length();
    if (len == 0) {
        return p_text;
    }
    String out;
    int from = 0;
    while (true) {
        const int at = find(p_text, p_what, from);
        if (at < 0) {
            break;
        }
        out += substr(p_text, from, at - from);
        out += p_with;
        from = at + len;
        if (!p_all) {
            break;
        }
    }
    if (from == 0) {
        return p_text;
    }
    out += substr(p_text, from);
    return out;
}

} // namespace

String replace(const String &p_text, const String &p_what, const String &p_with) {
    return path_text_replace(p_text, p_what, p_with, true);
}

String replace_first(const String &p_text, const String &p_what, const String &p_with) {
    return path_text_replace(p_text, p_what, p_with, false);
}

String replace_char(const String &p_text, char32_t p_from, char32_t p_to) {
    String out = p_text;
    const int len = out.length();
    for (int i = 0; i < len; i++) {
        if (p_text[i] == p_from) {
            out.set(i, p_to);
        }
    }
    return out;
}

String to_lower(const String &p_text) {
    String out = p_text;
    const int len = out.length();
    for (int i = 0; i < len; i++) {
        const char32_t c = p_text[i];
        if (c >= 'A' && c <= 'Z') {
            out.set(i, c + ('a' - 'A'));
        }
    }
    return out;
}

Vector<String> split(const String &p_text, char32_t p_separator, bool p_allow_empty) {
    Vector<String> parts;
    const int len = p_text.length();
    int from = 0;
    for (int i = 0; i <= len; i++) {
        if (i == len || p_text[i] == p_separator) {
            if (p_allow_empty || i > from) {
                parts.push_back(substr(p_text, from, i - from));
            }
            from = i + 1;
        }
    }
    return parts;
}

bool is_absolute(const String &p_path) {
    if (p_path.is_empty()) {
        return false;
    }
    if (p_path[0] == '/' || p_path[0] == '\\') {
        return true;
    }
    return contains(p_path, ":/") || contains(p_path, ":\\");
}

bool is_network_share(const String &p_path) {
    return begins_with(p_path, "//") || begins_with(p_path, "\\\\");
}

String simplify(const String &p_path) {
    const int drive_len = path_text_drive_length(p_path);
    const String drive = replace_char(substr(p_path, 0, drive_len), '\\', '/');
    const String rest = replace_char(substr(p_path, drive_len), '\\', '/');
    Vector<String> kept;
    for (const String &part : split(rest, '/')) {
        if (part.is_empty() || part == ".") {
            continue;
        }
        if (part == "..") {
            if (!kept.is_empty() && kept[kept.size() - 1] != "..") {
                kept.resize(kept.size() - 1);
                continue;
            }
            if (drive_len > 0) {
                continue; // Nothing above the drive.
            }
        }
        kept.push_back(part);
    }
    String out = drive;
    for (int i = 0; i < kept.size(); i++) {
        if (i > 0) {
            out += "/";
        }
        out += kept[i];
    }
    return out;
}

String join(const String &p_base, const String &p_file) {
    if (p_base.is_empty()) {
        return p_file;
    }
    if (p_base[p_base.length() - 1] == '/' || (!p_file.is_empty() && p_file[0] == '/')) {
        return p_base + p_file;
    }
    return p_base + "/" + p_file;
}

String get_base_dir(const String &p_path) {
    const int drive_len = path_text_drive_length(p_path);
    const String rest = substr(p_path, drive_len);
    const int sep = find_last_char(rest, '/');
    const int back = find_last_char(rest, '\\');
    const int at = sep > back ? sep : back;
    if (at < 0) {
        return substr(p_path, 0, drive_len);
    }
    return substr(p_path, 0, drive_len) + substr(rest, 0, at);
}

String get_file(const String &p_path) {
    const int sep = find_last_char(p_path, '/');
    const int back = find_last_char(p_path, '\\');
    const int at = sep > back ? sep : back;
    return at < 0 ? p_path : substr(p_path, at + 1);
}

String get_extension(const String &p_path) {
    const int dot = find_last_char(p_path, '.');
    if (dot < 0 || find(p_path, String("/"), dot) >= 0 || find(p_path, String("\\"), dot) >= 0) {
        return String();
    }
    return substr(p_path, dot + 1);
}

String get_basename(const String &p_path) {
    const int dot = find_last_char(p_path, '.');
    if (dot < 0 || find(p_path, String("/"), dot) >= 0 || find(p_path, String("\\"), dot) >= 0) {
        return p_path;
    }
    return substr(p_path, 0, dot);
}

bool is_valid_filename(const String &p_name) {
    const int len = p_name.length();
    if (len == 0) {
        return false;
    }
    auto is_space = [](char32_t c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    if (is_space(p_name[0]) || is_space(p_name[len - 1])) {
        return false;
    }
    static const char32_t forbidden[] = U":/\\?*\"|%<>";
    for (int i = 0; i < len; i++) {
        for (const char32_t *f = forbidden; *f; f++) {
            if (p_name[i] == *f) {
                return false;
            }
        }
    }
    return true;
}

String local_datetime_text() {
    if (const Time *time = Time::get_singleton()) {
        return time->get_datetime_string_from_system(false, false);
    }
    const OS *os = OS::get_singleton();
    if (!os) {
        return String();
    }
    const OS::DateTimeRecord dt = os->get_datetime(false);
    char text[64];
    snprintf(text, sizeof(text), "%04lld-%02d-%02dT%02d:%02d:%02d", (long long)dt.year, int(dt.month), int(dt.day),
             int(dt.hour), int(dt.minute), int(dt.second));
    return String(text);
}

} // namespace PathText
