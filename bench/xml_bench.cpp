// The field helpers on a text at the working buffer's size: one Add to a
// 512 KiB text, beside two copies of the same text (what an Add cannot do
// without: the text in, the text out), one Parse of its last field, and one
// behind a text of unfinished tags.
#include <benchmark/benchmark.h>
#include <tolva.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr size_t kTextBytes = 512 * 1024 - 64;  // room left for the one field added

// A text of many small fields, as a large request is, with its last field
// at the end.
std::u16string LargeText() {
  std::u16string text;
  for (int i = 0; text.size() + 60 < kTextBytes; ++i) {
    const std::string field = "<Field" + std::to_string(i % 100) + ">" + std::to_string(i) +
                              "</Field" + std::to_string(i % 100) + ">\r\n";
    text.append(field.begin(), field.end());
  }
  const std::string last = "<Last>12345</Last>\r\n";
  text.append(last.begin(), last.end());
  return text;
}

BSTR NewBstr(const std::u16string& text) {
  return SysAllocStringLen(text.data(), static_cast<uint32_t>(text.size()));
}

void BM_AddToLargeText(benchmark::State& state) {
  const std::u16string text = LargeText();
  BSTR original = NewBstr(text);
  BSTR tag = NewBstr(u"Count");
  for (auto _ : state) {
    BSTR xml = original;
    if (_XML_AddInt(&xml, tag, 42) != 1) state.SkipWithError("the Add failed");
    SysFreeString(xml);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size() * 2));
  SysFreeString(tag);
  SysFreeString(original);
}

// The floor: the text's UTF-16 bytes copied twice, into a new buffer and out.
void BM_TwoCopiesOfLargeText(benchmark::State& state) {
  const std::u16string text = LargeText();
  const size_t bytes = text.size() * sizeof(char16_t);
  std::vector<char> first(bytes);
  std::vector<char> second(bytes);
  for (auto _ : state) {
    std::memcpy(first.data(), text.data(), bytes);
    benchmark::ClobberMemory();
    std::memcpy(second.data(), first.data(), bytes);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}

void BM_ParseLastFieldOfLargeText(benchmark::State& state) {
  const std::u16string text = LargeText();
  BSTR xml = NewBstr(text);
  BSTR tag = NewBstr(u"Last");
  for (auto _ : state) {
    if (_XML_ParseInt(&xml, tag) != 12345) state.SkipWithError("the Parse failed");
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size() * 2));
  SysFreeString(tag);
  SysFreeString(xml);
}

// A text of unfinished opening tags ("<Last<Last..."), as a terminal could
// answer, with the one field at the end: still one pass over the text.
void BM_ParseBehindUnfinishedTags(benchmark::State& state) {
  std::u16string text;
  while (text.size() + 32 < kTextBytes) text += u"<Last";
  text += u"<Last>12345</Last>\r\n";
  BSTR xml = NewBstr(text);
  BSTR tag = NewBstr(u"Last");
  for (auto _ : state) {
    if (_XML_ParseInt(&xml, tag) != 12345) state.SkipWithError("the Parse failed");
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size() * 2));
  SysFreeString(tag);
  SysFreeString(xml);
}

BENCHMARK(BM_AddToLargeText);
BENCHMARK(BM_TwoCopiesOfLargeText);
BENCHMARK(BM_ParseLastFieldOfLargeText);
BENCHMARK(BM_ParseBehindUnfinishedTags);

}  // namespace

BENCHMARK_MAIN();
