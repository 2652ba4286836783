// Draws the reference picture the ink test compares with, straight from a
// font file with FreeType alone (none of the library's code): the text on
// one line, its cell's top at row 0 with the baseline at the face's Windows
// ascent, unhinted, each pixel's coverage as one hex digit (0-F).
//
//   make_reference FONT.ttf EM_PIXELS WIDTH HEIGHT TEXT > data/NAME.txt
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

int main(int argc, char** argv) {
  if (argc != 6) {
    std::fprintf(stderr, "usage: %s FONT EM_PIXELS WIDTH HEIGHT ASCII_TEXT\n", argv[0]);
    return 2;
  }
  const int em = std::atoi(argv[2]);
  const int width = std::atoi(argv[3]);
  const int height = std::atoi(argv[4]);
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  if (FT_Init_FreeType(&library) != 0 || FT_New_Face(library, argv[1], 0, &face) != 0 ||
      FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(em)) != 0) {
    std::fprintf(stderr, "cannot open %s\n", argv[1]);
    return 1;
  }
  const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
  const int baseline = static_cast<int>(
      std::lround(static_cast<double>(os2->usWinAscent) * em / face->units_per_EM));
  std::vector<int> picture(static_cast<size_t>(width * height), 0);
  FT_Pos pen = 0;
  for (const char* c = argv[5]; *c != '\0'; ++c) {
    if (FT_Load_Char(face, static_cast<FT_ULong>(*c), FT_LOAD_RENDER | FT_LOAD_NO_HINTING) != 0) {
      return 1;
    }
    const FT_GlyphSlot slot = face->glyph;
    for (unsigned row = 0; row < slot->bitmap.rows; ++row) {
      for (unsigned column = 0; column < slot->bitmap.width; ++column) {
        const int x = static_cast<int>(pen >> 6) + slot->bitmap_left + static_cast<int>(column);
        const int y = baseline - slot->bitmap_top + static_cast<int>(row);
        if (x < 0 || y < 0 || x >= width || y >= height) continue;
        const int value =
            slot->bitmap.buffer[row * static_cast<unsigned>(slot->bitmap.pitch) + column];
        int& pixel = picture[static_cast<size_t>(y * width + x)];
        pixel = std::max(pixel, (value * 15 + 127) / 255);
      }
    }
    pen += slot->advance.x;
  }
  std::printf("# %s, %d-pixel em, %d x %d, \"%s\"\n", argv[1], em, width, height, argv[5]);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) std::printf("%X", picture[static_cast<size_t>(y * width + x)]);
    std::printf("\n");
  }
  FT_Done_Face(face);
  FT_Done_FreeType(library);
  return 0;
}
