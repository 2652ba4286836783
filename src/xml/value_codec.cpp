#include "xml/value_codec.h"

#include <charconv>
#include <limits>
#include <vector>

namespace tolva::xml {
namespace {

constexpr char kUpperHex[] = "0123456789ABCDEF";

// The -1 for a bad digit lets DecodeBinary test for it by sign.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

bool IsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

}  // namespace

bool EncodeInteger(ElementWriter& writer, int32_t value) {
  // The longest value, -2147483648, takes 11 characters, so the conversion cannot run out of room.
  char digits[16];
  const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  for (const char* digit = digits; digit != end; ++digit) {
    if (!writer.Put(*digit)) return false;
  }
  return true;
}

int32_t DecodeInteger(std::string_view value) {
  value = value.substr(0, kNumberDigits);
  size_t at = 0;
  while (at < value.size() && IsSpace(value[at])) ++at;
  bool negative = false;
  if (at < value.size() && (value[at] == '+' || value[at] == '-')) negative = value[at++] == '-';
  // Nineteen digits at most: the magnitude fits in 64 unsigned bits (not
  // always in 64 signed ones).
  uint64_t magnitude = 0;
  for (; at < value.size() && value[at] >= '0' && value[at] <= '9'; ++at) {
    magnitude = magnitude * 10 + static_cast<uint64_t>(value[at] - '0');
  }
  constexpr uint64_t kMaxPositive = std::numeric_limits<int32_t>::max();
  if (negative) {
    if (magnitude > kMaxPositive + 1) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(-static_cast<int64_t>(magnitude));
  }
  if (magnitude > kMaxPositive) return std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(magnitude);
}

bool EncodeString(ElementWriter& writer, std::string_view bytes) {
  for (const char byte : bytes) {
    const bool written = byte == '<'   ? writer.Put("&lt;")
                         : byte == '>' ? writer.Put("&gt;")
                                       : writer.Put(byte);
    if (!written) return false;
  }
  return true;
}

std::string DecodeString(std::string_view value) {
  std::string bytes;
  bytes.reserve(std::min(value.size(), kStringLimit));
  size_t at = 0;
  // The limit counts decoded bytes, so an entity of four input bytes uses up one. In "a&lt;b" the
  // position moves 0, 1, 5, 6 and the result is "a<b".
  while (at < value.size() && bytes.size() < kStringLimit) {
    const std::string_view rest = value.substr(at);
    if (rest.starts_with("&lt;")) {
      bytes += '<';
      at += 4;
    } else if (rest.starts_with("&gt;")) {
      bytes += '>';
      at += 4;
    } else {
      bytes += value[at++];
    }
  }
  return bytes;
}

bool EncodeBinary(ElementWriter& writer, std::span<const uint8_t> bytes) {
  for (const uint8_t byte : bytes) {
    const char pair[2] = {kUpperHex[byte >> 4], kUpperHex[byte & 0x0F]};
    if (!writer.Put(std::string_view(pair, 2))) return false;
  }
  return true;
}

size_t DecodedLength(std::string_view value, size_t capacity) {
  return std::min(value.size() / 2, capacity);
}

BinaryResult DecodeBinary(std::string_view value, std::span<uint8_t> out) {
  // The whole value must have an even length, even where out is too short to take all of it. An
  // empty value is Decoded with no bytes.
  if (value.size() % 2 != 0) return BinaryResult::Malformed;
  const size_t count = DecodedLength(value, out.size());
  for (size_t i = 0; i < count; ++i) {
    const int high = HexDigit(value[2 * i]);
    const int low = HexDigit(value[2 * i + 1]);
    if (high < 0 || low < 0) return BinaryResult::Malformed;
    out[i] = static_cast<uint8_t>(high << 4 | low);
  }
  return BinaryResult::Decoded;
}

bool EncodeUnits(ElementWriter& writer, std::u16string_view text) {
  for (const char16_t unit : text) {
    // The byte order is fixed here and not left to the host: 0x0041 is written as "4100".
    const uint8_t bytes[2] = {static_cast<uint8_t>(unit & 0xFF), static_cast<uint8_t>(unit >> 8)};
    if (!EncodeBinary(writer, bytes)) return false;
  }
  return true;
}

BinaryResult DecodeUnits(std::string_view value, size_t length, std::u16string& text) {
  // Zeroed, and one whole unit longer than what is decoded: an odd last
  // byte is a unit's low half, and the text always ends.
  std::vector<uint8_t> scratch((DecodedLength(value, length) / 2 + 1) * 2, 0);
  // Only the decoded part of the scratch is handed over, so the padding stays zero: 5 decoded
  // bytes get 5 / 2 + 1 = 3 units, and the sixth byte is the last unit's zero high half.
  if (DecodeBinary(value, std::span(scratch).first(DecodedLength(value, length))) !=
      BinaryResult::Decoded) {
    return BinaryResult::Malformed;
  }
  text.clear();
  for (size_t i = 0; i + 1 < scratch.size(); i += 2) {
    const auto unit = static_cast<char16_t>(scratch[i] | scratch[i + 1] << 8);
    if (unit == u'\0') break;
    text += unit;
  }
  return BinaryResult::Decoded;
}

BinaryResult DecodeByteString(std::string_view value, size_t length, std::string& bytes) {
  std::string scratch(DecodedLength(value, length), '\0');
  if (DecodeBinary(value, std::span(reinterpret_cast<uint8_t*>(scratch.data()), scratch.size())) !=
      BinaryResult::Decoded) {
    return BinaryResult::Malformed;
  }
  // Assigning from c_str() stops at the first NUL: "41004200" gives "A". With no NUL among the
  // bytes, the string's own terminator ends the copy.
  bytes.assign(scratch.c_str());
  return BinaryResult::Decoded;
}

}  // namespace tolva::xml
