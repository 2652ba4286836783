#include <windows.h>
// After windows.h:
#include <shellapi.h>
#include <tolva_common/utf.h>

#include <iostream>
#include <streambuf>

#include "utf8_console.h"

namespace tolvactl {
namespace {

// Whole UTF-8 sequences to the console as UTF-16; a sequence cut at the end
// of a write waits for the rest.
class ConsoleBuffer : public std::streambuf {
 public:
  explicit ConsoleBuffer(HANDLE console) : console_(console) {}

 protected:
  int_type overflow(int_type c) override {
    if (c != traits_type::eof()) pending_ += static_cast<char>(c);
    if (pending_.size() >= kFlushAt) sync();
    return traits_type::not_eof(c);
  }
  std::streamsize xsputn(const char* text, std::streamsize count) override {
    pending_.append(text, static_cast<size_t>(count));
    if (pending_.size() >= kFlushAt) sync();
    return count;
  }
  int sync() override {
    const size_t whole = WholeSequences(pending_);
    const std::u16string wide = tolva::common::Utf16FromUtf8({pending_.data(), whole});
    pending_.erase(0, whole);
    const auto* units = reinterpret_cast<const wchar_t*>(wide.data());
    for (size_t done = 0; done < wide.size();) {
      DWORD written = 0;
      const auto chunk = static_cast<DWORD>(std::min<size_t>(wide.size() - done, 16384));
      if (!WriteConsoleW(console_, units + done, chunk, &written, nullptr) || written == 0) {
        return -1;
      }
      done += written;
    }
    return 0;
  }

 private:
  static constexpr size_t kFlushAt = 4096;

  // The length of text up to an incomplete UTF-8 sequence at its end.
  static size_t WholeSequences(const std::string& text) {
    size_t start = text.size();
    for (int back = 0; back < 4 && start > 0; ++back) {
      const auto byte = static_cast<unsigned char>(text[start - 1]);
      if ((byte & 0xC0) != 0x80) {
        const size_t needed = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
        return text.size() - (start - 1) >= needed ? text.size() : start - 1;
      }
      --start;
    }
    return text.size();
  }

  HANDLE console_;
  std::string pending_;
};

bool IsConsole(HANDLE handle) {
  DWORD mode = 0;
  return handle != INVALID_HANDLE_VALUE && GetFileType(handle) == FILE_TYPE_CHAR &&
         GetConsoleMode(handle, &mode) != 0;
}

void ToConsole(std::ostream& stream, DWORD which) {
  const HANDLE handle = GetStdHandle(which);
  if (!IsConsole(handle)) return;
  stream.flush();
  // Never freed: the streams flush into it until the process ends.
  stream.rdbuf(new ConsoleBuffer(handle));
}

}  // namespace

Utf8CommandLine::Utf8CommandLine(int argc, char** argv) {
  int count = 0;
  LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
  if (wide == nullptr) {
    words_.assign(argv, argv + argc);
  } else {
    for (int i = 0; i < count; ++i) {
      const std::u16string_view word(reinterpret_cast<const char16_t*>(wide[i]), wcslen(wide[i]));
      words_.push_back(tolva::common::Utf8FromUtf16(word));
    }
    LocalFree(wide);
  }
  for (std::string& word : words_) pointers_.push_back(word.data());
}

void UseUtf8Console() {
  ToConsole(std::cout, STD_OUTPUT_HANDLE);
  ToConsole(std::cerr, STD_ERROR_HANDLE);
}

}  // namespace tolvactl
