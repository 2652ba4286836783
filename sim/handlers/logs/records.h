// The simulator's logs as logical records: what happened, not how a family
// lays it out. wire.h turns them into each family's record bytes.
#pragma once

#include <cstdint>
#include <optional>

namespace tolvasim::logs {

// One attendance or access event.
struct GeneralRecord {
  uint32_t time = 0;    // seconds since 2000-01-01 on the terminal's clock
  uint32_t enroll = 0;  // who
  // How they verified: the verify method the host reads (an entry of the
  // family's verify table, for the line-coded families its line-0 table).
  uint32_t verify = 1;
  // The attendance status. In the plain verify encoding it is the multiple
  // of 50 the verify byte carries (0..5); families that carry a status
  // field take 0..7 (0..15 for family 7).
  uint32_t status = 0;
  uint32_t high = 0;        // first extension value (the extended encoding's H)
  uint32_t extension = 0;   // second extension value (X)
  uint32_t extension2 = 0;  // family 8's third extension field
  // Fields some families carry: the terminal the record names (p1) and the
  // terminal it was enrolled on (p3). Absent: the host's own number.
  std::optional<uint32_t> terminal;
  std::optional<uint32_t> enroll_terminal;
  bool operator==(const GeneralRecord&) const = default;
};

// One management action.
struct SuperRecord {
  uint32_t time = 0;
  uint32_t manager = 0;       // enroll number of the manager who acted
  uint32_t target = 0;        // enroll number of the user acted upon
  uint32_t manipulation = 0;  // what was done, as the host's code
  uint32_t backup = 0;        // the credential slot concerned
  std::optional<uint32_t> manager_terminal;
  std::optional<uint32_t> target_terminal;
  bool operator==(const SuperRecord&) const = default;
};

}  // namespace tolvasim::logs
