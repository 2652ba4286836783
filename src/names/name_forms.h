// How names travel: the reading forms a terminal answers with and the
// record layouts it takes. Both are data; name_selection.h says which
// family uses which.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tolva::names {

// A name as the terminal sends it back: text in the system ANSI code page
// (trailing white space dropped) or UTF-16 little-endian (kept as it is),
// in a fixed number of bytes that need not end in a zero.
struct ReadingForm {
  enum class Encoding { Ansi, Utf16 };
  Encoding encoding;
  uint32_t bytes;
};

inline constexpr ReadingForm kAnsi10{ReadingForm::Encoding::Ansi, 10};
inline constexpr ReadingForm kAnsi22{ReadingForm::Encoding::Ansi, 22};
inline constexpr ReadingForm kAnsi26{ReadingForm::Encoding::Ansi, 26};
inline constexpr ReadingForm kUtf16Of12{ReadingForm::Encoding::Utf16, 24};
inline constexpr ReadingForm kUtf16Of16{ReadingForm::Encoding::Utf16, 32};
inline constexpr ReadingForm kUtf16Of24{ReadingForm::Encoding::Utf16, 48};
inline constexpr ReadingForm kUtf16Of25{ReadingForm::Encoding::Utf16, 50};

// The largest reading form, for receive buffers.
inline constexpr uint32_t kLongestReadingForm = 50;

// Decodes form.bytes bytes.
std::u16string DecodeName(const ReadingForm& form, const uint8_t* bytes);

// The glyph library operation that fills a glyph record.
enum class Renderer : uint8_t { Plain = 3, WithWidth = 4, WithMetrics = 5, WithMetricsAlt = 6 };

// One record a terminal takes, zeroed and then filled at these offsets.
struct RecordLayout {
  uint32_t size = 0;
  // The command carries the enroll number as its parameter (else 0).
  bool number_parameter = false;
  // The number field at 0: the enroll number (or the company name's mode),
  // 2 or 4 bytes wide; 0 when the record carries none.
  uint32_t number_bytes = 0;
  // Text records: the name's UTF-16 units at text_offset, at most text_units.
  uint32_t text_offset = 0;
  uint32_t text_units = 0;
  // Glyph records: what the glyph library fills, with the out values of
  // ordinals 4 to 6 at their offsets (0: none).
  bool glyph = false;
  Renderer renderer = Renderer::Plain;
  int32_t size_selector = 0;
  uint32_t first_value_offset = 0;
  uint32_t second_value_offset = 0;
  uint32_t code_offset = 0;
  uint32_t code_bytes = 0;
  uint32_t bitmap_offset = 0;
  uint32_t bitmap_bytes = 0;
};

// A null, empty or all-space name (U+0020 only): such a name leaves the
// record's name part zero.
bool BlankName(std::u16string_view name);

enum class BuildResult { Built, PreparationFailed, NoGlyphLibrary };

// The record for number and name. A glyph record asks the glyph library
// whether the text needs preparation first when prepare is set, and fails
// with nothing rendered when that preparation fails.
BuildResult BuildRecord(const RecordLayout& layout, uint32_t number, std::u16string_view name,
                        bool prepare, std::vector<uint8_t>& record);

}  // namespace tolva::names
