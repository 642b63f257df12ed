#pragma once

#include "core/math/expression.h"
#include "core/object/object.h"
#include "core/object/ref_counted.h"
#include "core/templates/lru.h"

// Maps a count to the plural form a translation uses for it, from a rule
// such as "nplurals=2; plural=(n != 1);". Conditionals are split here into
// a decision tree; each remaining piece is an Expression over the input "n".
// Not thread-safe: evaluation updates the cache and re-parses the expression.
class PluralRules : public Object {
public:
    // Only the identity check: the class is not registered for scripts.
    static void *get_class_ptr_static() {
        static int ptr;
        return &ptr;
    }
    bool is_class_ptr(void *p_ptr) const override {
        return p_ptr == get_class_ptr_static() || Object::is_class_ptr(p_ptr);
    }

    class EQNode : public RefCounted {
    public:
        String expression;
        Ref<EQNode> true_branch;
        Ref<EQNode> false_branch;

        ~EQNode() override;
    };

private:
    int32_t nplurals = 1;
    String plural_expression;
    Ref<EQNode> test_tree;
    Ref<Expression> expr;
    mutable LRUCache<int32_t, int32_t> cache;

    static bool _build_tree(const String &p_text, const Ref<EQNode> &p_node);
    int32_t _eq_test(const Array &p_input, const Ref<EQNode> &p_node, const Variant &p_previous) const;

    PluralRules(int32_t p_nplurals, const String &p_plural_expression);

public:
    // A new object the caller deletes with memdelete, or null after an error.
    static PluralRules *parse(const String &p_rules);

    int32_t evaluate(int32_t p_n) const;
    int32_t get_nplurals() const { return nplurals; }

    ~PluralRules() override;
};
