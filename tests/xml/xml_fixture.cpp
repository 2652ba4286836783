#include "xml/xml_fixture.h"

#ifdef _WIN32
#include <structured_catch.h>
#endif

namespace tolva::testing_xml {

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
