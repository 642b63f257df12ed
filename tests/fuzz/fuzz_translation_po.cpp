// Reads arbitrary bytes as a gettext catalogue: PO text, or MO when the bytes
// start with the MO magic. Every input either loads or is refused; nothing
// may read outside the buffer.
#include "core/core_globals.h"
#include "core/io/file_access_memory.h"
#include "core/io/translation_loader_po.h"
#include "core/register_core_types.h"
#include "core/string/translation.h"
#include "core/string/translation_server.h"

#include <cstdint>
#include <cstdlib>

namespace {

bool fuzz_translation_po_setup_done = false;

void fuzz_translation_po_setup() {
    if (fuzz_translation_po_setup_done) {
        return;
    }
    fuzz_translation_po_setup_done = true;
    CoreGlobals::print_error_enabled = false;
    CoreGlobals::print_line_enabled = false;
    register_core_types();
    // Locales and plural rules standardise through the server's tables.
    memnew(TranslationServer);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size) {
    fuzz_translation_po_setup();
    if (p_size > (1 << 20)) {
        return 0;
    }
    Ref<FileAccessMemory> file;
    file.instantiate();
    if (file->open_custom(p_data, p_size) != OK) {
        return 0;
    }
    Error error = OK;
    Ref<Translation> translation = TranslationLoaderPO::load_translation(file, &error);
    if (translation.is_valid() != (error == OK)) {
        abort();
    }
    if (translation.is_valid()) {
        // Every stored plural entry answers without reading outside its forms.
        translation->get_translated_message_list();
        List<StringName> messages;
        translation->get_message_list(&messages);
        for (const StringName &message : messages) {
            translation->get_message(message);
            translation->get_plural_message(message, message, 3);
        }
    }
    return 0;
}
