// BSTRs and wide texts as a host builds them, for every suite that calls
// the exports.
#pragma once

#include <tolva.h>

#include <string>
#include <string_view>
#include <vector>

namespace testing_support {

// Owns one BSTR allocated with the system's (or the library's) allocator.
class Bstr {
 public:
  explicit Bstr(const std::u16string& text);
  // ASCII text, one unit a character.
  explicit Bstr(const std::string& text);
  ~Bstr();
  Bstr(const Bstr&) = delete;
  Bstr& operator=(const Bstr&) = delete;
  BSTR* get() { return &value_; }

 private:
  BSTR value_ = nullptr;
};

// A BSTR variable as a host holds one; every string an export stores into
// it is freed with the variable (the ones it replaced stay the host's, as
// the exports promise, so the variable keeps them for freeing too).
class BstrVariable {
 public:
  BstrVariable() = default;
  explicit BstrVariable(std::u16string_view text);
  explicit BstrVariable(std::string_view ascii);
  ~BstrVariable();
  BstrVariable(const BstrVariable&) = delete;
  BstrVariable& operator=(const BstrVariable&) = delete;

  BSTR* get();
  BSTR value() const { return value_; }
  std::u16string Text() const;
  // The text narrowed unit by unit: for ASCII expectations.
  std::string Ascii() const;
  bool IsNull() const { return value_ == nullptr; }

 private:
  void Collect();
  BSTR value_ = nullptr;
  std::vector<BSTR> owned_;
};

// A NUL-terminated wide text for exports that take TOLVA_WCHAR pointers.
std::basic_string<TOLVA_WCHAR> Wide(const std::u16string& text);
std::basic_string<TOLVA_WCHAR> Wide(const std::string& ascii);

// A BSTR's text as ASCII; units beyond it read as '?'.
std::string Text(BSTR text);
// A BSTR's UTF-16 units as they are; none for a null BSTR.
std::u16string Units(BSTR text);

}  // namespace testing_support
