#include "ExactNumbers.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

namespace quelmar {

Dyadic DecomposeFloat(float value) {
  // From the bits: a biased exponent of 0 marks zero and the subnormals,
  // whose significand has no hidden bit and whose exponent is that of 1.
  const auto bits = std::bit_cast<uint32_t>(value);
  const auto biased = static_cast<long>((bits >> 23) & 0xffu);
  int64_t magnitude = bits & 0x7fffffu;
  if (biased != 0) magnitude |= 0x800000;
  if (magnitude == 0) return {0, 0};
  const int zeros = std::countr_zero(static_cast<uint64_t>(magnitude));
  magnitude >>= zeros;
  const long exponent = (biased != 0 ? biased : 1) - 150 + zeros;
  return {(bits >> 31) != 0 ? -magnitude : magnitude, exponent};
}

mpq_class ExactValue(long double value) {
  if (value == 0.0L) return 0;
  int exponent = 0;
  const long double fraction = std::frexp(value, &exponent);
  // The 64-bit significand of a long double is an exact integer here.
  const long double scaled = std::ldexp(std::fabs(fraction), 64);
  const auto magnitude = static_cast<unsigned long long>(scaled);
  mpz_class integer;
  mpz_import(integer.get_mpz_t(), 1, 1, sizeof magnitude, 0, 0, &magnitude);
  if (fraction < 0) integer = -integer;
  mpq_class result(integer);
  const long shift = static_cast<long>(exponent) - 64;
  if (shift >= 0) {
    mpq_mul_2exp(result.get_mpq_t(), result.get_mpq_t(), static_cast<mp_bitcnt_t>(shift));
  } else {
    mpq_div_2exp(result.get_mpq_t(), result.get_mpq_t(), static_cast<mp_bitcnt_t>(-shift));
  }
  return result;
}

namespace {

// Compares num/den with 2^power (num, den > 0).
int CompareWithPowerOfTwo(const mpz_class& num, const mpz_class& den, long power) {
  mpz_class left = num;
  mpz_class right = den;
  if (power >= 0) {
    mpz_mul_2exp(right.get_mpz_t(), right.get_mpz_t(), static_cast<mp_bitcnt_t>(power));
  } else {
    mpz_mul_2exp(left.get_mpz_t(), left.get_mpz_t(), static_cast<mp_bitcnt_t>(-power));
  }
  return cmp(left, right);
}

}  // namespace

float RoundToFloat(const mpq_class& value) {
  const int sign = sgn(value);
  if (sign == 0) return 0.0f;
  const float infinity = std::numeric_limits<float>::infinity();
  const mpz_class num = abs(value.get_num());
  const mpz_class& den = value.get_den();

  // floor(log2 |value|): the bit lengths place it within one of two values.
  long top = static_cast<long>(mpz_sizeinbase(num.get_mpz_t(), 2)) -
             static_cast<long>(mpz_sizeinbase(den.get_mpz_t(), 2));
  if (CompareWithPowerOfTwo(num, den, top) < 0) --top;
  if (top >= 128) return sign * infinity;

  // The unit of the last place: 24 significant bits, but never below the
  // smallest subnormal.
  const long unit = std::max(top - 23, -149L);
  mpz_class scaledNum = num;
  mpz_class scaledDen = den;
  if (unit <= 0) {
    mpz_mul_2exp(scaledNum.get_mpz_t(), scaledNum.get_mpz_t(), static_cast<mp_bitcnt_t>(-unit));
  } else {
    mpz_mul_2exp(scaledDen.get_mpz_t(), scaledDen.get_mpz_t(), static_cast<mp_bitcnt_t>(unit));
  }
  mpz_class quotient, remainder;
  mpz_tdiv_qr(quotient.get_mpz_t(), remainder.get_mpz_t(), scaledNum.get_mpz_t(),
              scaledDen.get_mpz_t());
  unsigned long significand = mpz_get_ui(quotient.get_mpz_t());
  mpz_mul_2exp(remainder.get_mpz_t(), remainder.get_mpz_t(), 1);
  const int half = cmp(remainder, scaledDen);
  if (half > 0 || (half == 0 && (significand & 1u) != 0)) ++significand;

  // At most 2^24 here, so the double is exact and so is the final narrowing,
  // unless it reaches 2^128, which rounds to infinity.
  const double magnitude = std::ldexp(static_cast<double>(significand), static_cast<int>(unit));
  if (magnitude >= 0x1p128) return sign * infinity;
  return static_cast<float>(sign * magnitude);
}

long double ApproximateValue(const mpq_class& value) {
  if (sgn(value) == 0) return 0.0L;
  // Scale both parts to about 64 significant bits so that neither overflows.
  const long numBits = static_cast<long>(mpz_sizeinbase(value.get_num_mpz_t(), 2));
  const long denBits = static_cast<long>(mpz_sizeinbase(value.get_den_mpz_t(), 2));
  long exponent = 0;
  mpz_class num = value.get_num();
  mpz_class den = value.get_den();
  if (numBits > 64) {
    mpz_tdiv_q_2exp(num.get_mpz_t(), num.get_mpz_t(), static_cast<mp_bitcnt_t>(numBits - 64));
    exponent += numBits - 64;
  }
  if (denBits > 64) {
    mpz_tdiv_q_2exp(den.get_mpz_t(), den.get_mpz_t(), static_cast<mp_bitcnt_t>(denBits - 64));
    exponent -= denBits - 64;
  }
  const long double quotient = static_cast<long double>(num.get_d()) / den.get_d();
  return std::ldexp(quotient, static_cast<int>(std::clamp(exponent, -20000L, 20000L)));
}

}  // namespace quelmar
