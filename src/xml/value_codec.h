// How each kind of value is spelt inside an element, every encoding beside
// its inverse. Encoders write through an ElementWriter piece by piece, so a
// value that meets the text's capacity stops at a whole piece.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "xml/tagged_text.h"

namespace tolva::xml {

// Integers: "%d"; read back by the base-10 rule (leading white space, an
// optional sign, digits up to the first other byte; none gives 0). Only the
// first kNumberDigits bytes of a value count, as in the terminals' 20-byte
// number field; a value beyond the 32-bit range saturates.
inline constexpr size_t kNumberDigits = 19;
bool EncodeInteger(ElementWriter& writer, int32_t value);
int32_t DecodeInteger(std::string_view value);

// Strings: '<' as "&lt;", '>' as "&gt;", every other byte as it is ('&'
// included, so "&amp;" reads back as itself). Decoding stops after
// kStringLimit bytes.
inline constexpr size_t kStringLimit = 16384;
bool EncodeString(ElementWriter& writer, std::string_view bytes);
std::string DecodeString(std::string_view value);

// Binary: "%02X" per byte, in order, no separators; read back from upper or
// lower case pairs, the first digit the high nibble.
bool EncodeBinary(ElementWriter& writer, std::span<const uint8_t> bytes);
enum class BinaryResult { Decoded, Malformed };
// Decodes min(value.size() / 2, out.size()) bytes into out; an odd number of
// digits, or a bad digit among those decoded, is Malformed (bytes decoded
// before a bad digit stay written). Digits beyond out are not looked at.
BinaryResult DecodeBinary(std::string_view value, std::span<uint8_t> out);
// How many bytes DecodeBinary would write into a buffer of capacity bytes.
size_t DecodedLength(std::string_view value, size_t capacity);

// Binary unicode: the binary form of UTF-16 code units, low byte first.
bool EncodeUnits(ElementWriter& writer, std::u16string_view text);
// The UTF-16 text in the first length decoded bytes, up to its first NUL unit.
BinaryResult DecodeUnits(std::string_view value, size_t length, std::u16string& text);

// Multi-byte text: the binary form of a byte string (no Add helper writes
// it; terminals do). The bytes up to the first NUL among the first length.
BinaryResult DecodeByteString(std::string_view value, size_t length, std::string& bytes);

}  // namespace tolva::xml
