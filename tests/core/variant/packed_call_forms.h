#pragma once

#include "core/variant/variant.h"
#include "core/variant/variant_call.h"
#include "core/variant/variant_internal.h"

#include "builtin_call_forms.h"
#include "variant_test_utils.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

// Runs a packed-array method through its three entries, each on its own
// copy of the array, so methods that change their base can be compared too.
namespace packed_forms {

struct Outcome {
    Variant base;   // the array after the call
    Variant result; // what the call gave back
};

// A copy with its own holder: Variant copies of packed arrays share one.
inline Variant fresh_copy(const Variant &p_base) {
    return p_base.duplicate();
}

// Index 0 by name, 1 validated, 2 through raw pointers. The result of a
// method without one is nil in every form.
inline std::array<Outcome, 3> run(const Variant &p_base, const char *p_method, const std::vector<Variant> &p_args,
                                  Callable::CallError &r_error) {
    std::array<Outcome, 3> outcomes;
    const StringName method(p_method);
    const BuiltinMethodInfo *info = get_builtin_method(p_base.get_type(), method);
    if (info == nullptr) {
        r_error.error = Callable::CallError::CALL_ERROR_INVALID_METHOD;
        return outcomes;
    }

    outcomes[0].base = fresh_copy(p_base);
    std::vector<const Variant *> given = builtin_forms::pointers_to(p_args);
    outcomes[0].base.callp(method, given.empty() ? nullptr : given.data(), int(p_args.size()), outcomes[0].result,
                           r_error);

    const std::vector<Variant> exact = builtin_forms::exact_arguments(*info, p_args);
    outcomes[1].base = fresh_copy(p_base);
    outcomes[1].result = builtin_forms::validated(outcomes[1].base, *info, exact);
    outcomes[2].base = fresh_copy(p_base);
    outcomes[2].result = builtin_forms::pointer(outcomes[2].base, *info, exact);
    return outcomes;
}

struct Case {
    Variant base;
    const char *method;
    std::vector<Variant> args;
    Variant expected_result;
    Variant expected_base = Variant(); // nil: the base must be unchanged
};

// Every form must give the expected result and leave the expected array; a
// failure names the row and the form.
inline void run_cases(const std::vector<Case> &p_cases) {
    static const char *form_names[] = {"by name", "validated", "pointer"};
    for (const Case &row : p_cases) {
        Callable::CallError error;
        const std::array<Outcome, 3> outcomes = run(row.base, row.method, row.args, error);
        ASSERT_EQ(error.error, Callable::CallError::CALL_OK) << row.method;
        const Variant &expected_base = row.expected_base.get_type() == Variant::NIL ? row.base : row.expected_base;
        for (int form = 0; form < 3; form++) {
            SCOPED_TRACE(std::string(row.method) + " on " + variant_test::text(row.base) + ", " + form_names[form]);
            EXPECT_TRUE(builtin_forms::same_bits(outcomes[form].result, row.expected_result))
                << variant_test::text(outcomes[form].result) << " expected " << variant_test::text(row.expected_result);
            EXPECT_TRUE(builtin_forms::same_bits(outcomes[form].base, expected_base))
                << variant_test::text(outcomes[form].base) << " expected " << variant_test::text(expected_base);
        }
    }
}

} // namespace packed_forms
