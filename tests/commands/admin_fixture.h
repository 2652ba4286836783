// Device administration exports against the recording fake transport, on one
// connected machine whose family the test chooses.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "fake_transport/fake_fixture.h"
#include "frame/machine_registry.h"
#include "support/bytes.h"

namespace tolva::testing_admin {

inline constexpr int32_t kMachine = 7;

class AdminTest : public FakeTransportTest {
 protected:
  void SetUp() override;

  // Makes the connected terminal one of the given family, version and line.
  void SetFamily(int32_t type, int32_t version = 0, int32_t line = 0);

  int32_t Error() { return LastError(kMachine); }

  ContextPtr context_;
};

// The recorded transport calls as one text, one call a line.
std::string Calls();
std::string Lines(std::initializer_list<std::string> lines);

// Scripts the fake so that the transport call `failing` (an index into the
// calls that follow the machine selection, whose operations are `ops`)
// fails, or, when refuse is set, so that this call, a reply, is refused.
// Every earlier reply is accepted with value 1.
void ScriptFailure(const std::vector<int32_t>& ops, size_t failing, bool refuse);

// Accepts every reply of the calls `ops` with value 1.
void ScriptSuccess(const std::vector<int32_t>& ops);

using testing_support::Le32;

}  // namespace tolva::testing_admin
