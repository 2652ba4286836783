// The terminal side of a log read keeps the records' wire bytes between
// reads: what it serves must follow every change of the log all the same.
#include <gtest/gtest.h>

#include "handlers/logs/serve.h"
#include "handlers/logs/wire.h"
#include "tests/fake_link.h"

namespace tolvasim {
namespace {

using logs::GeneralRecord;
using testing::FakeLink;
using testing::Sent;

// Family 1 sends its general records as one block, unacknowledged.
TerminalState Family1State() {
  TerminalState state;
  state.identity.identity = *IdentityOf(1, 0, nullptr);
  return state;
}

GeneralRecord Punch(uint32_t enroll) {
  GeneralRecord record;
  record.time = 762529530 + enroll;
  record.enroll = enroll;
  return record;
}

// Reads the whole general log; the block the terminal sent.
std::vector<uint8_t> ReadAll(TerminalState& state) {
  FakeLink link;
  link.incoming.push_back({1, 0, 0, 0});  // start at the first record
  const tvlink::Command fetch{0x107, 1, 1000};
  logs::ServeRecords(state, link, fetch, logs::LogKind::General);
  for (const Sent& sent : link.sent) {
    if (sent.kind == Sent::Kind::kBlock) return sent.bytes;
  }
  return {};
}

// What the records are on the wire, encoded one by one.
std::vector<uint8_t> Encoded(const TerminalState& state) {
  const auto layout = logs::FormatsOf(state.identity.identity).general;
  std::vector<uint8_t> bytes;
  for (const GeneralRecord& record : state.general_log.records) {
    logs::EncodeGeneral(record, layout, state.general_log.extended_verify, bytes);
  }
  return bytes;
}

TEST(LogServe, KeptBytesFollowEveryChangeOfTheLog) {
  TerminalState state = Family1State();
  state.general_log.records = {Punch(1), Punch(2), Punch(3)};
  const std::vector<uint8_t> first = ReadAll(state);
  ASSERT_FALSE(first.empty());
  EXPECT_EQ(first, Encoded(state));
  EXPECT_EQ(ReadAll(state), first);

  // Appended records (punches) are added to what was kept.
  state.general_log.records.push_back(Punch(4));
  EXPECT_EQ(ReadAll(state), Encoded(state));

  // A record changed in place, as Terminal::Update may: forgotten, encoded anew.
  state.general_log.records[0].enroll = 99;
  logs::ForgetEncoded(state.general_log);
  EXPECT_EQ(ReadAll(state), Encoded(state));

  // Erased and refilled with as many records: nothing of the old log remains.
  logs::EraseLog(state.general_log);
  state.general_log.records = {Punch(7), Punch(8), Punch(9), Punch(10)};
  EXPECT_EQ(ReadAll(state), Encoded(state));

  // The extended verify encoding changes every record's bytes.
  state.general_log.extended_verify = true;
  EXPECT_EQ(ReadAll(state), Encoded(state));
}

TEST(LogServe, ACopyOfTheStateServesItsOwnRecords) {
  TerminalState state = Family1State();
  state.general_log.records = {Punch(1)};
  ReadAll(state);
  TerminalState copy = state;
  copy.general_log.records = {Punch(5)};
  EXPECT_EQ(ReadAll(copy), Encoded(copy));
  EXPECT_EQ(ReadAll(state), Encoded(state));
}

}  // namespace
}  // namespace tolvasim
