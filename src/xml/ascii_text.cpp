#include "xml/ascii_text.h"

#include <algorithm>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tolva::xml {
namespace {

// Whether any of the 8 units at `at` is a NUL or not ASCII.
#if defined(__SSE2__)
bool BlockStops(const char16_t* at) {
  const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
  const __m128i zero = _mm_setzero_si128();
  const __m128i high = _mm_and_si128(units, _mm_set1_epi16(static_cast<short>(0xFF80)));
  const int ascii = _mm_movemask_epi8(_mm_cmpeq_epi16(high, zero));
  const int nul = _mm_movemask_epi8(_mm_cmpeq_epi16(units, zero));
  return ascii != 0xFFFF || nul != 0;
}
#endif

}  // namespace

AsciiScan ScanAscii(std::u16string_view text) {
  size_t at = 0;
#if defined(__SSE2__)
  while (at + 8 <= text.size() && !BlockStops(text.data() + at)) at += 8;
#endif
  for (; at < text.size(); ++at) {
    if (text[at] == u'\0') return {at, true};
    if (text[at] >= 0x80) {
      const size_t nul = text.find(u'\0', at);
      return {nul == std::u16string_view::npos ? text.size() : nul, false};
    }
  }
  return {text.size(), true};
}

AsciiScan ScanAscii(std::string_view bytes) {
  size_t at = 0;
#if defined(__SSE2__)
  for (; at + 16 <= bytes.size(); at += 16) {
    const __m128i in = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes.data() + at));
    // The top bit of each byte, and each NUL.
    if (_mm_movemask_epi8(in) != 0 ||
        _mm_movemask_epi8(_mm_cmpeq_epi8(in, _mm_setzero_si128())) != 0) {
      break;
    }
  }
#endif
  for (; at < bytes.size(); ++at) {
    if (bytes[at] == '\0') return {at, true};
    if (static_cast<unsigned char>(bytes[at]) >= 0x80) {
      return {std::min(bytes.find('\0', at), bytes.size()), false};
    }
  }
  return {bytes.size(), true};
}

std::optional<std::string> NarrowAscii(std::u16string_view text) {
  std::string bytes(text.size(), '\0');
  size_t at = 0;
#if defined(__SSE2__)
  for (; at + 16 <= text.size(); at += 16) {
    if (BlockStops(text.data() + at) || BlockStops(text.data() + at + 8)) break;
    const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + at));
    const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + at + 8));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(bytes.data() + at), _mm_packus_epi16(low, high));
  }
#endif
  for (; at < text.size(); ++at) {
    if (text[at] == u'\0') break;
    if (text[at] >= 0x80) return std::nullopt;
    bytes[at] = static_cast<char>(text[at]);
  }
  bytes.resize(at);
  return bytes;
}

void WidenAscii(std::string_view bytes, char16_t* out) {
  size_t at = 0;
#if defined(__SSE2__)
  for (; at + 16 <= bytes.size(); at += 16) {
    const __m128i in = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes.data() + at));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + at),
                     _mm_unpacklo_epi8(in, _mm_setzero_si128()));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + at + 8),
                     _mm_unpackhi_epi8(in, _mm_setzero_si128()));
  }
#endif
  for (; at < bytes.size(); ++at)
    out[at] = static_cast<char16_t>(static_cast<unsigned char>(bytes[at]));
}

}  // namespace tolva::xml
