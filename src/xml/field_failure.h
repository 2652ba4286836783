// What a host sees when a tagged-text field cannot be delivered: a missing
// field, or a malformed binary one. The status is 0x84440001 on both
// builds; how it reaches the host is each platform's own (docs/xml.md).
//
// Exports report it only after their body has left its firewall, with no
// object of theirs still alive, because on Windows it leaves as a structured
// exception that unwinds straight through them into the host.
#pragma once

#include <cstdint>

namespace tolva::xml {

inline constexpr uint32_t kFieldFailureStatus = 0x84440001;

// At the start of every export that can report it: the calling thread's
// status back to 0 (Linux; nothing on Windows).
void ClearFieldStatus();

// Windows: raises the structured exception 0x84440001 and does not return.
// Linux: keeps the status for the calling thread (TolvaXmlFieldStatus), or,
// with TOLVA_XML_FIELD_FAILURE=throw, throws tolva::XmlFieldError.
void ReportFieldFailure();

// Runs an export body inside the firewall; body(failed) sets failed when
// its field could not be delivered, and the failure is then reported once
// the firewall is left. Nothing C++ leaves, only the report.
template <typename Result, typename Body>
Result FieldExport(Result failure, Body&& body) {
  ClearFieldStatus();
  bool failed = false;
  const Result result = [&]() noexcept {
    try {
      return body(failed);
    } catch (...) {
      failed = false;  // an internal failure is not the host's missing field
      return failure;
    }
  }();
  if (failed) {
    ReportFieldFailure();
    return failure;
  }
  return result;
}

}  // namespace tolva::xml
