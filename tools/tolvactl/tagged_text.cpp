#include "tagged_text.h"

#include <tolva_common/utf.h>

#include <algorithm>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>

#include "admin_call.h"
#include "failure.h"
#include "utf8_console.h"

#ifdef _WIN32
#include <structured_catch.h>
#endif

namespace tolvactl {

BSTR NewBstr(const std::string& utf8) {
  const std::u16string units = tolva::common::Utf16FromUtf8(utf8);
  return SysAllocStringLen(reinterpret_cast<const OLECHAR*>(units.data()),
                           static_cast<uint32_t>(units.size()));
}

TaggedText::TaggedText(const std::string& utf8) : value_(NewBstr(utf8)) {}

// get() is called once more to record the string an export stored last, which the loop then frees
// with the earlier ones.
TaggedText::~TaggedText() {
  get();
  for (BSTR replaced : replaced_) SysFreeString(replaced);
}

// Records the current string before giving out the pointer, because the callee may overwrite it.
// The search keeps an unchanged string from being listed, and so freed, twice.
BSTR* TaggedText::get() {
  if (value_ != nullptr &&
      std::find(replaced_.begin(), replaced_.end(), value_) == replaced_.end()) {
    replaced_.push_back(value_);
  }
  return &value_;
}

std::string TaggedText::Utf8() const {
  return TakeText(SysAllocStringLen(value_, SysStringLen(value_)));
}

std::string ReadTextFile(const std::string& path) {
  if (path == "-") {
    return std::string(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
  }
  std::ifstream in(Utf8Path(path), std::ios::binary);
  if (!in) throw Failure("cannot read " + path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

#ifdef _WIN32
namespace {
int32_t CallReader(void* context) {
  return (*static_cast<const std::function<int32_t()>*>(context))();
}
}  // namespace

std::optional<int32_t> ReadField(const std::function<int32_t()>& reader) {
  int32_t result = 0;
  const uint32_t code =
      tolva_catch_structured(CallReader, const_cast<std::function<int32_t()>*>(&reader), &result);
  if (code == TOLVA_XML_FIELD_FAILURE) return std::nullopt;
  return result;
}
#else
std::optional<int32_t> ReadField(const std::function<int32_t()>& reader) {
  const int32_t result = reader();
  if (TolvaXmlFieldStatus() == TOLVA_XML_FIELD_FAILURE) return std::nullopt;
  return result;
}
#endif

}  // namespace tolvactl
