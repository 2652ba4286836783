/*
 * Picks the NameInfo layout by walking a fixed table of family and version tests from the top and
 * handing back the matching row's form.
 */
#include "xml/name_glyph_forms.h"

#include "terminal/family_match.h"

namespace tolva::xml {
namespace {

// A row with a version test must stand above its family's general row: family 3 at version 0x111
// fails the first row and takes kWidth30Form from the second.
struct NameGlyphRow {
  FamilyMatch Applies;
  const NameInfoForm* Form;
};

// First match wins; families 9 and 10 of other versions fall to the last row.
constexpr NameGlyphRow kNameGlyphForms[] = {
    {FamilyMatch::OfVersion(3, VersionTest::AtLeast, 0x112), &kMetrics24Form},
    {FamilyMatch::Of(3), &kWidth30Form},
    {FamilyMatch::OfVersion(4, VersionTest::AtLeast, 0x112), &kMetrics24Form},
    {FamilyMatch::Of(4), &kWidth30Form},
    {FamilyMatch::Of(5), &kTextForm},
    {FamilyMatch::Of(8), &kTextForm},
    {FamilyMatch::Of(6), &kMetricsAlt30Form},
    {FamilyMatch::OfVersion(9, VersionTest::Is, 0), &kTextForm},
    {FamilyMatch::OfVersion(9, VersionTest::Is, 1), &kMetricsAlt30NoPrepForm},
    {FamilyMatch::OfVersion(10, VersionTest::AtLeast, 0x800), &kMetrics24Form},
    {FamilyMatch::Of(11), &kMetrics24Form},
    {FamilyMatch::Any(), &kPlain30Form},
};

}  // namespace

const NameInfoForm& NameGlyphForm(int32_t device_type, int32_t device_version) {
  // The Any row matches whatever the others leave, so this pointer is never null.
  return *FirstMatch(kNameGlyphForms, device_type, device_version)->Form;
}

}  // namespace tolva::xml
