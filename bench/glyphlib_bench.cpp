// GLYPHLIB64: how long one name takes to render into its region (Latin,
// Arabic with joining, CJK from a fallback face), and a message into a
// four-bit font bitmap. The first call of each opens the faces; the
// measurement is of the calls after it.
#include <benchmark/benchmark.h>
#include <glyphlib.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

const std::u16string kNames[] = {
    u"Maria Fernanda Oliveira",
    u"\u0645\u062D\u0645\u062F \u0639\u0628\u062F \u0627\u0644\u0644\u0647",
    u"\u738B\u5C0F\u660E\u7530\u4E2D",
};

void NameRegion(benchmark::State& state) {
  const std::u16string& name = kNames[state.range(0)];
  uint8_t bitmap[384];
  uint8_t code[26];
  int32_t width = 0;
  int32_t advance = 0;
  for (auto _ : state) {
    GlyphRenderWithMetrics(name.c_str(), bitmap, code, &width, &advance, 24);
    benchmark::DoNotOptimize(bitmap);
  }
}
BENCHMARK(NameRegion)->Arg(0)->Arg(1)->Arg(2);

void Preparation(benchmark::State& state) {
  const std::u16string& name = kNames[state.range(0)];
  for (auto _ : state) {
    benchmark::DoNotOptimize(GlyphTextNeedsPrep(name.c_str()));
    benchmark::DoNotOptimize(GlyphPrepareText(name.c_str()));
  }
}
BENCHMARK(Preparation)->Arg(0)->Arg(1)->Arg(2);

void FontBitmap(benchmark::State& state) {
  glyphlib_font_record font{};
  font.height = -17;
  const std::u16string face = u"DejaVu Sans";
  std::copy(face.begin(), face.end(), font.face_name);
  const int width = 320;
  const int height = 24;
  std::vector<uint8_t> bitmap(static_cast<size_t>(width) * (height + 1) / 2);
  int32_t real_width = 0;
  const std::u16string message = u"Welcome, please place your finger";
  for (auto _ : state) {
    GlyphRenderFont(message.c_str(), width, height, &font, bitmap.data(), &real_width);
    benchmark::DoNotOptimize(bitmap.data());
  }
}
BENCHMARK(FontBitmap);

}  // namespace

BENCHMARK_MAIN();
