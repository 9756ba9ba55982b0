#pragma once

#include <bit>
#include <cstdint>

// The heat map's powers, four pixels at a time: log2 and exp2 by the float's bits and
// a polynomial (within 4e-6 absolute and 1e-4 relative, far finer than a byte of
// colour), written with the compiler's generic vectors, which become SSE on x86-64
// and NEON on ARM. Internal to HeatMap.cpp.
namespace oskavel::heatmap_math {

typedef float Floats __attribute__((vector_size(16)));
typedef int32_t Ints __attribute__((vector_size(16)));

inline Floats select(Ints mask, Floats yes, Floats no) {
  return std::bit_cast<Floats>((mask & std::bit_cast<Ints>(yes)) |
                               (~mask & std::bit_cast<Ints>(no)));
}

inline Floats splat(float v) {
  return Floats{v, v, v, v};
}

// For x > 0.
inline Floats log2Approx(Floats x) {
  const Ints bits = std::bit_cast<Ints>(x);
  const Floats exponent = __builtin_convertvector(((bits >> 23) & 0xFF) - 127, Floats);
  const Floats m = std::bit_cast<Floats>((bits & 0x007FFFFF) | 0x3F800000) - 1.0f;
  return exponent +
         m * (1.4425449f +
              m * (-0.7181452f +
                   m * (0.4575485f + m * (-0.2779042f + m * (0.1217970f + m * -0.0258411f)))));
}

// For finite y; results below 2^-126 come out as 2^-126 times the fraction.
inline Floats exp2Approx(Floats y) {
  y = select(y < -126.0f, splat(-126.0f), y);
  y = select(y > 126.0f, splat(126.0f), y);
  Ints whole = __builtin_convertvector(y, Ints);        // toward zero
  whole += __builtin_convertvector(whole, Floats) > y;  // a true lane is -1: floor
  const Floats f = y - __builtin_convertvector(whole, Floats);
  const Floats p =
      1.0f +
      f * (0.6931472f + f * (0.2402265f + f * (0.0555041f + f * (0.0096181f + f * 0.0013333f))));
  return std::bit_cast<Floats>((whole + 127) << 23) * p;
}

// f^1.3 from the sums of the per-axis terms: -1 inside the edge curve (sumInner <= 1),
// 1 beyond the curve of full speed (sumOuter >= 1), else t^(1.3 k) with t the share
// of the way from one curve to the other.
inline Floats strength(Floats sumInner, Floats sumOuter, Floats k, float invP) {
  const Ints inside = sumInner <= 1.0f;
  const Ints beyond = sumOuter >= 1.0f;
  // Lanes that are not in the band get harmless numbers, so nothing overflows.
  const Ints band = ~(inside | beyond);
  const Floats in = select(band, sumInner, splat(2.0f));
  const Floats out = select(band, sumOuter, splat(0.5f));
  const Floats logInner = log2Approx(in);
  const Floats inner = exp2Approx(logInner * invP);
  const Floats ratio = exp2Approx((logInner - log2Approx(out)) * invP);  // above 1
  Floats t = (inner - 1.0f) / (ratio - 1.0f);
  t = select(t > 1.0f, splat(1.0f), t);
  const Ints none = t <= 0.0f;
  const Floats safe = select(none, splat(1.0f), t);
  Floats s = exp2Approx(1.3f * k * log2Approx(safe));
  s = select(none, splat(0.0f), s);
  s = select(beyond, splat(1.0f), s);
  return select(inside, splat(-1.0f), s);
}

}  // namespace oskavel::heatmap_math
