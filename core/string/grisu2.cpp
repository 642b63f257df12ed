#include "core/string/grisu2.h"

#include <cstdint>
#include <cstring>

// Grisu2 (Loitsch, "Printing Floating-Point Numbers Quickly and Accurately with Integers", 2010): the value's
// rounding interval is scaled by a cached power of ten so that its upper end has a small integral part, and
// digits are taken from that end until the rest of the interval would still hold the number. The interval is
// narrowed by one unit on each side to absorb the error of the scaled products, which is why the result is
// the shortest in nearly all, not all, cases. A last pass moves the final digit toward the exact value.

namespace {

// f × 2^e.
struct Grisu2Fp {
    uint64_t f;
    int e;
};

Grisu2Fp grisu2_normalized(Grisu2Fp p_value) {
    const int shift = __builtin_clzll(p_value.f);
    return {p_value.f << shift, p_value.e - shift};
}

// The upper 64 bits of the exact product, rounded to nearest.
Grisu2Fp grisu2_times(const Grisu2Fp &p_a, const Grisu2Fp &p_b) {
    const unsigned __int128 product = static_cast<unsigned __int128>(p_a.f) * p_b.f;
    const uint64_t high = uint64_t(product >> 64) + (uint64_t(product >> 63) & 1);
    return {high, p_a.e + p_b.e + 64};
}

// 10^k rounded to a 64-bit significand, for k = GRISU2_FIRST_POWER + GRISU2_POWER_STEP × index.
constexpr int GRISU2_FIRST_POWER = -300;
constexpr int GRISU2_POWER_STEP = 8;
constexpr Grisu2Fp grisu2_powers_of_ten[] = {
    {0xab70fe17c79ac6caull, -1060}, {0xff77b1fcbebcdc4full, -1034}, {0xbe5691ef416bd60cull, -1007},
    {0x8dd01fad907ffc3cull, -980},  {0xd3515c2831559a83ull, -954},  {0x9d71ac8fada6c9b5ull, -927},
    {0xea9c227723ee8bcbull, -901},  {0xaecc49914078536dull, -874},  {0x823c12795db6ce57ull, -847},
    {0xc21094364dfb5637ull, -821},  {0x9096ea6f3848984full, -794},  {0xd77485cb25823ac7ull, -768},
    {0xa086cfcd97bf97f4ull, -741},  {0xef340a98172aace5ull, -715},  {0xb23867fb2a35b28eull, -688},
    {0x84c8d4dfd2c63f3bull, -661},  {0xc5dd44271ad3cdbaull, -635},  {0x936b9fcebb25c996ull, -608},
    {0xdbac6c247d62a584ull, -582},  {0xa3ab66580d5fdaf6ull, -555},  {0xf3e2f893dec3f126ull, -529},
    {0xb5b5ada8aaff80b8ull, -502},  {0x87625f056c7c4a8bull, -475},  {0xc9bcff6034c13053ull, -449},
    {0x964e858c91ba2655ull, -422},  {0xdff9772470297ebdull, -396},  {0xa6dfbd9fb8e5b88full, -369},
    {0xf8a95fcf88747d94ull, -343},  {0xb94470938fa89bcfull, -316},  {0x8a08f0f8bf0f156bull, -289},
    {0xcdb02555653131b6ull, -263},  {0x993fe2c6d07b7facull, -236},  {0xe45c10c42a2b3b06ull, -210},
    {0xaa242499697392d3ull, -183},  {0xfd87b5f28300ca0eull, -157},  {0xbce5086492111aebull, -130},
    {0x8cbccc096f5088ccull, -103},  {0xd1b71758e219652cull, -77},   {0x9c40000000000000ull, -50},
    {0xe8d4a51000000000ull, -24},   {0xad78ebc5ac620000ull, 3},     {0x813f3978f8940984ull, 30},
    {0xc097ce7bc90715b3ull, 56},    {0x8f7e32ce7bea5c70ull, 83},    {0xd5d238a4abe98068ull, 109},
    {0x9f4f2726179a2245ull, 136},   {0xed63a231d4c4fb27ull, 162},   {0xb0de65388cc8ada8ull, 189},
    {0x83c7088e1aab65dbull, 216},   {0xc45d1df942711d9aull, 242},   {0x924d692ca61be758ull, 269},
    {0xda01ee641a708deaull, 295},   {0xa26da3999aef774aull, 322},   {0xf209787bb47d6b85ull, 348},
    {0xb454e4a179dd1877ull, 375},   {0x865b86925b9bc5c2ull, 402},   {0xc83553c5c8965d3dull, 428},
    {0x952ab45cfa97a0b3ull, 455},   {0xde469fbd99a05fe3ull, 481},   {0xa59bc234db398c25ull, 508},
    {0xf6c69a72a3989f5cull, 534},   {0xb7dcbf5354e9beceull, 561},   {0x88fcf317f22241e2ull, 588},
    {0xcc20ce9bd35c78a5ull, 614},   {0x98165af37b2153dfull, 641},   {0xe2a0b5dc971f303aull, 667},
    {0xa8d9d1535ce3b396ull, 694},   {0xfb9b7cd9a4a7443cull, 720},   {0xbb764c4ca7a44410ull, 747},
    {0x8bab8eefb6409c1aull, 774},   {0xd01fef10a657842cull, 800},   {0x9b10a4e5e9913129ull, 827},
    {0xe7109bfba19c0c9dull, 853},   {0xac2820d9623bf429ull, 880},   {0x80444b5e7aa7cf85ull, 907},
    {0xbf21e44003acdd2dull, 933},   {0x8e679c2f5e44ff8full, 960},   {0xd433179d9c8cb841ull, 986},
    {0x9e19db92b4e31ba9ull, 1013},  {0xeb96bf6ebadf77d9ull, 1039},  {0xaf87023b9bf0ee6bull, 1066},
};
constexpr int GRISU2_POWER_COUNT = int(sizeof(grisu2_powers_of_ten) / sizeof(grisu2_powers_of_ten[0]));

// Window of the scaled binary exponent: the integral part of a scaled value then fits in 32 bits and the
// fractional part leaves room for a decimal digit above it.
constexpr int GRISU2_MIN_EXPONENT = -60;
constexpr int GRISU2_MAX_EXPONENT = -32;

// Index of the cached power that moves a normalized value of binary exponent p_e into the window. Eight
// decimal orders span about 26.6 binary ones, fewer than the window's 28, so one always fits.
int grisu2_power_index(int p_e) {
    const int needed = GRISU2_MIN_EXPONENT - 64 - p_e;
    // The exponent of 10^k is about k × log2(10) - 63; start from that estimate and settle exactly.
    const double k_estimate = (needed + 63) * 0.30102999566398120;
    int index = (int(k_estimate) - GRISU2_FIRST_POWER) / GRISU2_POWER_STEP;
    if (index < 0) {
        index = 0;
    }
    while (index < GRISU2_POWER_COUNT - 1 && grisu2_powers_of_ten[index].e < needed) {
        index++;
    }
    while (index > 0 && grisu2_powers_of_ten[index - 1].e >= needed) {
        index--;
    }
    return index;
}

constexpr uint32_t grisu2_pow10_32[] = {
    1u, 10u, 100u, 1000u, 10000u, 100000u, 1000000u, 10000000u, 100000000u, 1000000000u,
};

int grisu2_decimal_length(uint32_t p_value) {
    int length = 1;
    while (length < 10 && p_value >= grisu2_pow10_32[length]) {
        length++;
    }
    return length;
}

// Lowers the last digit while the number stays inside the interval and gets closer to the exact value.
// p_rest is the distance from the upper end down to the number, p_to_exact the distance down to the value,
// p_unit the weight of the last digit; all in the same scaled units.
void grisu2_move_toward_exact(char *r_digits, int p_length, uint64_t p_width, uint64_t p_rest, uint64_t p_unit,
                              uint64_t p_to_exact) {
    while (p_rest < p_to_exact && p_width - p_rest >= p_unit) {
        const uint64_t lowered = p_rest + p_unit;
        const uint64_t gap_now = p_to_exact - p_rest;
        const uint64_t gap_lowered = lowered > p_to_exact ? lowered - p_to_exact : p_to_exact - lowered;
        if (gap_lowered >= gap_now) {
            break;
        }
        r_digits[p_length - 1]--;
        p_rest = lowered;
    }
}

// p_f × 2^p_e is the exact value; p_lower_gap_is_half is set when the value is a power of two above the
// smallest normal one, whose lower neighbour is half as far away as the upper one.
void grisu2_digits(uint64_t p_f, int p_e, bool p_lower_gap_is_half, char *r_digits, int &r_length,
                   int &r_decimal_exponent) {
    // Midpoints to the neighbouring values bound the numbers that read back as this one.
    const Grisu2Fp upper = grisu2_normalized({(p_f << 1) + 1, p_e - 1});
    Grisu2Fp lower = p_lower_gap_is_half ? Grisu2Fp{(p_f << 2) - 1, p_e - 2} : Grisu2Fp{(p_f << 1) - 1, p_e - 1};
    lower = {lower.f << (lower.e - upper.e), upper.e};
    // Normalizing the value gives the same exponent as its upper boundary.
    const Grisu2Fp exact = grisu2_normalized({p_f, p_e});

    const int power_index = grisu2_power_index(upper.e);
    const Grisu2Fp &power = grisu2_powers_of_ten[power_index];
    const int power_k = GRISU2_FIRST_POWER + GRISU2_POWER_STEP * power_index;

    const uint64_t high = grisu2_times(upper, power).f - 1;
    const uint64_t low = grisu2_times(lower, power).f + 1;
    const Grisu2Fp scaled_exact = grisu2_times(exact, power);
    const int shift = -scaled_exact.e;
    const uint64_t fraction_mask = (uint64_t(1) << shift) - 1;

    uint64_t width = high - low;
    uint64_t to_exact = high - scaled_exact.f;
    uint32_t integral = uint32_t(high >> shift);
    uint64_t fraction = high & fraction_mask;

    r_length = 0;
    // Digits of the integral part; the scaled upper end is at least 2^62, so the integral part is at least 4 and the
    // first digit is not zero.
    for (int place = grisu2_decimal_length(integral) - 1; place >= 0; place--) {
        const uint32_t divisor = grisu2_pow10_32[place];
        r_digits[r_length++] = char('0' + integral / divisor);
        integral %= divisor;
        const uint64_t rest = (uint64_t(integral) << shift) + fraction;
        if (rest <= width) {
            grisu2_move_toward_exact(r_digits, r_length, width, rest, uint64_t(divisor) << shift, to_exact);
            r_decimal_exponent = place - power_k;
            return;
        }
    }

    // Digits of the fractional part. The loop ends before the width outgrows 2^60, so nothing overflows.
    for (int place = -1;; place--) {
        fraction *= 10;
        width *= 10;
        to_exact *= 10;
        r_digits[r_length++] = char('0' + (fraction >> shift));
        fraction &= fraction_mask;
        if (fraction <= width) {
            grisu2_move_toward_exact(r_digits, r_length, width, fraction, uint64_t(1) << shift, to_exact);
            r_decimal_exponent = place - power_k;
            return;
        }
    }
}

} // namespace

