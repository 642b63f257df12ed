/*
 * Path and URL helpers for String: splitting a URL into its parts, normalizing paths, computing
 * relative paths, taking a path apart into directory, file name and extension, and checking or
 * repairing file names. '/' and '\' both count as separators throughout. The anonymous-namespace
 * helpers measure the root prefix a path must keep. ustring_path_drive_length serves
 * simplify_path() and ustring_path_root_length serves get_base_dir(), and the two recognize
 * different prefixes. path_to_file() is built from get_base_dir(), get_file() and path_to().
 */
#include "core/math/color.h"
#include "core/string/char_utils.h"
#include "core/string/ustring.h"

#include "core/io/ip_address.h"

#include <cstring>

namespace {

// The characters a file name may not hold.
constexpr char USTRING_PATH_FORBIDDEN[] = ":/\\?*\"|%<>";

// Used by is_absolute_path() to test only the first code point.
_FORCE_INLINE_ bool ustring_path_is_separator(char32_t p_char) {
    return p_char == '/' || p_char == '\\';
}

// The later of the last '/' and the last '\', or -1.
int ustring_path_last_separator(const String &p_path) {
    // Either search may give -1, and the larger index wins. For "a\b/c" the slash is at 3 and the
    // backslash at 1, so the result is 3. The result is -1 only when neither separator occurs.
    const int slash = p_path.rfind_char('/');
    const int backslash = p_path.rfind_char('\\');
    return slash > backslash ? slash : backslash;
}

// True when p_accept holds for every code point in [0, p_end), so an empty range is accepted.
template <typename F>
bool ustring_path_all_before(const String &p_text, int p_end, F p_accept) {
    const char32_t *src = p_text.get_data();
    for (int i = 0; i < p_end; i++) {
        if (!p_accept(src[i])) {
            return false;
        }
    }
    return true;
}

// The length of the prefix that simplify_path() leaves alone.
int ustring_path_drive_length(const String &p_path) {
    const int scheme = p_path.find("://");
    if (scheme > 0 &&
        ustring_path_all_before(p_path, scheme, [](char32_t p_char) { return char_is_ascii_alphanumeric(p_char); })) {
        return scheme + 3;
    }
    // Keeps the first two characters of a network share path out of the split.
    if (p_path.is_network_share_path()) {
        return 2;
    }
    // A single leading separator is kept, so "/a/../b" simplifies to "/b" rather than "b".
    if (p_path.begins_with("/") || p_path.begins_with("\\")) {
        return 1;
    }
    // A drive such as "C:/x" gives colon 1 and first '/' at 2, so the prefix is "C:/". The colon
    // must come before the first '/', and a '/' must exist somewhere in the string.
    int colon = p_path.find(":/");
    if (colon == -1) {
        colon = p_path.find(":\\");
    }
    if (colon > 0) {
        const int slash = p_path.find_char('/');
        if (slash != -1 && colon < slash) {
            return colon + 2;
        }
    }
    return 0;
}

// The length of the root that get_base_dir() keeps.
int ustring_path_root_length(const String &p_path) {
    const int scheme = p_path.find("://");
    if (scheme != -1) {
        return scheme + 3;
    }
    // "C:/dir/f" gives colon 1 and root length 3, so "C:/" is kept.
    int colon = p_path.find(":/");
    if (colon == -1) {
        colon = p_path.find(":\\");
    }
    if (colon != -1) {
        return colon + 2;
    }
    if (p_path.is_network_share_path()) {
        // The search starts at index 2, past the two leading characters. For "//srv/share/f" the
        // server ends at 5 and the share at 11, so the root is the 12 characters "//srv/share/".
        // Without both separators the path gets no root.
        int server_end = p_path.find_char('/', 2);
        if (server_end == -1) {
            server_end = p_path.find_char('\\', 2);
        }
        if (server_end == -1) {
            return 0;
        }
        int share_end = p_path.find_char('/', server_end + 1);
        if (share_end == -1) {
            share_end = p_path.find_char('\\', server_end + 1);
        }
        return share_end == -1 ? 0 : share_end + 1;
    }
    // Only a forward slash is taken as a one-character root here.
    return p_path.begins_with("/") ? 1 : 0;
}

// Turns every '\' into '/' and makes sure there is a trailing '/'. "a\b" becomes "a/b/", and an
// empty string becomes "/". This guarantees that path_to() always finds a '/' in both arguments.
String ustring_path_as_directory(const String &p_path) {
    const String slashed = p_path.replace_char('\\', '/');
    return slashed.ends_with("/") ? slashed : slashed + "/";
}

} // namespace

