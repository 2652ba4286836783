// BSTRs and wide texts as a host builds them.
#pragma once

#include <string>

#include "tolva.h"

namespace testing_support {

// Owns one BSTR allocated with the system's (or the library's) allocator.
class Bstr {
 public:
  explicit Bstr(const std::u16string& text);
  ~Bstr();
  Bstr(const Bstr&) = delete;
  Bstr& operator=(const Bstr&) = delete;
  BSTR* get() { return &value_; }

 private:
  BSTR value_;
};

// A NUL-terminated wide text for exports that take TOLVA_WCHAR pointers.
std::basic_string<TOLVA_WCHAR> Wide(const std::u16string& text);

}  // namespace testing_support
