#include "handlers/logs/generate.h"

#include <algorithm>
#include <random>

#include "handlers/logs/calendar.h"

namespace tolvasim::logs {
namespace {

// Logs begin on a Monday morning unless they continue one.
constexpr CalendarTime kFirstDay{2024, 1, 8, 7, 30, 0};
constexpr uint32_t kStaff = 300;

// Shifting a 32-bit value by 32 is undefined, so the full width is handled apart. Mask(0) is 0 and
// Mask(16) is 65535.
uint32_t Mask(uint32_t bits) { return bits >= 32 ? 0xFFFFFFFFu : (1u << bits) - 1; }

class Draw {
 public:
  explicit Draw(uint32_t seed) : engine_(seed) {}
  uint32_t Upto(uint32_t max) {  // 0..max
    return std::uniform_int_distribution<uint32_t>(0, max)(engine_);
  }
  uint32_t Between(uint32_t low, uint32_t high) {
    return std::uniform_int_distribution<uint32_t>(low, high)(engine_);
  }
  bool Chance(uint32_t percent) { return Upto(99) < percent; }
  // The list must not be empty: size() - 1 would wrap round and the index would point outside it.
  template <typename T>
  T Pick(const std::vector<T>& values) {
    return values[Upto(static_cast<uint32_t>(values.size() - 1))];
  }

 private:
  std::mt19937 engine_;
};

// Punches cluster a few seconds to minutes apart.
uint32_t NextTime(Draw& draw, uint32_t previous) { return previous + draw.Between(3, 240); }

// Zero stands for an empty log, so a log whose last record has time 0 also restarts from the first
// day.
uint32_t StartAfter(uint32_t after) { return after != 0 ? after : ToDeviceSeconds(kFirstDay); }

}  // namespace

std::vector<GeneralRecord> GenerateGeneral(uint32_t count, uint32_t seed, GeneralLayout layout,
                                           bool extended, uint32_t after) {
  Draw draw(seed);
  const GeneralWidths widths = WidthsOf(layout, extended);
  const std::vector<uint32_t> methods = VerifyMethodsOf(layout, extended);
  const uint32_t enroll_max = std::min<uint32_t>(Mask(widths.enroll_bits), 99999999);
  // Staff numbers spread over the range the family holds.
  const uint32_t enroll_step = std::max<uint32_t>(1, std::min<uint32_t>(enroll_max / kStaff, 997));
  std::vector<GeneralRecord> records;
  records.reserve(count);
  uint32_t time = StartAfter(after);
  for (uint32_t i = 0; i < count; ++i) {
    time = NextTime(draw, time);
    GeneralRecord r;
    r.time = time;
    // With 16-bit enroll numbers the step is 65535 / 300 = 218 and the highest number 1 + 299 *
    // 218 = 65183. Wider fields reach the cap of 997 and end at 298104.
    r.enroll = 1 + draw.Upto(kStaff - 1) * enroll_step;
    r.verify = draw.Pick(methods);
    r.status = draw.Upto(widths.status_max);
    r.high = draw.Upto(std::min<uint32_t>(widths.high_max, 3));
    r.extension = draw.Upto(std::min<uint32_t>(widths.extension_max, 3));
    r.extension2 = draw.Upto(std::min<uint32_t>(widths.extension2_max, 3));
    if (widths.terminal && draw.Chance(90)) {
      r.terminal = draw.Between(1, std::min<uint32_t>(Mask(widths.terminal_bits), 200));
    }
    if (widths.enroll_terminal) {
      r.enroll_terminal =
          draw.Between(1, std::min<uint32_t>(Mask(widths.enroll_terminal_bits), 200));
    }
    records.push_back(r);
  }
  return records;
}

std::vector<SuperRecord> GenerateSuper(uint32_t count, uint32_t seed, SuperLayout layout,
                                       uint32_t after) {
  Draw draw(seed);
  const SuperWidths widths = WidthsOf(layout);
  const std::vector<uint32_t> codes = ManipulationsOf(layout);
  const uint32_t id_max = std::min<uint32_t>(Mask(widths.id_bits), kStaff);
  std::vector<SuperRecord> records;
  records.reserve(count);
  uint32_t time = StartAfter(after);
  for (uint32_t i = 0; i < count; ++i) {
    // Gaps are wider than between punches: 3 to 240 seconds plus up to an hour, so at most 3840.
    time = NextTime(draw, time) + draw.Upto(3600);
    SuperRecord r;
    r.time = time;
    r.manager = draw.Between(1, std::min<uint32_t>(id_max, 5));
    r.target = draw.Between(1, id_max);
    r.manipulation = draw.Pick(codes);
    r.backup = draw.Upto(std::min<uint32_t>(widths.backup_max, 11));
    if (widths.terminals) {
      const uint32_t terminal_max = std::min<uint32_t>(Mask(widths.terminal_bits), 200);
      r.manager_terminal = draw.Between(1, terminal_max);
      r.target_terminal = draw.Between(1, terminal_max);
    }
    records.push_back(r);
  }
  return records;
}

GeneralRecord Punch(uint64_t number, uint32_t time, GeneralLayout layout, bool extended) {
  const std::vector<uint32_t> methods = VerifyMethodsOf(layout, extended);
  GeneralRecord r;
  r.time = time;
  r.enroll = static_cast<uint32_t>(1 + number % 7);
  // Enroll number and method cycle separately: punch 9 is by number 1 + 9 % 7 = 3. The method list
  // must hold an entry, since its size is the divisor.
  r.verify = methods[number % methods.size()];
  return r;
}

}  // namespace tolvasim::logs
