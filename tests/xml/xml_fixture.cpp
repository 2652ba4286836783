#include "xml/xml_fixture.h"

#include <algorithm>

#include "platform/bstr.h"

#ifdef _WIN32
#include <structured_catch.h>
#endif

namespace tolva::testing_xml {

BstrVariable::BstrVariable(std::u16string_view text) : value_(platform::BstrAllocate(text)) {
  owned_.push_back(value_);
}

BstrVariable::BstrVariable(std::string_view ascii)
    : BstrVariable(std::u16string(ascii.begin(), ascii.end())) {}

BstrVariable::~BstrVariable() {
  Collect();
  for (const BSTR owned : owned_) platform::BstrFree(owned);
}

void BstrVariable::Collect() {
  if (value_ != nullptr && std::find(owned_.begin(), owned_.end(), value_) == owned_.end()) {
    owned_.push_back(value_);
  }
}

BSTR* BstrVariable::get() {
  Collect();
  return &value_;
}

std::u16string BstrVariable::Text() const { return std::u16string(platform::BstrView(value_)); }

std::string BstrVariable::Ascii() const {
  const std::u16string text = Text();
  return std::string(text.begin(), text.end());
}

#ifdef _WIN32
namespace {
int32_t Trampoline(void* context) {
  return (*static_cast<const std::function<int32_t()>*>(context))();
}
}  // namespace

Outcome Call(const std::function<int32_t()>& call) {
  Outcome outcome{};
  outcome.status = tolva_catch_structured(Trampoline, const_cast<std::function<int32_t()>*>(&call),
                                          &outcome.result);
  return outcome;
}
#else
Outcome Call(const std::function<int32_t()>& call) {
  Outcome outcome{};
  outcome.result = call();
  outcome.status = TolvaXmlFieldStatus();
  return outcome;
}
#endif

}  // namespace tolva::testing_xml
