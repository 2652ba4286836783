/*
 * Turns the service's clock times into JSON text for the API and into plain seconds for metrics.
 */
#include "http/time_text.h"

#include <cstdio>
#include <ctime>

namespace tolvad {

nlohmann::json UtcText(SystemTime time) {
  if (time == SystemTime{}) return nullptr;
  const auto millis =
      std::chrono::duration_cast<std::chrono::milliseconds>(time.time_since_epoch()).count();
  // The milliseconds are split and cut, not rounded: 1500.9 ms gives second 1 and ".500". gmtime_r
  // fills a local tm, so concurrent requests share no buffer.
  const std::time_t seconds = static_cast<std::time_t>(millis / 1000);
  std::tm parts{};
  gmtime_r(&seconds, &parts);
  char text[96];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", parts.tm_year + 1900,
                parts.tm_mon + 1, parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec,
                static_cast<int>(millis % 1000));
  return text;
}

double UnixSeconds(SystemTime time) {
  return std::chrono::duration<double>(time.time_since_epoch()).count();
}

}  // namespace tolvad
