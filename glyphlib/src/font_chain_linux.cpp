/*
 * Turns a font request into an ordered list of candidate faces and finds the one that can draw a
 * given character. ChainFor looks up or builds a FontChain, whose constructor asks fontconfig for
 * the candidates and records them without opening a font file. Files are opened when a lookup
 * reaches them, through a process-wide cache that the chains share. The caches have no locking of
 * their own, so callers hold FontLock from the ChainFor call until they finish with the faces it
 * leads to.
 */
#include "font_chain_linux.h"

#include <hb-ft.h>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include <tolva_common/utf.h>

#include <map>
#include <tuple>

namespace glyphlib {
namespace {

// Initialised once; a failure is remembered as null, and OpenCached then fails for each new face.
FT_Library Library() {
  static FT_Library library = [] {
    FT_Library created = nullptr;
    if (FT_Init_FreeType(&created) != 0) created = nullptr;
    return created;
  }();
  return library;
}

// Faces stay open for the life of the process: there are few, and chains of
// different requests share them. The caches are never destroyed, so that a
// host thread still rendering while the process exits finds them whole.
OpenFace* OpenCached(const std::string& file, int index) {
  static auto& faces = *new std::map<std::pair<std::string, int>, std::unique_ptr<OpenFace>>;
  auto& slot = faces[{file, index}];
  // A slot with a null ft records an earlier failure, so a bad file is not opened again.
  if (slot) return slot->ft != nullptr ? slot.get() : nullptr;
  slot = std::make_unique<OpenFace>();
  FT_Library library = Library();
  if (library == nullptr || FT_New_Face(library, file.c_str(), index, &slot->ft) != 0) {
    slot->ft = nullptr;
    return nullptr;
  }
  // Bitmap-only faces are refused, since the renderer draws from outlines.
  if (!FT_IS_SCALABLE(slot->ft)) {
    FT_Done_Face(slot->ft);
    slot->ft = nullptr;
    return nullptr;
  }
  // The HarfBuzz font takes its own reference to the FreeType face, and both see the size set on
  // it.
  slot->hb = hb_ft_font_create_referenced(slot->ft);
  return slot.get();
}

// Fontconfig links its patterns, character sets and configuration by offsets
// rather than pointers, so the leak checker of sanitizer builds takes what it
// allocates for leaked. Its allocations are kept from the checker; ours are
// still checked.
class FontconfigAllocations {
 public:
  FontconfigAllocations() {
#if defined(__SANITIZE_ADDRESS__)
    // Disable and enable calls must pair up, hence a scope object that cannot be copied.
    __lsan_disable();
#endif
  }
  FontconfigAllocations(const FontconfigAllocations&) = delete;
  FontconfigAllocations& operator=(const FontconfigAllocations&) = delete;
  ~FontconfigAllocations() {
#if defined(__SANITIZE_ADDRESS__)
    __lsan_enable();
#endif
  }
};

// Maps 0 or less to 400 and caps at 1000, so 1200 is converted as 1000.
int FontconfigWeight(int weight) {
  return FcWeightFromOpenType(weight > 0 ? (weight > 1000 ? 1000 : weight) : 400);
}

// The caller destroys the returned pattern. Both substitutions must run before matching:
// configuration rules such as aliases first, then defaults for whatever is still unset.
FcPattern* RequestPattern(const std::string& family, int weight, bool italic) {
  FcPattern* pattern = FcPatternCreate();
  if (!family.empty()) {
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  }
  FcPatternAddInteger(pattern, FC_WEIGHT, FontconfigWeight(weight));
  FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  return pattern;
}

}  // namespace

std::mutex& FontLock() {
  static auto& lock = *new std::mutex;
  return lock;
}

FontChain::FontChain(const std::string& family, int weight, bool italic) {
  const FontconfigAllocations fontconfig;
  if (FcInit() == FcFalse) return;
  FcPattern* pattern = RequestPattern(family, weight, italic);
  FcResult result = FcResultNoMatch;
  primary_pattern_ = FcFontMatch(nullptr, pattern, &result);
  if (primary_pattern_ != nullptr) AddPattern(primary_pattern_, weight, italic);
  // FcFalse keeps faces that add no new characters, so another can still serve when one fails to
  // open.
  sorted_ = FcFontSort(nullptr, pattern, FcFalse, nullptr, &result);
  if (sorted_ != nullptr) {
    for (int i = 0; i < sorted_->nfont; ++i) AddPattern(sorted_->fonts[i], weight, italic);
  }
  FcPatternDestroy(pattern);
}

FontChain::~FontChain() {
  if (sorted_ != nullptr) FcFontSetDestroy(sorted_);
  if (primary_pattern_ != nullptr) FcPatternDestroy(primary_pattern_);
}

void FontChain::AddPattern(FcPattern* font, int weight, bool italic) {
  FcChar8* file = nullptr;
  if (FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch || file == nullptr) return;
  ChainFace face;
  face.file = reinterpret_cast<const char*>(file);
  FcPatternGetInteger(font, FC_INDEX, 0, &face.index);
  // Borrowed from the pattern, which is why both the match and the sorted set live until the
  // destructor.
  FcPatternGetCharSet(font, FC_CHARSET, 0, &face.characters);
  int face_weight = FC_WEIGHT_REGULAR;
  FcPatternGetInteger(font, FC_WEIGHT, 0, &face_weight);
  int face_slant = FC_SLANT_ROMAN;
  FcPatternGetInteger(font, FC_SLANT, 0, &face_slant);
  // Bold is imitated only for lighter faces: a request of 700 emboldens a regular face but leaves
  // a demibold one alone.
  face.embolden = weight >= 600 && face_weight < FC_WEIGHT_DEMIBOLD;
  face.slant = italic && face_slant == FC_SLANT_ROMAN;
  // The matched face normally turns up in the sorted list too; the first entry wins, which keeps
  // it in front.
  for (const ChainFace& known : faces_) {
    if (known.file == face.file && known.index == face.index) return;
  }
  faces_.push_back(std::move(face));
}

bool FontChain::Usable(ChainFace& face) {
  if (face.failed) return false;
  if (face.open == nullptr) {
    face.open = OpenCached(face.file, face.index);
    face.failed = face.open == nullptr;
  }
  return !face.failed;
}

// If the matched face cannot be opened, the next usable one takes its place.
ChainFace* FontChain::Primary() {
  for (ChainFace& face : faces_) {
    if (Usable(face)) return &face;
  }
  return nullptr;
}

bool FontChain::PrimaryHas(char32_t character) {
  ChainFace* primary = Primary();
  return primary != nullptr && FT_Get_Char_Index(primary->open->ft, character) != 0;
}

ChainFace* FontChain::FaceFor(char32_t character) {
  for (ChainFace& face : faces_) {
    // Checking the character set first avoids opening files that cannot help; FreeType's glyph
    // index 0 means missing.
    if (face.characters != nullptr && FcCharSetHasChar(face.characters, character) == FcFalse) {
      continue;
    }
    if (Usable(face) && FT_Get_Char_Index(face.open->ft, character) != 0) return &face;
  }
  return nullptr;
}

FontChain& ChainFor(const FontRequest& font) {
  // A handful of requests in practice (the name face and the faces hosts
  // name in font records); bounded all the same.
  using Key = std::tuple<std::string, bool, bool>;
  static auto& chains = *new std::map<Key, std::unique_ptr<FontChain>>;
  // Weights collapse to two classes, so 500 shares the chain of 400. Size is not in the key
  // because the renderer sets it before use.
  const bool bold = font.weight >= 600;
  Key key{tolva::common::Utf8FromUtf16(font.face), bold, font.italic};
  auto found = chains.find(key);
  if (found != chains.end()) return *found->second;
  // Clearing destroys every chain, so no FontChain or ChainFace pointer may be kept across calls;
  // the open faces survive in their own cache.
  if (chains.size() >= 64) chains.clear();
  auto chain = std::make_unique<FontChain>(std::get<0>(key), bold ? 700 : 400, font.italic);
  return *chains.emplace(std::move(key), std::move(chain)).first->second;
}

}  // namespace glyphlib
