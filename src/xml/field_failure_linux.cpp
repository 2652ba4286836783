// No Linux host catches a structured exception, and a C++ exception would
// end a C or Python host: by default the helper returns its failure value
// and the status waits in a per-thread slot that every host can read.
#include <tolva_com.h>

#include "platform/settings.h"
#include "xml/field_failure.h"

namespace tolva::xml {
namespace {

thread_local uint32_t field_status = 0;

}  // namespace

void ClearFieldStatus() { field_status = 0; }

void ReportFieldFailure() {
  field_status = kFieldFailureStatus;
  if (platform::Setting("TOLVA_XML_FIELD_FAILURE") == "throw") {
    throw XmlFieldError(kFieldFailureStatus);
  }
}

}  // namespace tolva::xml

uint32_t TolvaXmlFieldStatus(void) { return tolva::xml::field_status; }