Error String::parse_url(String &r_scheme, String &r_host, int &r_port, String &r_path, String &r_fragment) const {
    r_scheme = String();
    r_host = String();
    r_port = 0;
    r_path = String();
    r_fragment = String();

    String base = *this;
    const int scheme_end = base.find("://");
    // The scheme may hold letters, digits, '+', '-' and '.'; it is returned with its "://" and
    // lowercased.
    if (scheme_end != -1 && ustring_path_all_before(base, scheme_end, [](char32_t p_char) {
            return char_is_ascii_alphanumeric(p_char) || p_char == '+' || p_char == '-' || p_char == '.';
        })) {
        r_scheme = base.substr(0, scheme_end + 3).to_lower();
        base = base.substr(scheme_end + 3);
    }
    const int hash = base.find_char('#');
    if (hash != -1) {
        r_fragment = base.substr(hash + 1);
        base = base.left(hash);
    }
    // The path starts at the first '/' after the scheme and keeps that '/'.
    const int slash = base.find_char('/');
    if (slash != -1) {
        r_path = base.substr(slash);
        base = base.left(slash);
    }
    // Anything before '@' (user info) is dropped and not returned.
    const int at = base.find_char('@');
    if (at != -1) {
        base = base.substr(at + 1);
    }

    // A bracketed host such as "[::1]:80" yields host "::1" and leaves ":80" for the port check.
    if (base.begins_with("[")) {
        const int close = base.rfind_char(']');
        if (close == -1) {
            return ERR_INVALID_PARAMETER;
        }
        r_host = base.substr(1, close - 1);
        base = base.substr(close + 1);
    } else {
        // Without brackets, more than one ':' is rejected, so a bare IPv6 host cannot be parsed.
        const int colons = base.count(":");
        if (colons > 1) {
            return ERR_INVALID_PARAMETER;
        }
        const int colon = base.find_char(':');
        if (colon != -1) {
            r_host = base.left(colon);
            base = base.substr(colon);
        } else {
            r_host = base;
            base = String();
        }
    }
    if (r_host.is_empty()) {
        return ERR_INVALID_PARAMETER;
    }
    r_host = r_host.to_lower();

    if (base.begins_with(":")) {
        const String port = base.substr(1);
        if (!port.is_valid_int()) {
            return ERR_INVALID_PARAMETER;
        }
        const int64_t value = port.to_int();
        // r_port receives the clamped value before the 1..65535 check, so it is set even when that
        // check fails. With no ':' it stays 0.
        r_port = int(CLAMP(value, int64_t(INT32_MIN), int64_t(INT32_MAX)));
        if (value < 1 || value > 65535) {
            return ERR_INVALID_PARAMETER;
        }
    }
    return OK;
}

String String::simplify_path() const {
    const int drive_len = ustring_path_drive_length(*this);
    const String drive = left(drive_len);
    const Vector<String> pieces = substr(drive_len).replace_char('\\', '/').split("/", false);
    const bool absolute = is_absolute_path();
    const bool resource = begins_with("res://");

    Vector<String> kept;
    for (int i = 0; i < pieces.size(); i++) {
        const String &piece = pieces[i];
        if (piece == ".") {
            continue;
        }
        if (piece == "..") {
            // ".." removes the previous real piece. After a kept "..", further ".." pieces stack,
            // so "../a/../../b" becomes "../../b".
            if (!kept.is_empty() && kept[kept.size() - 1] != "..") {
                kept.resize(kept.size() - 1);
                continue;
            }
            if (kept.is_empty() && absolute && !resource) {
                continue;
            }
        }
        kept.push_back(piece);
    }
    return drive + String("/").join(kept);
}

// The root from ustring_path_root_length is never cut. "C:/dir/f.txt" gives "C:/" + "dir" =
// "C:/dir", "/f" gives "/", and "f" gives an empty string.
String String::get_base_dir() const {
    const int end = ustring_path_root_length(*this);
    const String base = left(end);
    const String rest = substr(end);
    const int sep = ustring_path_last_separator(rest);
    if (sep == -1) {
        return base;
    }
    return base + rest.left(sep);
}

// "a/b.txt" gives "b.txt". A path ending in a separator gives an empty string, and a path with no
// separator is returned whole.
String String::get_file() const {
    const int sep = ustring_path_last_separator(*this);
    return sep == -1 ? *this : substr(sep + 1);
}

String String::get_extension() const {
    // A dot is ignored when it lies before the last separator. "a.b/c" gives no extension,
    // "c.tar.gz" gives "gz", and ".bashrc" gives "bashrc".
    const int dot = rfind_char('.');
    if (dot == -1 || dot < ustring_path_last_separator(*this)) {
        return String();
    }
    return substr(dot + 1);
}

