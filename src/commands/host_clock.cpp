/*
 * Supplies the host's local time, from the system clock or from a replacement function held in one
 * process-wide atomic pointer.
 */
#include "commands/host_clock.h"

#include <atomic>
#include <ctime>

#include "platform/local_time.h"

namespace tolva {
namespace {

std::optional<HostDateTime> SystemLocalTime() {
  const std::time_t now = std::time(nullptr);
  if (now == static_cast<std::time_t>(-1)) return std::nullopt;
  std::tm local{};
  if (!platform::LocalTime(now, local)) return std::nullopt;
  // std::tm counts years from 1900 and months from 0, so 124 and 0 become 2024 and 1.
  return HostDateTime{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                      local.tm_hour,        local.tm_min,     local.tm_sec};
}

std::atomic<HostClockSource> clock_source{nullptr};

}  // namespace

std::optional<HostDateTime> HostLocalTime() {
  // Loaded once, so the null test and the call use the same pointer even if another thread changes
  // it.
  const HostClockSource source = clock_source.load(std::memory_order_relaxed);
  return source != nullptr ? source() : SystemLocalTime();
}

void SetHostClockSource(HostClockSource source) {
  clock_source.store(source, std::memory_order_relaxed);
}

}  // namespace tolva
