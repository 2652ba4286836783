// "NameInfo" records: a user's name in the fixed binary form a terminal
// family takes, rendered by the glyph library where the family cannot draw
// fonts. Every form is a row of data; one builder fills them all.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "xml/glyph_operations.h"

namespace tolva::xml {

enum class NameRendering { TextUnits, Plain, WithWidth, WithMetrics, WithMetricsAlt };

inline constexpr size_t kNoValue = SIZE_MAX;

struct NameInfoForm {
  const char* Name;
  size_t Size;
  NameRendering Rendering;
  int32_t SizeSelector;
  bool PrepCheck;      // ask whether the text needs preparing, and prepare it
  size_t FirstValue;   // offset of the first 32-bit out value, or kNoValue
  size_t SecondValue;  // offset of the second, or kNoValue
  size_t CodeOffset;   // the code region (TextUnits: the name's units)
  size_t CodeSize;
  size_t BitmapOffset;
  size_t BitmapSize;
};

inline constexpr NameInfoForm kTextForm{
    "Text", 668, NameRendering::TextUnits, 0, false, kNoValue, kNoValue, 8, 60, 68, 0};
inline constexpr NameInfoForm kPlain30Form{
    "Plain-30", 668, NameRendering::Plain, 30, false, kNoValue, kNoValue, 8, 60, 68, 600};
inline constexpr NameInfoForm kWidth30Form{
    "Width-30", 668, NameRendering::WithWidth, 30, false, 0, kNoValue, 8, 60, 68, 600};
inline constexpr NameInfoForm kMetrics24Form{
    "Metrics-24", 668, NameRendering::WithMetrics, 24, true, 0, 4, 8, 60, 68, 600};
inline constexpr NameInfoForm kMetricsAlt30Form{
    "MetricsAlt-30", 668, NameRendering::WithMetricsAlt, 30, true, 0, 4, 8, 60, 68, 600};
inline constexpr NameInfoForm kMetricsAlt30NoPrepForm{
    "MetricsAlt-30", 668, NameRendering::WithMetricsAlt, 30, false, 0, 4, 8, 60, 68, 600};
// The two short forms the general operation adds to a SetUserName request.
inline constexpr NameInfoForm kPlain8Form{
    "Plain-8", 108, NameRendering::Plain, 8, false, kNoValue, kNoValue, 2, 10, 12, 96};
inline constexpr NameInfoForm kMetrics24ShortForm{
    "Metrics-24 short", 422, NameRendering::WithMetrics, 24, true, 4, 8, 12, 26, 38, 384};

enum class NameInfoResult { Built, PreparationFailed, NoGlyphLibrary };

// Builds the record of form for name (its units up to the first NUL). A
// name that is empty or all spaces leaves the record zero without asking
// the glyph library anything.
NameInfoResult BuildNameInfo(const NameInfoForm& form, std::u16string_view name,
                             const GlyphOperations* glyphs, std::vector<uint8_t>& record);

}  // namespace tolva::xml
