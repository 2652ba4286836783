/*
 * Looks the caller's word up in a small table, ignoring ASCII case, and stores the matching row's
 * line in the machine context. A terminal still at type 0 also takes the row's type, with version
 * 0; a type already set is kept. A null or unmatched word changes none of these and returns 0 with
 * kInvalidRequest. The debug line is written either way.
 */
#include <string_view>

#include "connection/identify_device.h"
#include "frame/last_error.h"
#include "frame/machine_call.h"

using namespace tolva;

namespace {

struct DeviceLineWord {
  std::u16string_view word;
  int32_t line;
  int32_t unidentified_type;  // what a terminal still at type 0 becomes
};

constexpr DeviceLineWord kDeviceLineWords[] = {
    {u"Palumo", 0, 0},
    {u"Quirten", 1, 1},
};

char16_t Lower(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c; }

// The size test runs before word[i], so longer text is rejected without indexing past the word.
// Shorter text leaves the loop early and fails the final length test.
bool SameIgnoringCase(const TOLVA_WCHAR* text, std::u16string_view word) {
  size_t i = 0;
  for (; text[i] != 0; ++i) {
    if (i == word.size() || Lower(static_cast<char16_t>(text[i])) != Lower(word[i])) return false;
  }
  return i == word.size();
}

}  // namespace

int32_t _SetMachineType(int32_t machine, const TOLVA_WCHAR* line_word) {
  return MachineCall(machine, 0, [&](MachineContext& context) {
    context.LastError = kSuccess;
    int32_t result = 0;
    for (const DeviceLineWord& entry : kDeviceLineWords) {
      if (line_word == nullptr || !SameIgnoringCase(line_word, entry.word)) continue;
      context.DeviceLine = entry.line;
      if (context.DeviceType == 0) {
        context.DeviceType = entry.unidentified_type;
        context.DeviceVersion = 0;
      }
      result = 1;
      break;
    }
    if (result == 0) context.LastError = kInvalidRequest;
    WriteTypeDebugLine(context);
    return result;
  });
}
