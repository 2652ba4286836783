#include "long_setting.h"

#include <cstdio>
#include <string>
#include <tuple>

#include "admin_call.h"
#include "failure.h"

namespace tolvactl {
namespace {

using nlohmann::json;
using nlohmann::ordered_json;

// The largest layout is kind 3 with five fields: 400 periods of 5 integers make 2000. The bounds
// checked in EncodeLongSetting rely on this size.
constexpr size_t kLargestArray = 2000;
constexpr int32_t kFill = INT32_MIN;  // no decoded field comes near it

std::string Clock(int32_t hour, int32_t minute) {
  char text[16];
  std::snprintf(text, sizeof text, "%02d:%02d", hour, minute);
  return text;
}

// The checks of the file's values, in words: where in the file, what the
// field takes and what it holds.
const json& Member(const json& object, const char* name, const std::string& where) {
  if (!object.is_object()) {
    throw Failure(where + " is not an object (write it as 'long get' prints it)");
  }
  if (!object.contains(name)) {
    throw Failure(where + " has no \"" + std::string(name) +
                  "\" (write it as 'long get' prints it)");
  }
  return object.at(name);
}

int32_t Whole(const json& value, const std::string& where) {
  if (!value.is_number_integer() || value.get<int64_t>() < INT32_MIN ||
      value.get<int64_t>() > INT32_MAX) {
    throw Failure(where + " takes a whole number, not " + value.dump());
  }
  return value.get<int32_t>();
}

// A number that may be left out (0).
int32_t WholeOr0(const json& object, const char* name, const std::string& where) {
  if (!object.is_object()) {
    throw Failure(where + " is not an object (write it as 'long get' prints it)");
  }
  return object.contains(name) ? Whole(object.at(name), where + ": " + name) : 0;
}

std::pair<int32_t, int32_t> ParseClock(const json& object, const char* name,
                                       const std::string& where) {
  const json& value = Member(object, name, where);
  int hour = 0, minute = 0;
  char end = 0;
  const std::string text = value.is_string() ? value.get<std::string>() : value.dump();
  if (!value.is_string() || std::sscanf(text.c_str(), "%d:%d%c", &hour, &minute, &end) != 2) {
    throw Failure(where + ": " + name + " takes HH:MM, not " +
                  (value.is_string() ? "'" + text + "'" : text));
  }
  return {hour, minute};
}

std::string Entry(const std::string& setting, const char* list, size_t i) {
  return setting + ": " + list + "[" + std::to_string(i) + "]";
}

}  // namespace

// The integers the library wrote stop where the fill starts.
size_t LongSettingWritten(const std::vector<int32_t>& host) {
  // Counts back from the end, so a marker value between written integers would not cut the count
  // short. With 2001 elements of which the first 1600 were written, this returns 1600.
  size_t n = host.size();
  while (n > 0 && host[n - 1] == kFill) --n;
  return n;
}

size_t PeriodFields(const std::vector<int32_t>& kind3) {
  return LongSettingWritten(kind3) >= 2000 ? 5 : 4;
}

// Indexes host without checking its size, so it expects an array as long as ReadLongSetting
// returns, not one trimmed to the written part.
ordered_json DecodeLongSetting(int32_t kind, const std::vector<int32_t>& host) {
  ordered_json out = {{"kind", kind}};
  switch (kind) {
    case 1:
    case 2:
      out["month"] = host[0];
      out["day"] = host[1];
      out["time"] = Clock(host[2], host[3]);
      return out;
    case 3: {
      const size_t fields = PeriodFields(host);
      ordered_json periods = ordered_json::array();
      for (size_t i = 0; i < 400; ++i) {
        // Period 2 starts at index 8 with four fields and at index 10 with five, so a wrong width
        // would shift each period after the first.
        const int32_t* e = host.data() + i * fields;
        ordered_json p = {{"start", Clock(e[0], e[1])}, {"end", Clock(e[2], e[3])}};
        if (fields == 5) p["extra"] = e[4];
        periods.push_back(p);
      }
      out["periods"] = periods;
      return out;
    }
    case 4:
    case 5: {
      ordered_json periods = ordered_json::array();
      for (size_t i = 0; i < 10; ++i) {
        const int32_t* e = host.data() + i * 5;
        // Here the extra value comes before the times, while in kind 3 it comes after them.
        periods.push_back(
            {{"extra", e[0]}, {"start", Clock(e[1], e[2])}, {"end", Clock(e[3], e[4])}});
      }
      out["periods"] = periods;
      return out;
    }
    case 6: {
      ordered_json days = ordered_json::array();
      for (size_t i = 0; i < 256; ++i) {
        days.push_back(
            {{"month", host[3 * i]}, {"day", host[3 * i + 1]}, {"value", host[3 * i + 2]}});
      }
      out["days"] = days;
      return out;
    }
    default: {
      ordered_json sets = ordered_json::array();
      for (size_t i = 0; i < 10; ++i) {
        sets.push_back(std::vector<int32_t>(host.begin() + 5 * i, host.begin() + 5 * i + 5));
      }
      out["flags"] = sets;
      return out;
    }
  }
}

std::vector<int32_t> ReadLongSetting(int32_t machine, int32_t kind) {
  // The one element beyond the largest array still holds the fill after a write of 2000 integers,
  // so the count ends there at 2000.
  std::vector<int32_t> host(kLargestArray + 1, kFill);
  Require(_GetDeviceLongInfo(machine, kind, host.data()) != 0, machine,
          "reading long setting " + std::to_string(kind));
  return host;
}

std::vector<int32_t> EncodeLongSetting(int32_t kind, const json& in, size_t period_fields) {
  std::vector<int32_t> host(kLargestArray, 0);
  const std::string setting = "long setting " + std::to_string(kind);
  auto list = [&](const char* name, size_t most) -> const json& {
    const json& items = Member(in, name, setting);
    if (!items.is_array() || items.size() > most) {
      throw Failure(setting + ": \"" + name + "\" takes a list of at most " + std::to_string(most) +
                    " entries");
    }
    return items;
  };
  switch (kind) {
    case 1:
    case 2: {
      const auto [hour, minute] = ParseClock(in, "time", setting);
      host[0] = Whole(Member(in, "month", setting), setting + ": month");
      host[1] = Whole(Member(in, "day", setting), setting + ": day");
      host[2] = hour;
      host[3] = minute;
      break;
    }
    case 3: {
      const json& periods = list("periods", 400);
      for (size_t i = 0; i < periods.size(); ++i) {
        const std::string where = Entry(setting, "periods", i);
        int32_t* e = host.data() + i * period_fields;
        std::tie(e[0], e[1]) = ParseClock(periods[i], "start", where);
        std::tie(e[2], e[3]) = ParseClock(periods[i], "end", where);
        if (period_fields == 5) e[4] = WholeOr0(periods[i], "extra", where);
      }
      break;
    }
    case 4:
    case 5: {
      const json& periods = list("periods", 10);
      for (size_t i = 0; i < periods.size(); ++i) {
        const std::string where = Entry(setting, "periods", i);
        int32_t* e = host.data() + i * 5;
        e[0] = WholeOr0(periods[i], "extra", where);
        std::tie(e[1], e[2]) = ParseClock(periods[i], "start", where);
        std::tie(e[3], e[4]) = ParseClock(periods[i], "end", where);
      }
      break;
    }
    case 6: {
      const json& days = list("days", 256);
      for (size_t i = 0; i < days.size(); ++i) {
        const std::string where = Entry(setting, "days", i);
        host[3 * i] = WholeOr0(days[i], "month", where);
        host[3 * i + 1] = WholeOr0(days[i], "day", where);
        host[3 * i + 2] = WholeOr0(days[i], "value", where);
      }
      break;
    }
    default: {
      const json& sets = list("flags", 10);
      for (size_t i = 0; i < sets.size(); ++i) {
        const std::string where = Entry(setting, "flags", i);
        if (!sets[i].is_array() || sets[i].size() > 5) {
          throw Failure(where + " takes a list of at most five whole numbers, not " +
                        sets[i].dump());
        }
        for (size_t f = 0; f < sets[i].size(); ++f) {
          host[5 * i + f] = Whole(sets[i][f], where + "[" + std::to_string(f) + "]");
        }
      }
    }
  }
  return host;
}

}  // namespace tolvactl
