#pragma once

// The build's credits: who made the engine and what code it carries, with the
// licences of that code. Name lists end with a null entry.

namespace CreditsData {

// Each list holds only its terminator, so get_author_info reports empty arrays; new names go
// before the nullptr, never after it.
inline const char *const lead_developers[] = {nullptr};
inline const char *const project_managers[] = {nullptr};
inline const char *const founders[] = {nullptr};
inline const char *const developers[] = {nullptr};

// Same layout; get_donor_info reads each of these up to its nullptr.
inline const char *const patrons[] = {nullptr};
inline const char *const platinum_sponsors[] = {nullptr};
inline const char *const gold_sponsors[] = {nullptr};
inline const char *const silver_sponsors[] = {nullptr};
inline const char *const diamond_members[] = {nullptr};
inline const char *const titanium_members[] = {nullptr};
inline const char *const platinum_members[] = {nullptr};
inline const char *const gold_members[] = {nullptr};

struct CopyrightPart {
    const char *license;
    const char *const *files;
    int file_count;
    const char *const *copyright_statements;
    int copyright_count;
};

struct CopyrightComponent {
    const char *name;
    const CopyrightPart *parts;
    int part_count;
};

inline const char *const engine_files[] = {"*"};
inline const char *const engine_copyright[] = {"Zyrel contributors."};
// Both counts are 1 because engine_files and engine_copyright each hold one string; adding a
// string means raising the matching count.
inline const CopyrightPart engine_parts[] = {{"Expat", engine_files, 1, engine_copyright, 1}};

// The engine is the only component compiled in: the libraries it links come from the system.
inline const CopyrightComponent components[] = {{"Zyrel Engine", engine_parts, 1}};
// Kept by hand in step with the components array, because get_copyright_info loops to this value
// and not to the array size.
inline constexpr int component_count = 1;

inline const char *const expat_license_text =
    "Permission is hereby granted, free of charge, to any person obtaining a copy of this software and associated "
    "documentation files (the \"Software\"), to deal in the Software without restriction, including without "
    "limitation the rights to use, copy, modify, merge, publish, distribute, sublicense, and/or sell copies of the "
    "Software, and to permit persons to whom the Software is furnished to do so, subject to the following "
    "conditions:\n\nThe above copyright notice and this permission notice shall be included in all copies or "
    "substantial portions of the Software.\n\nTHE SOFTWARE IS PROVIDED \"AS IS\", WITHOUT WARRANTY OF ANY KIND, "
    "EXPRESS OR IMPLIED, INCLUDING BUT NOT LIMITED TO THE WARRANTIES OF MERCHANTABILITY, FITNESS FOR A PARTICULAR "
    "PURPOSE AND NONINFRINGEMENT. IN NO EVENT SHALL THE AUTHORS OR COPYRIGHT HOLDERS BE LIABLE FOR ANY CLAIM, "
    "DAMAGES OR OTHER LIABILITY, WHETHER IN AN ACTION OF CONTRACT, TORT OR OTHERWISE, ARISING FROM, OUT OF OR IN "
    "CONNECTION WITH THE SOFTWARE OR THE USE OR OTHER DEALINGS IN THE SOFTWARE.\n";

struct LicenseText {
    const char *identifier;
    const char *text;
};
inline const LicenseText licenses[] = {{"Expat", expat_license_text}};
// Likewise must equal the number of entries in licenses.
inline constexpr int license_count = 1;

// Ends with a blank line, so get_license_text, which appends the licence body directly after it,
// leaves an empty line between notice and body.
inline const char *const engine_license_text = "Copyright (c) Zyrel contributors.\n\n";

} // namespace CreditsData