namespace Grisu2 {

void digits_of(double p_value, char *r_digits, int &r_length, int &r_decimal_exponent) {
    uint64_t bits;
    std::memcpy(&bits, &p_value, sizeof(bits));
    const uint64_t mantissa = bits & ((uint64_t(1) << 52) - 1);
    const int biased_exponent = int((bits >> 52) & 0x7ff);
    if (biased_exponent == 0) {
        grisu2_digits(mantissa, -1074, false, r_digits, r_length, r_decimal_exponent);
    } else {
        grisu2_digits(mantissa | (uint64_t(1) << 52), biased_exponent - 1075, mantissa == 0 && biased_exponent > 1,
                      r_digits, r_length, r_decimal_exponent);
    }
}

void digits_of(float p_value, char *r_digits, int &r_length, int &r_decimal_exponent) {
    uint32_t bits;
    std::memcpy(&bits, &p_value, sizeof(bits));
    const uint32_t mantissa = bits & ((1u << 23) - 1);
    const int biased_exponent = int((bits >> 23) & 0xff);
    if (biased_exponent == 0) {
        grisu2_digits(mantissa, -149, false, r_digits, r_length, r_decimal_exponent);
    } else {
        grisu2_digits(mantissa | (1u << 23), biased_exponent - 150, mantissa == 0 && biased_exponent > 1, r_digits,
                      r_length, r_decimal_exponent);
    }
}

} // namespace Grisu2
