/*
 * Forwards a lock's set-up, entry, exit and tear-down to a Win32 critical section on Windows and
 * to mutex_ elsewhere; the thread that enters must also leave.
 */
#include "critical_section.h"

namespace tolva::platform {

#ifdef _WIN32
CriticalSection::CriticalSection() { InitializeCriticalSection(&section_); }
CriticalSection::~CriticalSection() { DeleteCriticalSection(&section_); }
void CriticalSection::Enter() { EnterCriticalSection(&section_); }
void CriticalSection::Leave() { LeaveCriticalSection(&section_); }
#else
CriticalSection::CriticalSection() = default;
CriticalSection::~CriticalSection() = default;
void CriticalSection::Enter() { mutex_.lock(); }
void CriticalSection::Leave() { mutex_.unlock(); }
#endif

}  // namespace tolva::platform
