// The recording fake glyph library.
#include "names/fake_glyphlib.h"

#include <cstring>
#include <mutex>
#include <vector>

#ifdef _WIN32
// Stands in for the glyph library: it records each call to a glyph function and gives fixed
// answers instead of drawing. The render functions fill the bitmap and code buffers with marker
// bytes, so a test can see where each region lands in a record. The call list and the two
// preparation answers are shared by all callers under one mutex. Tests reset them, set answers if
// needed, run the code and then read the calls back by index.
#define GLYPH_EXPORT extern "C"
#else
// Keeps the functions visible to the dynamic linker even when the build hides symbols by default.
#define GLYPH_EXPORT extern "C" __attribute__((visibility("default")))
#endif

namespace {

std::mutex mutex;
std::vector<FakeGlyphCall> calls;
uint8_t needs_prep_answer = 1;
uint8_t prepare_answer = 1;

// Copies the text, because the caller's buffer may be gone when a test looks at the call. Null
// text is recorded as empty, and long text is cut one unit short of the array, so the zero from
// the initialiser still ends it.
void Record(int32_t ordinal, const char16_t* text, int32_t size_selector) {
  FakeGlyphCall call{};
  call.ordinal = ordinal;
  call.size_selector = size_selector;
  for (size_t i = 0; text != nullptr && text[i] != 0 && i + 1 < std::size(call.text); ++i) {
    call.text[i] = text[i];
  }
  std::lock_guard lock(mutex);
  calls.push_back(call);
}

struct Regions {
  size_t bitmap;
  size_t code;
};

// The region sizes the library reserves for each ordinal and size selector.
Regions RegionsOf(int32_t ordinal, int32_t size_selector) {
  // Tested first, so selector 30 gives these sizes for every ordinal.
  if (size_selector == 30) return {600, 60};
  if (ordinal == 3 && size_selector == 8) return {96, 10};
  if (ordinal == 3 && size_selector == 20) return {240, 22};
  if (ordinal == 4 && size_selector == 24) return {384, 26};
  if (ordinal == 5 && size_selector == 24) return {384, 26};
  if (ordinal == 6 && size_selector == 24) return {384, 52};
  // An unlisted pair gets empty regions, so Fill records the call but writes no bytes.
  return {0, 0};
}

// The buffers must hold the full region whatever the text length: ordinal 3 with selector 20
// writes 240 bitmap bytes and 22 code bytes.
void Fill(int32_t ordinal, const char16_t* text, uint8_t* bitmap, uint8_t* code,
          int32_t size_selector) {
  Record(ordinal, text, size_selector);
  const Regions regions = RegionsOf(ordinal, size_selector);
  std::memset(bitmap, FAKE_GLYPH_BITMAP_MARK, regions.bitmap);
  std::memset(code, FAKE_GLYPH_CODE_MARK, regions.code);
}

}  // namespace

GLYPH_EXPORT void fake_glyph_reset(void) {
  std::lock_guard lock(mutex);
  calls.clear();
  needs_prep_answer = 1;
  prepare_answer = 1;
}

// The answers hold for later calls until they are set again or reset to 1.
GLYPH_EXPORT void fake_glyph_answers(uint8_t needs_prep, uint8_t prepare_succeeds) {
  std::lock_guard lock(mutex);
  needs_prep_answer = needs_prep;
  prepare_answer = prepare_succeeds;
}

GLYPH_EXPORT uint32_t fake_glyph_call_count(void) {
  std::lock_guard lock(mutex);
  return static_cast<uint32_t>(calls.size());
}

GLYPH_EXPORT int32_t fake_glyph_get_call(uint32_t index, FakeGlyphCall* call) {
  std::lock_guard lock(mutex);
  // An index at or past the count returns 0 and leaves the output untouched.
  if (index >= calls.size() || call == nullptr) return 0;
  *call = calls[index];
  return 1;
}

GLYPH_EXPORT uint8_t GlyphTextNeedsPrep(const char16_t* text) {
  // Record takes and releases the mutex itself. It must run before the lock below, since
  // std::mutex can't be locked twice by one thread.
  Record(1, text, 0);
  std::lock_guard lock(mutex);
  return needs_prep_answer;
}

GLYPH_EXPORT uint8_t GlyphPrepareText(const char16_t* text) {
  Record(2, text, 0);
  std::lock_guard lock(mutex);
  return prepare_answer;
}

GLYPH_EXPORT int32_t GlyphRenderPlain(const char16_t* text, uint8_t* bitmap, uint8_t* code,
                                      int32_t size_selector) {
  Fill(3, text, bitmap, code, size_selector);
  return 1;
}

GLYPH_EXPORT int32_t GlyphRenderWithWidth(const char16_t* text, uint8_t* bitmap, uint8_t* code,
                                          int32_t* value, int32_t size_selector) {
  Fill(4, text, bitmap, code, size_selector);
  *value = FAKE_GLYPH_FIRST_VALUE;
  return 1;
}

GLYPH_EXPORT int32_t GlyphRenderWithMetrics(const char16_t* text, uint8_t* bitmap, uint8_t* code,
                                            int32_t* first, int32_t* second,
                                            int32_t size_selector) {
  Fill(5, text, bitmap, code, size_selector);
  *first = FAKE_GLYPH_FIRST_VALUE;
  *second = FAKE_GLYPH_SECOND_VALUE;
  return 1;
}

// Differs from ordinal 5 at selector 24, where the code region is 52 bytes instead of 26.
GLYPH_EXPORT int32_t GlyphRenderWithMetricsAlt(const char16_t* text, uint8_t* bitmap, uint8_t* code,
                                               int32_t* first, int32_t* second,
                                               int32_t size_selector) {
  Fill(6, text, bitmap, code, size_selector);
  *first = FAKE_GLYPH_FIRST_VALUE;
  *second = FAKE_GLYPH_SECOND_VALUE;
  return 1;
}

GLYPH_EXPORT int32_t GlyphRenderFont(const char16_t* text, int32_t, int32_t, const void*, uint8_t*,
                                     int32_t* real_width) {
  Record(7, text, 0);
  // The width is optional; no pixels are produced, so it is reported as 0.
  if (real_width != nullptr) *real_width = 0;
  return 1;
}

GLYPH_EXPORT int32_t GlyphDumpBitmap(const char16_t* file_name, int32_t, int32_t, const uint8_t*) {
  // Keeps the file name as the call's text; no file is written.
  Record(8, file_name, 0);
  return 1;
}
