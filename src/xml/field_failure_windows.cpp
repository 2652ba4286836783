#include <windows.h>

#include "xml/field_failure.h"

namespace tolva::xml {

void ClearFieldStatus() {}

// Every Windows host can catch a structured exception (__try/__except, an
// SEHException in .NET, OSError in Python), where a C++ exception of ours
// would end an MSVC, .NET or Python host outright.
void ReportFieldFailure() {
  RaiseException(kFieldFailureStatus, EXCEPTION_NONCONTINUABLE, 0, nullptr);
}

}  // namespace tolva::xml
