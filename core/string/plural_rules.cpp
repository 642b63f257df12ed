/*
 * Turns a gettext-style rule such as "nplurals=3; plural=n==1 ? 0 : n==2 ? 1 : 2;" into a form
 * count and a decision tree, then maps a count n to a form index. parse reads the count and cuts
 * out the plural text. _build_tree splits each conditional at its first top-level "?" and ":" into
 * an EQNode: the node holds the condition, and its two branches hold the two sides. Leaves hold a
 * plain expression. evaluate walks that tree with one shared Expression, parsing each node's text
 * again on every visit, and keeps recent answers in a small LRU cache.
 */
#include "core/string/plural_rules.h"

#include "core/variant/vformat.h"

#include <climits>

namespace {

// Answers for at most 64 distinct counts are kept; past that, the least recently used answer is
// dropped.
constexpr uint64_t PLURAL_CACHE_CAPACITY = 64;

const Vector<String> &plural_input_names() {
    // The only input name, so "n" in an expression reads element 0 of the input array.
    static const Vector<String> names = {String("n")};
    return names;
}

// Removes one pair of parentheses when they enclose the whole text.
String plural_strip_enclosing_parentheses(const String &p_text) {
    const int len = p_text.length();
    if (len < 2 || p_text[0] != '(' || p_text[len - 1] != ')') {
        return p_text;
    }
    // Depth counts from just after the opening "(" and the loop stops once it goes negative, which
    // means the opening pair closed early. Example: "(n>1)" becomes "n>1". In "(a)(b)" the ")"
    // after a drops depth to -1, so the text comes back unchanged.
    int depth = 0;
    for (int i = 1; i < len - 1 && depth >= 0; i++) {
        if (p_text[i] == '(') {
            depth++;
        } else if (p_text[i] == ')') {
            depth--;
        }
    }
    return depth == 0 ? p_text.substr(1, len - 2) : p_text;
}

// The first of each character outside parentheses. A "(" skips up to the
// next ")", without counting depth.
void plural_find_split(const String &p_text, int &r_question, int &r_colon) {
    r_question = -1;
    r_colon = -1;
    bool skipping = false;
    for (int i = 0; i < p_text.length(); i++) {
        const char32_t c = p_text[i];
        if (skipping) {
            skipping = c != ')';
            continue;
        }
        if (c == '(') {
            skipping = true;
        } else if (c == '?' && r_question == -1) {
            r_question = i;
        } else if (c == ':' && r_colon == -1) {
            r_colon = i;
        }
    }
}

} // namespace

PluralRules::EQNode::~EQNode() {
    false_branch.unref();
    true_branch.unref();
    expression = String();
}

PluralRules::PluralRules(int32_t p_nplurals, const String &p_plural_expression)
    : nplurals(p_nplurals), plural_expression(p_plural_expression) {
    cache.set_capacity(PLURAL_CACHE_CAPACITY);
}

PluralRules::~PluralRules() {
    expr.unref();
    test_tree.unref();
    plural_expression = String();
    cache.clear();
}

// Example: in "n==1 ? 0 : n==2 ? 1 : 2" the "?" is at 5 and the first ":" at 9. The node tests
// "n==1", its true branch is the leaf "0", and its false branch recurses on "n==2 ? 1 : 2". Text
// with no top-level "?" becomes a leaf.
bool PluralRules::_build_tree(const String &p_text, const Ref<EQNode> &p_node) {
    const String text = plural_strip_enclosing_parentheses(p_text);
    int question = -1;
    int colon = -1;
    if (!text.is_empty()) {
        plural_find_split(text, question, colon);
    }
    if (question == -1) {
        p_node->expression = text.strip_edges();
        return true;
    }
    // Without a ":" the false branch would be this same text again.
    ERR_FAIL_COND_V_MSG(colon == -1, false,
                        "Invalid plural rules format. A conditional without ':' needs parentheses: \"" + text + "\".");

    p_node->expression = text.substr(0, question).strip_edges();
    p_node->true_branch.instantiate();
    // When the ":" comes before the "?", the true branch gets empty text.
    const String true_text = colon > question ? text.substr(question + 1, colon - question - 1).strip_edges() : "";
    if (!_build_tree(true_text, p_node->true_branch)) {
        return false;
    }
    p_node->false_branch.instantiate();
    // A false result from either branch propagates up, and parse then discards the whole rule.
    return _build_tree(text.substr(colon + 1).strip_edges(), p_node->false_branch);
}

