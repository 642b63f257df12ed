// Feeds arbitrary text to the expression parser, then runs whatever parses
// against two inputs and a base object, quietly. Neither step may crash,
// hang or leak; a parse failure must leave an error text behind.
#include "core/core_globals.h"
#include "core/math/expression.h"
#include "core/register_core_types.h"

#include <cstdint>
#include <cstdlib>

namespace {

bool fuzz_expression_setup_done = false;

void fuzz_expression_setup() {
    if (fuzz_expression_setup_done) {
        return;
    }
    fuzz_expression_setup_done = true;
    CoreGlobals::print_error_enabled = false;
    CoreGlobals::print_line_enabled = false;
    register_core_types();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size) {
    fuzz_expression_setup();
    String text;
    text.append_utf8(reinterpret_cast<const char *>(p_data), int(p_size));

    Vector<String> names;
    names.push_back("x");
    names.push_back("y");

    Ref<Expression> expression;
    expression.instantiate();
    if (expression->parse(text, names) != OK) {
        if (expression->get_error_text().is_empty()) {
            abort();
        }
        return 0;
    }
    const Array inputs = {Variant(3), Variant("text")};
    // Only const methods: a script may also free or unreference its base, which
    // would pull the object out from under this harness.
    expression->execute(inputs, expression.ptr(), false, true);
    if (expression->has_execute_failed() && expression->get_error_text().is_empty()) {
        abort();
    }
    return 0;
}
