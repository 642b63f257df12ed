#include "core/string/grisu2.h"

#include <cstdint>
#include <cstring>

namespace {

// A floating-point value with a 64-bit significand and a binary exponent: f × 2^e.
struct Grisu2DiyFp {
    uint64_t f;
    int e;
};

Grisu2DiyFp grisu2_sub(const Grisu2DiyFp &p_a, const Grisu2DiyFp &p_b) {
    return {p_a.f - p_b.f, p_a.e};
}

// Product rounded to the upper 64 bits.
Grisu2DiyFp grisu2_mul(const Grisu2DiyFp &p_a, const Grisu2DiyFp &p_b) {
    const uint64_t mask = 0xffffffffu;
    const uint64_t a = p_a.f >> 32, b = p_a.f & mask;
    const uint64_t c = p_b.f >> 32, d = p_b.f & mask;
    const uint64_t ac = a * c, bc = b * c, ad = a * d, bd = b * d;
    uint64_t tmp = (bd >> 32) + (ad & mask) + (bc & mask);
    tmp += 1u << 31; // Round.
    return {ac + (ad >> 32) + (bc >> 32) + (tmp >> 32), p_a.e + p_b.e + 64};
}

Grisu2DiyFp grisu2_normalize(Grisu2DiyFp p_v) {
    while (!(p_v.f & (uint64_t(1) << 63))) {
        p_v.f <<= 1;
        p_v.e--;
    }
    return p_v;
}

struct Grisu2CachedPower {
    uint64_t f;
    int e;
    int k;
};

// 10^k rounded to 64 bits, for k from -300 to 340 in steps of 8.
constexpr Grisu2CachedPower grisu2_cached_powers[] = {
    {0xab70fe17c79ac6caull, -1060, -300}, {0xff77b1fcbebcdc4full, -1034, -292}, {0xbe5691ef416bd60cull, -1007, -284},
    {0x8dd01fad907ffc3cull, -980, -276},  {0xd3515c2831559a83ull, -954, -268},  {0x9d71ac8fada6c9b5ull, -927, -260},
    {0xea9c227723ee8bcbull, -901, -252},  {0xaecc49914078536dull, -874, -244},  {0x823c12795db6ce57ull, -847, -236},
    {0xc21094364dfb5637ull, -821, -228},  {0x9096ea6f3848984full, -794, -220},  {0xd77485cb25823ac7ull, -768, -212},
    {0xa086cfcd97bf97f4ull, -741, -204},  {0xef340a98172aace5ull, -715, -196},  {0xb23867fb2a35b28eull, -688, -188},
    {0x84c8d4dfd2c63f3bull, -661, -180},  {0xc5dd44271ad3cdbaull, -635, -172},  {0x936b9fcebb25c996ull, -608, -164},
    {0xdbac6c247d62a584ull, -582, -156},  {0xa3ab66580d5fdaf6ull, -555, -148},  {0xf3e2f893dec3f126ull, -529, -140},
    {0xb5b5ada8aaff80b8ull, -502, -132},  {0x87625f056c7c4a8bull, -475, -124},  {0xc9bcff6034c13053ull, -449, -116},
    {0x964e858c91ba2655ull, -422, -108},  {0xdff9772470297ebdull, -396, -100},  {0xa6dfbd9fb8e5b88full, -369, -92},
    {0xf8a95fcf88747d94ull, -343, -84},   {0xb94470938fa89bcfull, -316, -76},   {0x8a08f0f8bf0f156bull, -289, -68},
    {0xcdb02555653131b6ull, -263, -60},   {0x993fe2c6d07b7facull, -236, -52},   {0xe45c10c42a2b3b06ull, -210, -44},
    {0xaa242499697392d3ull, -183, -36},   {0xfd87b5f28300ca0eull, -157, -28},   {0xbce5086492111aebull, -130, -20},
    {0x8cbccc096f5088ccull, -103, -12},   {0xd1b71758e219652cull, -77, -4},     {0x9c40000000000000ull, -50, 4},
    {0xe8d4a51000000000ull, -24, 12},     {0xad78ebc5ac620000ull, 3, 20},       {0x813f3978f8940984ull, 30, 28},
    {0xc097ce7bc90715b3ull, 56, 36},      {0x8f7e32ce7bea5c70ull, 83, 44},      {0xd5d238a4abe98068ull, 109, 52},
    {0x9f4f2726179a2245ull, 136, 60},     {0xed63a231d4c4fb27ull, 162, 68},     {0xb0de65388cc8ada8ull, 189, 76},
    {0x83c7088e1aab65dbull, 216, 84},     {0xc45d1df942711d9aull, 242, 92},     {0x924d692ca61be758ull, 269, 100},
    {0xda01ee641a708deaull, 295, 108},    {0xa26da3999aef774aull, 322, 116},    {0xf209787bb47d6b85ull, 348, 124},
    {0xb454e4a179dd1877ull, 375, 132},    {0x865b86925b9bc5c2ull, 402, 140},    {0xc83553c5c8965d3dull, 428, 148},
    {0x952ab45cfa97a0b3ull, 455, 156},    {0xde469fbd99a05fe3ull, 481, 164},    {0xa59bc234db398c25ull, 508, 172},
    {0xf6c69a72a3989f5cull, 534, 180},    {0xb7dcbf5354e9beceull, 561, 188},    {0x88fcf317f22241e2ull, 588, 196},
    {0xcc20ce9bd35c78a5ull, 614, 204},    {0x98165af37b2153dfull, 641, 212},    {0xe2a0b5dc971f303aull, 667, 220},
    {0xa8d9d1535ce3b396ull, 694, 228},    {0xfb9b7cd9a4a7443cull, 720, 236},    {0xbb764c4ca7a44410ull, 747, 244},
    {0x8bab8eefb6409c1aull, 774, 252},    {0xd01fef10a657842cull, 800, 260},    {0x9b10a4e5e9913129ull, 827, 268},
    {0xe7109bfba19c0c9dull, 853, 276},    {0xac2820d9623bf429ull, 880, 284},    {0x80444b5e7aa7cf85ull, 907, 292},
    {0xbf21e44003acdd2dull, 933, 300},    {0x8e679c2f5e44ff8full, 960, 308},    {0xd433179d9c8cb841ull, 986, 316},
    {0x9e19db92b4e31ba9ull, 1013, 324},   {0xeb96bf6ebadf77d9ull, 1039, 332},   {0xaf87023b9bf0ee6bull, 1066, 340},
};
constexpr int grisu2_cached_power_count = sizeof(grisu2_cached_powers) / sizeof(grisu2_cached_powers[0]);

// Target window of the scaled exponent, so the integral part fits 32 bits.
constexpr int grisu2_alpha = -60;
constexpr int grisu2_gamma = -32;

const Grisu2CachedPower &grisu2_cached_power_for(int p_binary_exponent) {
    // First power whose product with a value of this exponent lands at or above alpha; the step of 8
    // decimal orders (26.6 binary orders) keeps it under gamma too.
    int lo = 0, hi = grisu2_cached_power_count - 1;
    while (lo < hi) {
        const int mid = (lo + hi) / 2;
        if (p_binary_exponent + grisu2_cached_powers[mid].e + 64 >= grisu2_alpha) {
            hi = mid;
        } else {
            lo = mid + 1;
        }
    }
    return grisu2_cached_powers[lo];
}

constexpr uint64_t grisu2_pow10[] = {
    1ull,
    10ull,
    100ull,
    1000ull,
    10000ull,
    100000ull,
    1000000ull,
    10000000ull,
    100000000ull,
    1000000000ull,
    10000000000ull,
    100000000000ull,
    1000000000000ull,
    10000000000000ull,
    100000000000000ull,
    1000000000000000ull,
    10000000000000000ull,
    100000000000000000ull,
    1000000000000000000ull,
    10000000000000000000ull,
};

// Moves the last digit toward w while it stays within the safe interval.
void grisu2_round(char *p_buffer, int p_len, uint64_t p_delta, uint64_t p_rest, uint64_t p_ten_kappa, uint64_t p_wp_w) {
    while (p_rest < p_wp_w && p_delta - p_rest >= p_ten_kappa &&
           (p_rest + p_ten_kappa < p_wp_w || p_wp_w - p_rest > p_rest + p_ten_kappa - p_wp_w)) {
        p_buffer[p_len - 1]--;
        p_rest += p_ten_kappa;
    }
}

void grisu2_digit_gen(const Grisu2DiyFp &p_w, const Grisu2DiyFp &p_mp, uint64_t p_delta, char *r_buffer, int &r_len,
                      int &r_k) {
    const Grisu2DiyFp one = {uint64_t(1) << -p_mp.e, p_mp.e};
    const Grisu2DiyFp wp_w = grisu2_sub(p_mp, p_w);
    uint32_t p1 = uint32_t(p_mp.f >> -one.e);
    uint64_t p2 = p_mp.f & (one.f - 1);

    int kappa = 1;
    while (kappa < 10 && p1 >= grisu2_pow10[kappa]) {
        kappa++;
    }

    r_len = 0;
    while (kappa > 0) {
        const uint64_t divisor = grisu2_pow10[kappa - 1];
        const uint32_t d = uint32_t(p1 / divisor);
        p1 = uint32_t(p1 % divisor);
        if (d || r_len) {
            r_buffer[r_len++] = char('0' + d);
        }
        kappa--;
        const uint64_t rest = (uint64_t(p1) << -one.e) + p2;
        if (rest <= p_delta) {
            r_k += kappa;
            grisu2_round(r_buffer, r_len, p_delta, rest, grisu2_pow10[kappa] << -one.e, wp_w.f);
            return;
        }
    }

    for (;;) {
        p2 *= 10;
        p_delta *= 10;
        const char d = char(p2 >> -one.e);
        if (d || r_len) {
            r_buffer[r_len++] = char('0' + d);
        }
        p2 &= one.f - 1;
        kappa--;
        if (p2 < p_delta) {
            r_k += kappa;
            grisu2_round(r_buffer, r_len, p_delta, p2, one.f, wp_w.f * grisu2_pow10[-kappa]);
            return;
        }
    }
}

// p_f and p_e describe the value exactly; p_lower_gap_is_closer is set for the smallest significand of a
// binade above the lowest one, whose lower neighbour is half as far away.
void grisu2_run(uint64_t p_f, int p_e, bool p_lower_gap_is_closer, char *r_buffer, int &r_len, int &r_k) {
    const Grisu2DiyFp v = {p_f, p_e};
    Grisu2DiyFp mp = grisu2_normalize({(v.f << 1) + 1, v.e - 1});
    Grisu2DiyFp mm =
        p_lower_gap_is_closer ? Grisu2DiyFp{(v.f << 2) - 1, v.e - 2} : Grisu2DiyFp{(v.f << 1) - 1, v.e - 1};
    mm.f <<= mm.e - mp.e;
    mm.e = mp.e;

    const Grisu2DiyFp w = grisu2_normalize(v);
    const Grisu2CachedPower &cached = grisu2_cached_power_for(mp.e);
    const Grisu2DiyFp c = {cached.f, cached.e};

    const Grisu2DiyFp scaled_w = grisu2_mul(w, c);
    Grisu2DiyFp scaled_mp = grisu2_mul(mp, c);
    Grisu2DiyFp scaled_mm = grisu2_mul(mm, c);
    // Stay strictly inside the rounding interval despite the imprecise products.
    scaled_mp.f--;
    scaled_mm.f++;

    r_k = -cached.k;
    grisu2_digit_gen(scaled_w, scaled_mp, scaled_mp.f - scaled_mm.f, r_buffer, r_len, r_k);
}

} // namespace

namespace Grisu2 {

void digits_of(double p_value, char *r_digits, int &r_length, int &r_decimal_exponent) {
    uint64_t bits;
    std::memcpy(&bits, &p_value, sizeof(bits));
    const uint64_t fraction = bits & ((uint64_t(1) << 52) - 1);
    const int biased = int((bits >> 52) & 0x7ff);
    const uint64_t f = biased ? fraction | (uint64_t(1) << 52) : fraction;
    const int e = biased ? biased - 1075 : -1074;
    grisu2_run(f, e, fraction == 0 && biased > 1, r_digits, r_length, r_decimal_exponent);
}

void digits_of(float p_value, char *r_digits, int &r_length, int &r_decimal_exponent) {
    uint32_t bits;
    std::memcpy(&bits, &p_value, sizeof(bits));
    const uint32_t fraction = bits & ((1u << 23) - 1);
    const int biased = int((bits >> 23) & 0xff);
    const uint64_t f = biased ? fraction | (1u << 23) : fraction;
    const int e = biased ? biased - 150 : -149;
    grisu2_run(f, e, fraction == 0 && biased > 1, r_digits, r_length, r_decimal_exponent);
}

} // namespace Grisu2
