#include "names/name_selection.h"

#include "terminal/family_match.h"

namespace tolva::names {
namespace {

// The record layouts. Glyph regions are filled by the glyph library with the
// size selector given; docs/glyphs.md says what they hold.
constexpr RecordLayout Text(uint32_t size, uint32_t number_bytes, uint32_t text_offset,
                            uint32_t text_units, bool number_parameter = false) {
  return {.size = size,
          .number_parameter = number_parameter,
          .number_bytes = number_bytes,
          .text_offset = text_offset,
          .text_units = text_units};
}

constexpr RecordLayout Glyphs(uint32_t size, uint32_t number_bytes, Renderer renderer,
                              int32_t size_selector, uint32_t code_offset, uint32_t code_bytes,
                              uint32_t bitmap_offset, uint32_t bitmap_bytes,
                              bool number_parameter = false) {
  const bool one_value = renderer == Renderer::WithWidth;
  const bool two_values = renderer == Renderer::WithMetrics || renderer == Renderer::WithMetricsAlt;
  return {.size = size,
          .number_parameter = number_parameter,
          .number_bytes = number_bytes,
          .glyph = true,
          .renderer = renderer,
          .size_selector = size_selector,
          .first_value_offset = one_value || two_values ? 4u : 0u,
          .second_value_offset = two_values ? 8u : 0u,
          .code_offset = code_offset,
          .code_bytes = code_bytes,
          .bitmap_offset = bitmap_offset,
          .bitmap_bytes = bitmap_bytes};
}

// User names; the number field is the enroll number.
constexpr RecordLayout kGlyph108 = Glyphs(108, 2, Renderer::Plain, 8, 2, 10, 12, 96, true);
constexpr RecordLayout kGlyph110 = Glyphs(110, 4, Renderer::Plain, 8, 4, 10, 14, 96);
constexpr RecordLayout kGlyph418 = Glyphs(418, 4, Renderer::WithWidth, 24, 8, 26, 34, 384);
constexpr RecordLayout kGlyph422 = Glyphs(422, 4, Renderer::WithMetrics, 24, 12, 26, 38, 384);
constexpr RecordLayout kGlyph448 = Glyphs(448, 4, Renderer::WithMetricsAlt, 24, 12, 52, 64, 384);
constexpr RecordLayout kText108 = Text(108, 2, 12, 12);
constexpr RecordLayout kText48 = Text(48, 0, 0, 24, true);
constexpr RecordLayout kText52 = Text(52, 4, 4, 24);

// Company names; the 264-byte record's number field is the mode.
constexpr RecordLayout kCompanyGlyph264 = Glyphs(264, 2, Renderer::Plain, 20, 2, 22, 24, 240);
constexpr RecordLayout kCompanyText64 = Text(64, 0, 0, 32);

// Department names; the glyph records start with four zero bytes.
constexpr RecordLayout kDepartmentGlyph418 =
    Glyphs(418, 0, Renderer::WithWidth, 24, 8, 26, 34, 384);
constexpr RecordLayout kDepartmentGlyph422 =
    Glyphs(422, 0, Renderer::WithMetrics, 24, 12, 26, 38, 384);
constexpr RecordLayout kDepartmentText24 = Text(24, 0, 0, 12);

struct NameRow {
  FamilyMatch Applies;
  NameForms forms;
};

constexpr auto kAtLeast = VersionTest::AtLeast;
constexpr auto kIs = VersionTest::Is;

constexpr NameRow kUserNameRows[] = {
    {FamilyMatch::Of(8), {kUtf16Of24, &kText48, false}},
    {FamilyMatch::OfVersion(3, kIs, 0x221), {kUtf16Of24, &kText48, false}},
    {FamilyMatch::OfVersion(3, kAtLeast, 0x112), {kAnsi26, &kGlyph422, true}},
    {FamilyMatch::OfVersion(4, kAtLeast, 0x112), {kAnsi26, &kGlyph422, true}},
    {FamilyMatch::Of(3), {kAnsi26, &kGlyph418, false}},
    {FamilyMatch::Of(4), {kAnsi26, &kGlyph418, false}},
    {FamilyMatch::OfVersion(10, kAtLeast, 0x800), {kAnsi26, &kGlyph422, true}},
    {FamilyMatch::Of(11), {kAnsi26, &kGlyph422, true}},
    {FamilyMatch::Of(10), {kAnsi10, &kGlyph110, false}},
    {FamilyMatch::Of(5), {kUtf16Of12, &kText108, false}},
    {FamilyMatch::Of(6), {kUtf16Of25, &kGlyph448, true}},
    {FamilyMatch::OfVersion(9, kIs, 0), {kUtf16Of24, &kText52, false}},
    {FamilyMatch::OfVersion(9, kIs, 1), {kUtf16Of25, &kGlyph448, false}},
    {FamilyMatch::Any(), {kAnsi10, &kGlyph108, false}},
};

constexpr NameRow kCompanyNameRows[] = {
    {FamilyMatch::Of(5), {kUtf16Of16, &kCompanyText64, false}},
    {FamilyMatch::Of(6), {kUtf16Of16, &kCompanyText64, false}},
    {FamilyMatch::Of(7), {kUtf16Of16, &kCompanyText64, false}},
    {FamilyMatch::Of(8), {kUtf16Of16, &kCompanyText64, false}},
    {FamilyMatch::Any(), {kAnsi22, &kCompanyGlyph264, false}},
};

struct DepartmentRow {
  FamilyMatch Applies;
  DepartmentForms forms;
};

constexpr DepartmentRow kDepartmentRows[] = {
    {FamilyMatch::Of(8), {{kUtf16Of12, &kDepartmentText24, false}, 20, 20}},
    {FamilyMatch::OfVersion(3, kIs, 0x221), {{kUtf16Of12, &kDepartmentText24, false}, 20, 20}},
    {FamilyMatch::OfVersion(FamilyMatch::kAnyFamily, kAtLeast, 0x112),
     {{kAnsi26, &kDepartmentGlyph422, true}, 29, 7}},
    {FamilyMatch::Any(), {{kAnsi26, &kDepartmentGlyph418, false}, 29, 7}},
};

}  // namespace

// Every table ends with a row for any terminal, so a row always matches.
NameForms UserNameForms(const MachineContext& context) {
  return FirstMatch(kUserNameRows, context)->forms;
}

NameForms CompanyNameForms(const MachineContext& context) {
  return FirstMatch(kCompanyNameRows, context)->forms;
}

DepartmentForms DepartmentNameForms(const MachineContext& context) {
  return FirstMatch(kDepartmentRows, context)->forms;
}

}  // namespace tolva::names
