// Name exports that render: the recording fake glyph library beside the
// fake transport.
#pragma once

#include <string>

#include "names/fake_glyphlib.h"
#include "names/name_fixture.h"

namespace tolva::testing_names {

class GlyphNameTest : public NameTest {
 protected:
  void SetUp() override {
    NameTest::SetUp();
    fake_glyph_reset();
  }
  void TearDown() override {
    fake_glyph_reset();
    NameTest::TearDown();
  }
};

// The glyph library calls as "ordinal:selector:text", one a line (letters
// outside ASCII show as '?').
std::string GlyphCalls();

}  // namespace tolva::testing_names
