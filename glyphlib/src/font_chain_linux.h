// Faces for one font request on Linux: the face fontconfig matches for the
// request first, then every other installed face in fontconfig's order of
// preference, each opened with FreeType (and HarfBuzz) on first use.
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H
#include <fontconfig/fontconfig.h>
#include <hb.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "font_request.h"

namespace glyphlib {

struct OpenFace {
  FT_Face ft = nullptr;
  hb_font_t* hb = nullptr;
};

struct ChainFace {
  std::string file;
  int index = 0;
  FcCharSet* characters = nullptr;  // owned by the chain's font set
  bool embolden = false;            // bold asked for, the face is not
  bool slant = false;               // italic asked for, the face is upright
  OpenFace* open = nullptr;
  bool failed = false;  // FreeType could not open it
};

class FontChain {
 public:
  FontChain(const std::string& family, int weight, bool italic);
  FontChain(const FontChain&) = delete;
  FontChain& operator=(const FontChain&) = delete;
  ~FontChain();

  // The face at position 0 is the requested one; null when none is installed.
  ChainFace* Primary();
  // The first face that has a glyph for the character, or null.
  ChainFace* FaceFor(char32_t character);
  // True when the requested face itself has the character.
  bool PrimaryHas(char32_t character);

 private:
  bool Usable(ChainFace& face);
  void AddPattern(FcPattern* font, int weight, bool italic);

  std::vector<ChainFace> faces_;
  FcFontSet* sorted_ = nullptr;
  FcPattern* primary_pattern_ = nullptr;
};

// Every FreeType, fontconfig and HarfBuzz call runs under this lock: none of
// the three shares its objects between threads safely.
std::mutex& FontLock();

// The chain for a request (cached; the lock must be held).
FontChain& ChainFor(const FontRequest& font);

}  // namespace glyphlib
