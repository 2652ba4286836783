// Linux: a recursive mutex stands in for the critical section.
#include "platform/critical_section.h"

namespace tolva::platform {

CriticalSection::CriticalSection() = default;
CriticalSection::~CriticalSection() = default;
void CriticalSection::Enter() { mutex_.lock(); }
void CriticalSection::Leave() { mutex_.unlock(); }

}  // namespace tolva::platform
