/*
 * Implements the shared machinery of method-pointer callables: _setup records the derived object's
 * data as 32-bit words and hashes them once, and the comparison functions match and order
 * callables by those words alone.
 */
#include "core/object/callable_method_pointer.h"

void CallableCustomMethodPointerBase::_setup(const uint32_t *p_words, uint32_t p_byte_size) {
    compare_words = p_words;
    // A 32-byte member record gives 8 words; an 8-byte function record gives 2.
    word_count = p_byte_size / 4;
    // The block step alone, with neither length nor avalanche: the words are
    // pointers and ids, already well spread.
    uint32_t h = HASH_MURMUR3_DEFAULT_SEED;
    for (uint32_t i = 0; i < word_count; i++) {
        h = hash_murmur3_step_32(compare_words[i], h);
    }
    cached_hash = h;
}

bool CallableCustomMethodPointerBase::_check_argument_count(int p_given, int p_expected,
                                                            Callable::CallError &r_call_error) {
    if (p_given < p_expected) {
        r_call_error.error = Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS;
        // argument stays 0 for count errors, and expected carries the required count.
        r_call_error.argument = 0;
        r_call_error.expected = p_expected;
        return false;
    }
    if (p_given > p_expected) {
        r_call_error.error = Callable::CallError::CALL_ERROR_TOO_MANY_ARGUMENTS;
        r_call_error.argument = 0;
        r_call_error.expected = p_expected;
        return false;
    }
    r_call_error.error = Callable::CallError::CALL_OK;
    return true;
}

bool CallableCustomMethodPointerBase::compare_equal(const CallableCustom *p_a, const CallableCustom *p_b) {
    const auto *a = static_cast<const CallableCustomMethodPointerBase *>(p_a);
    const auto *b = static_cast<const CallableCustomMethodPointerBase *>(p_b);
    // Records of different sizes, such as a plain function against a bound method, are never
    // equal.
    if (a->word_count != b->word_count) {
        return false;
    }
    // Byte comparison works because the derived constructors zero their records before filling
    // them, so padding bytes compare equal.
    return std::memcmp(a->compare_words, b->compare_words, a->word_count * 4) == 0;
}

bool CallableCustomMethodPointerBase::compare_less(const CallableCustom *p_a, const CallableCustom *p_b) {
    const auto *a = static_cast<const CallableCustomMethodPointerBase *>(p_a);
    const auto *b = static_cast<const CallableCustomMethodPointerBase *>(p_b);
    if (a->word_count != b->word_count) {
        // A shorter record sorts first; records of equal length fall back to memcmp's byte order.
        return a->word_count < b->word_count;
    }
    return std::memcmp(a->compare_words, b->compare_words, a->word_count * 4) < 0;
}
