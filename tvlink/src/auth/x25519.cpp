#include "auth/x25519.h"

#include <cstring>

namespace tvlink {
namespace {

using u64 = uint64_t;
// GCC and Clang on 64-bit targets have a 128-bit integer for the products.
__extension__ using u128 = unsigned __int128;

// A field element mod p = 2^255 - 19: value = sum of limb[i] * 2^(51 i).
// Limbs are kept below 2^52 or so between operations; Mul takes inputs of up
// to 2^54 per limb.
struct Fe {
  u64 v[5];
};

constexpr u64 kMask51 = (u64(1) << 51) - 1;

Fe FromBytes(const uint8_t b[32]) {
  u64 w[4];
  for (int i = 0; i < 4; ++i) {
    w[i] = 0;
    for (int j = 7; j >= 0; --j) w[i] = w[i] << 8 | b[8 * i + j];
  }
  Fe f;
  f.v[0] = w[0] & kMask51;
  f.v[1] = (w[0] >> 51 | w[1] << 13) & kMask51;
  f.v[2] = (w[1] >> 38 | w[2] << 26) & kMask51;
  f.v[3] = (w[2] >> 25 | w[3] << 39) & kMask51;
  f.v[4] = (w[3] >> 12) & kMask51;  // the top bit of u is masked
  return f;
}

Fe Carry(Fe f) {
  for (int i = 0; i < 4; ++i) {
    f.v[i + 1] += f.v[i] >> 51;
    f.v[i] &= kMask51;
  }
  f.v[0] += 19 * (f.v[4] >> 51);
  f.v[4] &= kMask51;
  f.v[1] += f.v[0] >> 51;
  f.v[0] &= kMask51;
  return f;
}

Fe Add(const Fe& a, const Fe& b) {
  Fe r;
  for (int i = 0; i < 5; ++i) r.v[i] = a.v[i] + b.v[i];
  return r;
}

// a - b, adding 4p first so that no limb goes below zero.
Fe Sub(const Fe& a, const Fe& b) {
  constexpr u64 k4p0 = 4 * (kMask51 - 18);
  constexpr u64 k4pi = 4 * kMask51;
  Fe r;
  r.v[0] = a.v[0] + k4p0 - b.v[0];
  for (int i = 1; i < 5; ++i) r.v[i] = a.v[i] + k4pi - b.v[i];
  return Carry(r);
}

Fe Mul(const Fe& a, const Fe& b) {
  // 2^255 = 19 mod p: the products that reach past limb 4 wrap times 19.
  const u64 b1 = 19 * b.v[1], b2 = 19 * b.v[2], b3 = 19 * b.v[3], b4 = 19 * b.v[4];
  u128 t[5];
  t[0] = u128(a.v[0]) * b.v[0] + u128(a.v[1]) * b4 + u128(a.v[2]) * b3 + u128(a.v[3]) * b2 +
         u128(a.v[4]) * b1;
  t[1] = u128(a.v[0]) * b.v[1] + u128(a.v[1]) * b.v[0] + u128(a.v[2]) * b4 + u128(a.v[3]) * b3 +
         u128(a.v[4]) * b2;
  t[2] = u128(a.v[0]) * b.v[2] + u128(a.v[1]) * b.v[1] + u128(a.v[2]) * b.v[0] + u128(a.v[3]) * b4 +
         u128(a.v[4]) * b3;
  t[3] = u128(a.v[0]) * b.v[3] + u128(a.v[1]) * b.v[2] + u128(a.v[2]) * b.v[1] +
         u128(a.v[3]) * b.v[0] + u128(a.v[4]) * b4;
  t[4] = u128(a.v[0]) * b.v[4] + u128(a.v[1]) * b.v[3] + u128(a.v[2]) * b.v[2] +
         u128(a.v[3]) * b.v[1] + u128(a.v[4]) * b.v[0];
  Fe r;
  for (int i = 0; i < 4; ++i) {
    t[i + 1] += t[i] >> 51;
    r.v[i] = static_cast<u64>(t[i]) & kMask51;
  }
  const u128 top = t[4] >> 51;
  r.v[4] = static_cast<u64>(t[4]) & kMask51;
  const u128 low = u128(r.v[0]) + top * 19;
  r.v[0] = static_cast<u64>(low) & kMask51;
  r.v[1] += static_cast<u64>(low >> 51);
  return r;
}

Fe Square(const Fe& a) { return Mul(a, a); }

Fe MulSmall(const Fe& a, u64 k) {
  u128 t[5];
  for (int i = 0; i < 5; ++i) t[i] = u128(a.v[i]) * k;
  Fe r;
  for (int i = 0; i < 4; ++i) {
    t[i + 1] += t[i] >> 51;
    r.v[i] = static_cast<u64>(t[i]) & kMask51;
  }
  const u128 top = t[4] >> 51;
  r.v[4] = static_cast<u64>(t[4]) & kMask51;
  const u128 low = u128(r.v[0]) + top * 19;
  r.v[0] = static_cast<u64>(low) & kMask51;
  r.v[1] += static_cast<u64>(low >> 51);
  return r;
}

// a^(p-2) = 1/a (Fermat). The exponent is public, so a plain
// square-and-multiply over its bits takes the same time for every a.
Fe Invert(const Fe& a) {
  // p - 2 = 2^255 - 21: bits 0..254 set except bits 2 and 4.
  Fe r{{1, 0, 0, 0, 0}};
  for (int bit = 254; bit >= 0; --bit) {
    r = Square(r);
    if (bit != 2 && bit != 4) r = Mul(r, a);
  }
  return r;
}

// Swaps a and b when swap is 1, without a branch on it.
void CondSwap(Fe& a, Fe& b, u64 swap) {
  const u64 mask = 0 - swap;
  for (int i = 0; i < 5; ++i) {
    const u64 x = mask & (a.v[i] ^ b.v[i]);
    a.v[i] ^= x;
    b.v[i] ^= x;
  }
}

void ToBytes(uint8_t out[32], Fe f) {
  f = Carry(Carry(f));
  // Limbs 0..3 below 2^51, so the value is below 2p. Subtract p once when
  // the value is p or more, without a branch: q is 1 exactly when value + 19
  // reaches 2^255.
  for (int i = 0; i < 4; ++i) {
    f.v[i + 1] += f.v[i] >> 51;
    f.v[i] &= kMask51;
  }
  u64 q = (f.v[0] + 19) >> 51;
  q = (f.v[1] + q) >> 51;
  q = (f.v[2] + q) >> 51;
  q = (f.v[3] + q) >> 51;
  q = (f.v[4] + q) >> 51;
  f.v[0] += 19 * q;
  for (int i = 0; i < 4; ++i) {
    f.v[i + 1] += f.v[i] >> 51;
    f.v[i] &= kMask51;
  }
  f.v[4] &= kMask51;
  const u64 w0 = f.v[0] | f.v[1] << 51;
  const u64 w1 = f.v[1] >> 13 | f.v[2] << 38;
  const u64 w2 = f.v[2] >> 26 | f.v[3] << 25;
  const u64 w3 = f.v[3] >> 39 | f.v[4] << 12;
  const u64 w[4] = {w0, w1, w2, w3};
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 8; ++j) out[8 * i + j] = static_cast<uint8_t>(w[i] >> (8 * j));
  }
}

}  // namespace

