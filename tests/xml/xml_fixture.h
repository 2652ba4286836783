// What the tagged-text tests share: texts as BSTR variables, and how a host
// of each build sees a field that cannot be delivered.
#pragma once

#include <tolva.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace tolva::testing_xml {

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

// What a field failure looked like to the host.
struct Outcome {
  int32_t result;   // the export's result (-1 when it did not return)
  uint32_t status;  // TOLVA_XML_FIELD_FAILURE, or 0
};

// Runs call as a host of this build would: on Windows inside a structured
// exception handler, on Linux reading the thread's field status after it.
Outcome Call(const std::function<int32_t()>& call);

}  // namespace tolva::testing_xml
