// The crypto under the keyed handshake, against the published test vectors:
// X25519 (RFC 7748), HKDF-SHA256 (RFC 5869), AES-256-GCM (the published GCM
// test vectors 13 and 14).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "auth/aead.h"
#include "auth/hkdf.h"
#include "auth/key_agreement.h"
#include "auth/x25519.h"

namespace tvlink {
namespace {

// Takes two digits at a time, so "0b0c" gives 0x0b, 0x0c; an odd last digit is dropped without an
// error.
std::vector<uint8_t> Hex(const std::string& text) {
  std::vector<uint8_t> out;
  for (size_t i = 0; i + 1 < text.size(); i += 2) {
    out.push_back(static_cast<uint8_t>(std::stoul(text.substr(i, 2), nullptr, 16)));
  }
  return out;
}

// The text may hold at most 64 digits: its length, not the key's, bounds the copy. A shorter text
// leaves the last bytes zero.
X25519Key Key32(const std::string& text) {
  const auto bytes = Hex(text);
  X25519Key key{};
  std::copy(bytes.begin(), bytes.end(), key.begin());
  return key;
}

// Hex in the byte order X25519 uses, lowest byte first: 09 followed by zeros is u = 9, the base
// point, which turns a private key into its public key.
struct X25519Case {
  const char* scalar;
  const char* u;
  const char* out;
};
const X25519Case kX25519Cases[] = {
    // RFC 7748 section 5.2.
    {"a546e36bf0527c9d3b16154b82465edd62144c0ac1fc5a18506a2244ba449ac4",
     "e6db6867583030db3594c1a424b15f7c726624ec26b3353b10a903a6d0ab1c4c",
     "c3da55379de9c6908e94ea4df28d084f32eccf03491c71f754b4075577a28552"},
    {"4b66e9d4d1b4673c5ad22691957d6af5c11b6421e0ea01d42ca4169e7918ba0d",
     "e5210f12786811d3f4b7959d0538ae2c31dbe7106fc03c3efc4cd549c715a493",
     "95cbde9476e8907d7aade45cb4b873f88b595a68799fa152e6f8f7647aac7957"},
    // RFC 7748 section 6.1: Alice's public key, Bob's, and their shared secret.
    {"77076d0a7318a57d3c16c17251b26645df4c2f87ebc0992ab177fba51db92c2a",
     "0900000000000000000000000000000000000000000000000000000000000000",
     "8520f0098930a754748b7ddcb43ef75a0dbf3a0d26381af4eba4a98eaa9b4e6a"},
    {"5dab087e624a8a4b79e17f8b83800ee66f3bb1292618b6fd1c2f8b27ff88e0eb",
     "0900000000000000000000000000000000000000000000000000000000000000",
     "de9edb7d7b7dc1b4d35b61c2ece435373f8343c85b78674dadfc7e146f882b4f"},
    {"77076d0a7318a57d3c16c17251b26645df4c2f87ebc0992ab177fba51db92c2a",
     "de9edb7d7b7dc1b4d35b61c2ece435373f8343c85b78674dadfc7e146f882b4f",
     "4a5d9d5ba4ce2de1728e3bf480350f25e07e21c947d19e3376f09b3c1e161742"},
};

TEST(Crypto, X25519MatchesTheRfcVectors) {
  for (const auto& c : kX25519Cases) {
    X25519Key shared{};
    ASSERT_TRUE(AgreeX25519(Key32(c.scalar), Key32(c.u), shared)) << c.out;
    EXPECT_EQ(shared, Key32(c.out));
    // Our own ladder (the Windows build's) gives the same.
    X25519Key own{};
    // The Key32 temporaries live until the end of this full expression, so their data() pointers
    // hold for the call but must not be kept.
    X25519(own.data(), Key32(c.scalar).data(), Key32(c.u).data());
    EXPECT_EQ(own, Key32(c.out));
  }
}

TEST(Crypto, X25519OwnLadderAgreesWithThePlatformOnRandomKeys) {
  // Field elements near p, with the top bit set, and ordinary ones.
  for (int i = 0; i < 64; ++i) {
    // The keys are new in each run, so the index printed on a failure tells which form of u was
    // used (i % 4), not which keys.
    EphemeralKey a, b;
    ASSERT_TRUE(GenerateEphemeral(a));
    ASSERT_TRUE(GenerateEphemeral(b));
    X25519Key u = b.public_key;
    // With the top bit ignored this is 2^255 - 1, which is p + 18: a ladder that does not reduce
    // its input modulo p would disagree here.
    if (i % 4 == 1) u.fill(0xFF);
    // X25519 ignores the top bit of u, so both sides must mask it. Remainders 0 and 3 keep u as
    // generated.
    if (i % 4 == 2) u[31] |= 0x80;
    X25519Key platform{}, own{};
    ASSERT_TRUE(AgreeX25519(a.secret, u, platform));
    X25519(own.data(), a.secret.data(), u.data());
    EXPECT_EQ(own, platform) << i;
    // Sets the first byte to 9 and the rest to zero. Multiplying this base point by the secret
    // must give back the generated public key.
    X25519Key base{9};
    X25519(own.data(), a.secret.data(), base.data());
    EXPECT_EQ(own, a.public_key) << i;
  }
}

// These points give an all-zero result for every clamped scalar, so the secret would not depend on
// the private key. The agreement must report failure instead.
TEST(Crypto, X25519RefusesALowOrderPoint) {
  EphemeralKey a;
  ASSERT_TRUE(GenerateEphemeral(a));
  X25519Key shared{};
  EXPECT_FALSE(AgreeX25519(a.secret, X25519Key{}, shared));   // u = 0
  EXPECT_FALSE(AgreeX25519(a.secret, X25519Key{1}, shared));  // u = 1
}

TEST(Crypto, HkdfMatchesRfc5869CaseOne) {
  const auto ikm = Hex("0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b");
  const auto salt = Hex("000102030405060708090a0b0c");
  const auto info = Hex("f0f1f2f3f4f5f6f7f8f9");
  Mac prk{};
  ASSERT_TRUE(HkdfExtract(salt, ikm, prk));
  EXPECT_EQ(std::vector<uint8_t>(prk.begin(), prk.end()),
            Hex("077709362c2e32df0ddc3f0dc47bba6390b6c73bb50f9c3122ec844ad7c2b3e5"));
  std::vector<uint8_t> okm(42);
  ASSERT_TRUE(HkdfExpand(prk, info, okm));
  // The size of okm sets how much is asked for: 42 bytes take one whole SHA-256 block of 32 and 10
  // bytes of a second.
  EXPECT_EQ(okm, Hex("3cb25f25faacd57a90434f64d0362f2a2d2d0a90cf1a5a4c5db02d56ecc4c5bf34007208d5b8"
                     "87185865"));
}

TEST(Crypto, AesGcmMatchesThePublishedVectorsAndRefusesChanges) {
  const std::array<uint8_t, 32> zero_key{};
  auto key = AeadKey::Create(zero_key);
  ASSERT_TRUE(key);
  // Both vectors share this nonce under one key. Outside such tests, GCM needs a new nonce for
  // each message sealed with a key.
  const AeadNonce nonce{};
  AeadTag tag{};
  // Test case 13: nothing to encrypt.
  ASSERT_TRUE(key->Seal(nonce, {}, {}, {}, nullptr, tag));
  EXPECT_EQ(std::vector<uint8_t>(tag.begin(), tag.end()), Hex("530f8afbc74536b9a963b4f1c4cb738b"));
  // Test case 14: 16 zero bytes, given in two parts.
  const std::vector<uint8_t> zeros(16);
  std::vector<uint8_t> out(16);
  // The split at 5 falls inside a 16-byte AES block, so the second part must carry on in the
  // middle of the key stream to match the vector.
  ASSERT_TRUE(key->Seal(nonce, {}, std::span(zeros).first(5), std::span(zeros).subspan(5),
                        out.data(), tag));
  EXPECT_EQ(out, Hex("cea7403d4d606b6e074ec5d3baf39d18"));
  EXPECT_EQ(std::vector<uint8_t>(tag.begin(), tag.end()), Hex("d0d1c8a799996bf0265b98b5d48ab919"));

  // Open decrypts in place, so each case below starts again from the sealed bytes in `out`, with
  // the tag unchanged and one input altered.
  std::vector<uint8_t> copy = out;
  EXPECT_TRUE(key->Open(nonce, {}, copy, tag));
  EXPECT_EQ(copy, zeros);
  copy = out;
  copy[3] ^= 1;
  EXPECT_FALSE(key->Open(nonce, {}, copy, tag)) << "a changed byte";
  copy = out;
  const uint8_t aad[1] = {1};
  EXPECT_FALSE(key->Open(nonce, aad, copy, tag)) << "other associated data";
  copy = out;
  AeadNonce other{};
  other[11] = 1;
  EXPECT_FALSE(key->Open(other, {}, copy, tag)) << "another nonce";
}

}  // namespace
}  // namespace tvlink