void X25519(uint8_t out[32], const uint8_t scalar[32], const uint8_t u[32]) {
  uint8_t k[32];
  std::memcpy(k, scalar, 32);
  k[0] &= 248;
  k[31] &= 127;
  k[31] |= 64;

  const Fe x1 = FromBytes(u);
  Fe x2{{1, 0, 0, 0, 0}}, z2{{0, 0, 0, 0, 0}}, x3 = x1, z3{{1, 0, 0, 0, 0}};
  u64 swap = 0;
  for (int t = 254; t >= 0; --t) {
    const u64 bit = (k[t / 8] >> (t % 8)) & 1;
    swap ^= bit;
    CondSwap(x2, x3, swap);
    CondSwap(z2, z3, swap);
    swap = bit;
    const Fe a = Add(x2, z2);
    const Fe aa = Square(a);
    const Fe b = Sub(x2, z2);
    const Fe bb = Square(b);
    const Fe e = Sub(aa, bb);
    const Fe c = Add(x3, z3);
    const Fe d = Sub(x3, z3);
    const Fe da = Mul(d, a);
    const Fe cb = Mul(c, b);
    x3 = Square(Add(da, cb));
    z3 = Mul(x1, Square(Sub(da, cb)));
    x2 = Mul(aa, bb);
    z2 = Mul(e, Add(aa, MulSmall(e, 121665)));
  }
  CondSwap(x2, x3, swap);
  CondSwap(z2, z3, swap);
  ToBytes(out, Mul(x2, Invert(z2)));
  std::memset(k, 0, sizeof k);
}

}  // namespace tvlink