// Example: for "nplurals=2; plural=(n != 1);" the count text is "2". The search for the second "="
// starts at the ";" (10), so it finds the "=" after "plural" (18) rather than the one inside "!=".
// The expression runs up to the last ";".
PluralRules *PluralRules::parse(const String &p_rules) {
    const int count_equal = p_rules.find_char('=');
    ERR_FAIL_COND_V_MSG(count_equal == -1, nullptr, "Invalid plural rules format. Missing equal sign for `nplurals`.");
    const int count_end = p_rules.find_char(';', count_equal);
    ERR_FAIL_COND_V_MSG(count_end == -1, nullptr, "Invalid plural rules format. Missing semicolon for `nplurals`.");

    const String count_text = p_rules.substr(count_equal + 1, count_end - count_equal - 1).strip_edges();
    ERR_FAIL_COND_V_MSG(!count_text.is_valid_int(), nullptr,
                        "Invalid plural rules format. `nplurals` should be an integer.");
    const int64_t count = count_text.to_int();
    ERR_FAIL_COND_V_MSG(count < 1, nullptr, "Invalid plural rules format. `nplurals` should be at least 1.");

    const int plural_equal = p_rules.find_char('=', count_end);
    ERR_FAIL_COND_V_MSG(plural_equal == -1, nullptr, "Invalid plural rules format. Missing equal sign for `plural`.");

    int plural_end = p_rules.rfind_char(';');
    if (plural_end <= plural_equal) {
        WARN_PRINT("Invalid plural rules format. Missing semicolon at the end of `plural` expression. Assuming ends "
                   "at the end of the string.");
        plural_end = p_rules.length();
    }
    const int plural_start = plural_equal + 1;
    ERR_FAIL_COND_V_MSG(plural_end <= plural_start, nullptr,
                        "Invalid plural rules format. `plural` expression is empty.");

    const String plural = p_rules.substr(plural_start, plural_end - plural_start).strip_edges();
    // The count is clamped to INT32_MAX. test_tree must exist before _build_tree fills it in.
    PluralRules *rules = memnew(PluralRules(int32_t(MIN(count, int64_t(INT32_MAX))), plural));
    rules->test_tree.instantiate();
    if (!_build_tree(plural, rules->test_tree)) {
        // On a bad tree the half-built object is deleted here, so the caller gets null and owns
        // nothing.
        memdelete(rules);
        return nullptr;
    }
    rules->expr.instantiate();
    return rules;
}

// Each node's expression is parsed into the shared expr and run on p_input. A truthy value follows
// true_branch, otherwise false_branch. Leaves have no branches, so the loop ends holding the
// leaf's value, which is converted to int32_t. A parse or evaluation failure returns 0, and a null
// p_node returns p_previous.
int32_t PluralRules::_eq_test(const Array &p_input, const Ref<EQNode> &p_node, const Variant &p_previous) const {
    Ref<EQNode> node = p_node;
    Variant previous = p_previous;
    while (node.is_valid()) {
        const Error err = expr->parse(node->expression, plural_input_names());
        ERR_FAIL_COND_V_MSG(
            err != OK, 0,
            vformat("Cannot parse expression \"%s\". Error: %s", node->expression, expr->get_error_text()));
        previous = expr->execute(p_input, nullptr, true, false);
        ERR_FAIL_COND_V_MSG(expr->has_execute_failed(), 0,
                            vformat("Cannot evaluate expression \"%s\".", node->expression));
        node = previous.booleanize() ? node->true_branch : node->false_branch;
    }
    return int32_t(previous);
}

int32_t PluralRules::evaluate(int32_t p_n) const {
    // A cached count skips every parse and evaluation in _eq_test.
    if (cache.has(p_n)) {
        return cache.get(p_n);
    }
    const Array input = {p_n};
    const int32_t result = _eq_test(input, test_tree, Variant(0));
    cache.insert(p_n, result);
    return result;
}