// "dir/f.txt" gives "dir/f". A dot inside a directory name leaves the string whole.
String String::get_basename() const {
    const int dot = rfind_char('.');
    if (dot == -1 || dot < ustring_path_last_separator(*this)) {
        return *this;
    }
    return left(dot);
}

// An empty base returns p_file unchanged. A '/' is inserted only when neither side already has one
// at the join; a trailing '\' does not count.
String String::path_join(const String &p_file) const {
    if (is_empty()) {
        return p_file;
    }
    // One allocation at the final length: joining is on the path of every resource load.
    const bool add_slash = !ends_with("/") && !p_file.begins_with("/");
    const int len = length();
    const int file_len = p_file.length();
    String out;
    // The extra 1 is the terminator slot written below. If the allocation fails, an empty String
    // is returned.
    ERR_FAIL_COND_V(out.resize(int64_t(len) + (add_slash ? 1 : 0) + file_len + 1) != OK, String());
    char32_t *dst = out.ptrw();
    std::memcpy(dst, get_data(), size_t(len) * sizeof(char32_t));
    dst += len;
    if (add_slash) {
        *dst++ = '/';
    }
    std::memcpy(dst, p_file.get_data(), size_t(file_len) * sizeof(char32_t));
    dst[file_len] = 0;
    return out;
}

String String::path_to(const String &p_path) const {
    String src = ustring_path_as_directory(*this);
    String dst = ustring_path_as_directory(p_path);
    if (src.begins_with("res://") && dst.begins_with("res://")) {
        src = src.replace("res://", "/");
        dst = dst.replace("res://", "/");
    } else if (src.begins_with("user://") && dst.begins_with("user://")) {
        src = src.replace("user://", "/");
        dst = dst.replace("user://", "/");
    } else if (!(src.begins_with("/") && dst.begins_with("/"))) {
        const String src_root = src.left(src.find_char('/'));
        const String dst_root = dst.left(dst.find_char('/'));
        if (src_root != dst_root) {
            return p_path;
        }
        src = src.substr(src_root.length());
        dst = dst.substr(dst_root.length());
    }

    // The components inside the leading and trailing '/', empty ones kept; the root has none.
    const auto inside = [](const String &p_dir) {
        return p_dir == "/" ? Vector<String>() : p_dir.substr(1, p_dir.length() - 2).split("/");
    };
    const Vector<String> src_parts = inside(src);
    const Vector<String> dst_parts = inside(dst);
    int common = 0;
    while (common < src_parts.size() && common < dst_parts.size() && src_parts[common] == dst_parts[common]) {
        common++;
    }
    // One "../" for each source part below the common ancestor.
    String out = String("../").repeat(src_parts.size() - common);
    for (int i = common; i < dst_parts.size(); i++) {
        out += dst_parts[i] + "/";
    }
    // Identical directories give "./" rather than an empty string.
    return out.is_empty() ? String("./") : out;
}

String String::path_to_file(const String &p_path) const {
    const String src = replace_char('\\', '/');
    const String dst = p_path.get_base_dir().replace_char('\\', '/');
    const String rel = src.path_to(dst);
    // Equal only when path_to() returned its argument unchanged, that is, when the roots differ;
    // p_path is then returned as it was given.
    if (rel == dst) {
        return p_path;
    }
    return rel + p_path.get_file();
}

bool String::is_absolute_path() const {
    if (is_empty()) {
        return false;
    }
    if (ustring_path_is_separator(get_data()[0])) {
        return true;
    }
    return find(":/") != -1 || find(":\\") != -1;
}

bool String::is_valid_filename() const {
    const int len = length();
    // The first and last code points must be above ' ', which rejects leading or trailing spaces
    // and control characters. " a" is invalid.
    if (len == 0 || get_data()[0] <= ' ' || get_data()[len - 1] <= ' ') {
        return false;
    }
    for (const char *c = USTRING_PATH_FORBIDDEN; *c; c++) {
        if (find_char(char32_t(*c)) != -1) {
            return false;
        }
    }
    return true;
}

String String::validate_filename() const {
    // Trims both ends, then replaces each forbidden character with '_', so "a:b" becomes "a_b".
    return strip_edges(true, true).replace_chars(USTRING_PATH_FORBIDDEN, '_');
}

bool String::is_valid_html_color() const {
    return Color::html_is_valid(*this);
}

// --- IP addresses ---------------------------------------------------------------

bool String::is_valid_ip_address() const {
    return IPAddress::is_valid_ip_address(*this);
}
