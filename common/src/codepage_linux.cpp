// Code-page conversion through iconv. Linux has no thread or system ANSI code
// page, so both are the one code page of the TOLVA_ANSI_CODEPAGE setting
// (docs/settings.md). Without it, the Windows code page of the locale's
// language (LC_ALL, else LC_CTYPE, else LANG: "de_DE.UTF-8" gives CP1252,
// "ja_JP.UTF-8" CP932) is used, as a Windows host of that language would.
// The environment is read rather than the process locale, because a library
// must not call setlocale for its host.
#include <errno.h>
#include <iconv.h>
#include <tolva_common/codepage.h>

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <string>

#include "ascii_subset.h"
#include "locale_code_page.h"

namespace tolva::common {
namespace {

constexpr const char* kUtf16 = std::endian::native == std::endian::little ? "UTF-16LE" : "UTF-16BE";
const iconv_t kNoDescriptor = reinterpret_cast<iconv_t>(-1);

const char* NonEmptyEnvironment(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0' ? value : nullptr;
}

std::string AnsiCodePageName() {
  if (const char* setting = NonEmptyEnvironment("TOLVA_ANSI_CODEPAGE")) {
    return IconvCodePageName(setting);
  }
  const char* locale = NonEmptyEnvironment("LC_ALL");
  if (locale == nullptr) locale = NonEmptyEnvironment("LC_CTYPE");
  if (locale == nullptr) locale = NonEmptyEnvironment("LANG");
  return "CP" + std::to_string(WindowsCodePageOfLocale(locale != nullptr ? locale : "C"));
}

// One thread's descriptors for the current code page, reopened when the
// setting names another. iconv descriptors carry state and must not be
// shared between threads.
class ThreadConverters {
 public:
  ThreadConverters() = default;
  ThreadConverters(const ThreadConverters&) = delete;
  ThreadConverters& operator=(const ThreadConverters&) = delete;
  ~ThreadConverters() { CloseAll(); }

  // kNoDescriptor when iconv does not know the code page.
  iconv_t ToMultiByte() { return Get(to_multi_byte_, /*from_wide=*/true); }
  iconv_t ToWide() { return Get(to_wide_, /*from_wide=*/false); }

 private:
  iconv_t Get(iconv_t& slot, bool from_wide) {
    std::string page = AnsiCodePageName();
    if (page != page_) {
      CloseAll();
      page_ = std::move(page);
    }
    if (slot == kNoDescriptor) {
      slot = from_wide ? iconv_open(page_.c_str(), kUtf16) : iconv_open(kUtf16, page_.c_str());
    }
    return slot;
  }

  void CloseAll() {
    for (iconv_t* slot : {&to_multi_byte_, &to_wide_}) {
      if (*slot != kNoDescriptor) iconv_close(*slot);
      *slot = kNoDescriptor;
    }
  }

  std::string page_;
  iconv_t to_multi_byte_ = kNoDescriptor;
  iconv_t to_wide_ = kNoDescriptor;
};

thread_local ThreadConverters converters;

// Bytes to skip past a UTF-16 unit iconv refused: a whole surrogate pair when
// one starts there (one character, one replacement), else one unit.
size_t RefusedWideLength(const char* in, size_t left) {
  if (left >= 2 * sizeof(char16_t)) {
    char16_t first = 0;
    char16_t second = 0;
    std::memcpy(&first, in, sizeof first);
    std::memcpy(&second, in + sizeof first, sizeof second);
    if (first >= 0xD800 && first <= 0xDBFF && second >= 0xDC00 && second <= 0xDFFF) {
      return 2 * sizeof(char16_t);
    }
  }
  return sizeof(char16_t);
}

size_t RefusedMultiByteLength(const char*, size_t) { return 1; }

// Converts all of input, writing replacement for each character that the
// target cannot hold or the source does not encode, and for an incomplete
// sequence at the end.
std::string Convert(iconv_t descriptor, std::string_view input, std::string_view replacement,
                    size_t (*refused_length)(const char*, size_t)) {
  iconv(descriptor, nullptr, nullptr, nullptr, nullptr);  // drop shift state of an earlier call
  std::string output(input.size() * 2 + 16, '\0');
  size_t used = 0;
  char* in = const_cast<char*>(input.data());
  size_t in_left = input.size();
  bool flushing = false;
  for (;;) {
    char* out = output.data() + used;
    size_t out_left = output.size() - used;
    const size_t result = flushing ? iconv(descriptor, nullptr, nullptr, &out, &out_left)
                                   : iconv(descriptor, &in, &in_left, &out, &out_left);
    const int error = errno;
    used = static_cast<size_t>(out - output.data());
    if (result != static_cast<size_t>(-1)) {
      if (flushing) break;
      flushing = true;  // a stateful target may still owe a shift back to its initial state
      continue;
    }
    if (error == E2BIG) {
      output.resize(output.size() * 2);
      continue;
    }
    if (flushing || (error != EILSEQ && error != EINVAL)) break;
    if (output.size() - used < replacement.size()) output.resize(output.size() * 2);
    output.replace(used, replacement.size(), replacement);
    used += replacement.size();
    const size_t skip = error == EINVAL ? in_left : std::min(refused_length(in, in_left), in_left);
    in += skip;
    in_left -= skip;
  }
  output.resize(used);
  return output;
}

}  // namespace

std::string WideToMultiByte(std::u16string_view text, CodePage) {
  if (text.empty()) return {};
  const iconv_t descriptor = converters.ToMultiByte();
  if (descriptor == kNoDescriptor) return AsciiSubset(text);
  // '?' as one byte: ANSI code pages all keep ASCII as it is.
  const std::string_view bytes(reinterpret_cast<const char*>(text.data()),
                               text.size() * sizeof(char16_t));
  return Convert(descriptor, bytes, "?", RefusedWideLength);
}

std::u16string MultiByteToWide(std::string_view text, CodePage) {
  if (text.empty()) return {};
  const iconv_t descriptor = converters.ToWide();
  if (descriptor == kNoDescriptor) return AsciiSubset(text);
  const char16_t question = u'?';
  const std::string bytes = Convert(
      descriptor, text, std::string_view(reinterpret_cast<const char*>(&question), sizeof question),
      RefusedMultiByteLength);
  std::u16string wide(bytes.size() / sizeof(char16_t), u'\0');
  std::memcpy(wide.data(), bytes.data(), wide.size() * sizeof(char16_t));
  return wide;
}

}  // namespace tolva::common
