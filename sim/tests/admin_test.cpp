// The terminal side of the administration commands: what each keeps in the
// state, what the status values count, and the state file sections.
#include <gtest/gtest.h>
#include <tolvasim/session.h>

#include "tests/serve.h"

namespace tolvasim {
namespace {

using nlohmann::json;
using testing::Sent;
using testing::Serve;
using testing::StateOf;

// The tests below count on these numbers: three users, one with privilege 4, two fingerprints, one
// password, one card that is switched off and one large record.
TerminalState WithUsers() {
  TerminalState state = StateOf(3, 0x312);
  state.users = json::parse(R"([
    {"enroll_number": 1, "privilege": 4, "credentials": [
      {"backup_number": 0}, {"backup_number": 1, "duress": true}, {"backup_number": 10}]},
    {"enroll_number": 2, "credentials": [{"backup_number": 11, "enabled": false},
                                         {"backup_number": 17}]},
    {"enroll_number": 3}
  ])")
                    .get<UsersSection>();
  // Only the number of records matters. The two logs differ in length, so a count or a clear that
  // hits the wrong one shows.
  state.general_log.records.assign(7, {});
  state.super_log.records.assign(2, {});
  return state;
}

TEST(AdminHandlers, StatusValuesCountWhatTheTerminalHolds) {
  TerminalState state = WithUsers();
  std::deque<tvlink::Command> commands;
  // Each kind gets one reply, so sent[kind] belongs to that kind.
  for (uint16_t kind = 0; kind <= 14; ++kind) commands.push_back({0x108, kind, 0});
  const std::vector<Sent> sent = Serve(state, commands);
  // Starts at kind 1, hence the index kind - 1 below. The 3 at kind 2 matches the users and the 7
  // at kind 6 the general log, so a change to WithUsers must be carried over here.
  const std::vector<uint32_t> expected{1, 3, 2, 1, 2, 7, 1, 1, 49997, 9998, 99993, 1, 1};
  ASSERT_EQ(sent.size(), 15u);
  EXPECT_EQ(sent[0].word, 0);  // kind 0
  EXPECT_EQ(sent[14].word, 0);
  for (size_t kind = 1; kind <= 13; ++kind) {
    EXPECT_EQ(sent[kind].word, 1) << kind;
    EXPECT_EQ(sent[kind].value, expected[kind - 1]) << kind;
  }
}

TEST(AdminHandlers, SettingsAreKeptByKind) {
  TerminalState state = StateOf(0);
  // 0x10A writes a setting and 0x109 reads it. Kind 20 is stored at index 19, all 32 bits survive,
  // and kind 25 is refused.
  const std::vector<Sent> sent =
      Serve(state, {{0x10A, 20, 0xFFFFFFFF}, {0x109, 20, 0}, {0x109, 1, 0}, {0x10A, 25, 1}});
  EXPECT_EQ(sent[1].value, 0xFFFFFFFFu);
  EXPECT_EQ(sent[2].value, 1u);  // the factory value
  EXPECT_EQ(sent[3].word, 0);
  EXPECT_EQ(state.device.settings[19], 0xFFFFFFFFu);
}

TEST(AdminHandlers, CredentialFlagsPrivilegesAndDuress) {
  TerminalState state = WithUsers();
  // For 0x10D and 0x124 the value packs two numbers: the top four bits are the backup number, the
  // rest the user. 0xB0000002 is user 2, backup 11. For 0x111 the middle number is the privilege.
  const std::vector<Sent> sent = Serve(state, {
                                                  {0x10D, 0, 0x00000001},  // 1, backup 0: off
                                                  {0x10D, 1, 0xB0000002},  // 2, backup 11: on
                                                  {0x10D, 1, 0x20000001},  // no backup 2
                                                  {0x111, 2, 0x00000003},
                                                  {0x111, 5, 0x00000003},
                                                  {0x111, 1, 0x00000009},  // no user 9
                                                  {0x124, 1, 0x00000001},
                                                  {0x124, 1, 0xA0000001},  // a password
                                                  {0x203, 1, 0x00000001},  // not family 1
                                              });
  std::vector<uint16_t> words;
  for (const Sent& s : sent) words.push_back(s.word);
  // Comparing the whole list also catches a missing or an extra reply.
  EXPECT_EQ(words, (std::vector<uint16_t>{1, 1, 0, 1, 0, 0, 1, 0, 0}));
  EXPECT_FALSE(state.users.users[1].credentials[0].enabled);
  // The same credential was switched off above; the two flags do not touch each other.
  EXPECT_TRUE(state.users.users[1].credentials[0].duress);
  // WithUsers creates this card switched off, so only the second command can have turned it on.
  EXPECT_TRUE(state.users.users[2].credentials[11].enabled);
  // The refused privilege 5 came after the accepted 2 and left it alone.
  EXPECT_EQ(state.users.users[3].privilege, 2u);
}

TEST(AdminHandlers, ClearingErasesWhatItNames) {
  TerminalState state = WithUsers();
  // The state carries over from one Serve to the next, so each step also shows what the step
  // before left standing.
  Serve(state, {{0x118, 0, 0}});
  EXPECT_TRUE(state.general_log.records.empty());
  EXPECT_EQ(state.super_log.records.size(), 2u);
  Serve(state, {{0x119, 0, 0}});
  EXPECT_TRUE(state.super_log.records.empty());
  EXPECT_EQ(state.users.users.size(), 3u);
  Serve(state, {{0x117, 0, 0}});
  EXPECT_TRUE(state.users.users.empty());
  // Filled again, or 0x114 would have nothing to erase.
  state = WithUsers();
  state.device.settings[0] = 7;
  Serve(state, {{0x114, 0, 0}});
  EXPECT_TRUE(state.users.users.empty());
  EXPECT_TRUE(state.general_log.records.empty());
  EXPECT_TRUE(state.super_log.records.empty());
  EXPECT_EQ(state.device.settings[0], 7u);  // settings survive
}

TEST(AdminHandlers, TheClockRunsFromTheMomentItIsSet) {
  TerminalState state = StateOf(3);
  // The four bytes set are low byte first: 0, 0, 0, 0x40 is 0x40000000.
  const std::vector<Sent> sent = Serve(state, {{0x10F, 0, 4}, {0x10E, 0, 4}}, {{0x00, 0, 0, 0x40}});
  ASSERT_EQ(sent.size(), 3u);
  ASSERT_EQ(sent[1].kind, Sent::Kind::kData);
  // The top byte is widened before the shift, since 0x80 or more moved up 24 bits does not fit an
  // int.
  const uint32_t shown = sent[1].bytes[0] | sent[1].bytes[1] << 8 | sent[1].bytes[2] << 16 |
                         static_cast<uint32_t>(sent[1].bytes[3]) << 24;
  EXPECT_GE(shown, 0x40000000u);
  EXPECT_LE(shown, 0x40000000u + 5);  // no more than the test's own run time
  // As stored: set an hour ago, it shows an hour more.
  state.device.clock.set_at -= 3600;
  EXPECT_GE(ClockNow(state.device.clock), 0x40000000u + 3600);
}

TEST(AdminHandlers, TheCalendarCountsEveryFourthYear) {
  EXPECT_EQ(TerminalSeconds(2000, 1, 1, 0, 0, 0), 0u);
  // January and February 2000 have 31 + 29 = 60 days.
  EXPECT_EQ(TerminalSeconds(2000, 3, 1, 0, 0, 0), 60u * 86400);
  // 24 years with 6 leap days are 8766 days, and 59 more reach 29 February: 8825 * 86400 + 49530
  // seconds for 13:45:30.
  EXPECT_EQ(TerminalSeconds(2024, 2, 29, 13, 45, 30), 762529530u);
  // The terminal's calendar has a 29 February in 2100, which the Gregorian calendar does not, so
  // the dates lie two days apart.
  EXPECT_EQ(TerminalSeconds(2100, 3, 1, 0, 0, 0) - TerminalSeconds(2100, 2, 28, 0, 0, 0),
            2u * 86400);
}

TEST(AdminHandlers, BellsTravelInTheFamilysVariant) {
  struct Case {
    int family;
    uint32_t version;
    int line;
    size_t bytes;
  };
  // Family 3 changes size between versions 0x105 and 0x106, so both sides of that step are here.
  const Case cases[] = {{0, 0, 0, 48},     {1, 0, 1, 32},     {4, 0, 0, 40},  {6, 0, 1, 40},
                        {3, 0x105, 0, 48}, {3, 0x106, 0, 96}, {10, 0, 0, 96}, {9, 0, 0, 48}};
  for (const Case& c : cases) {
    TerminalState state = StateOf(c.family, c.version);
    state.device.line = c.line;
    // FakeLink fails a data phase of another size, so the write gets through only if the handler
    // asks for exactly this many bytes.
    std::vector<uint8_t> table(c.bytes, 0);
    table[0] = 1;
    table[1] = 8;
    // A mark near the end shows that the tail of the table is kept too.
    table[c.bytes - 4] = 1;
    const std::vector<Sent> sent = Serve(state, {{0x121, 7, 0}, {0x120, 0, 0}}, {table});
    ASSERT_EQ(sent.size(), 3u) << c.family;
    EXPECT_EQ(sent[1].bytes, table) << c.family;
    // The 7 sent along with the write comes back in the reply after the table.
    EXPECT_EQ(sent[2].value, 7u);
  }
}

TEST(AdminHandlers, LongSettingsKeepTheirBlocksAndFamilyCodes) {
  TerminalState state = StateOf(8);
  std::vector<uint8_t> block(40, 0);
  block[0] = 0x09;
  const std::vector<Sent> sent =
      Serve(state, {{0x123, 4, 0}, {0x122, 4, 0}, {0x201, 4, 0}, {0x122, 8, 0}}, {block});
  // The last two commands are refused with a lone reply each, so the first four entries belong to
  // the write and the read.
  ASSERT_EQ(sent.size(), 6u);
  EXPECT_EQ(sent[3].bytes, block);
  EXPECT_EQ(sent[4].word, 0);  // family 8 does not take the family-1 code
  EXPECT_EQ(sent[5].word, 0);  // nor kind 8
  TerminalState line1 = StateOf(1);
  // Kind 7 was not written here, yet it answers with its full 10 bytes. Family 1 reads it by 0x201
  // and refuses 0x122.
  EXPECT_EQ(Serve(line1, {{0x201, 7, 0}})[1].bytes.size(), 10u);
  EXPECT_EQ(Serve(line1, {{0x122, 7, 0}})[0].word, 0);
}

TEST(AdminHandlers, PowerOffAnswersThenEndsTheLink) {
  TerminalState state = StateOf(3);
  bool closed = false;
  // The second command stays in the script: once closed, the link hands out no more.
  const std::vector<Sent> sent = Serve(state, {{0x110, 0, 0}, {0x52, 1, 0}}, {}, &closed);
  EXPECT_TRUE(closed);
  ASSERT_EQ(sent.size(), 1u);  // nothing answered after it
  EXPECT_EQ(sent[0].word, 1);
}

TEST(AdminHandlers, IdentityTextsAndNumbers) {
  TerminalState state = StateOf(3);
  // Fills the 32-byte field to the end, leaving no room for a closing zero; the shorter product
  // code below is padded with zeros.
  state.device.serial_number = std::string(32, 'S');
  state.device.product_code = "P1";
  const std::vector<Sent> sent = Serve(
      state,
      {{0x113, 0, 0}, {0x116, 0, 0}, {0x115, 0, 0}, {0x11F, 5, 0}, {0x11E, 0, 0}, {0x10B, 0, 0}});
  EXPECT_EQ(sent[1].bytes, std::vector<uint8_t>(32, 'S'));
  std::vector<uint8_t> product(32, 0);
  product[0] = 'P';
  product[1] = '1';
  EXPECT_EQ(sent[3].bytes, product);
  EXPECT_EQ(sent[4].value, 10u);
  // Reads back the 5 that 0x11F stored just before.
  EXPECT_EQ(sent[6].value, 5u);
  EXPECT_FALSE(state.device.enabled);
}

TEST(AdminHandlers, SectionsSurviveTheStateFile) {
  TerminalState state = WithUsers();
  state.device.line = 1;
  state.device.bells[23] = {1, 23, 59, 0};
  // Index 6 is kind 7, which takes exactly 10 bytes; the one-byte "00" further down is refused for
  // that reason.
  state.device.long_settings[6] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  SetClock(state.device.clock, 12345);
  const TerminalState back = json(state).get<TerminalState>();
  // Compares the JSON of both states, which covers each section the file holds in one check.
  EXPECT_EQ(json(back), json(state));
  EXPECT_EQ(back.users.users.at(1).credentials.at(1).duress, true);
  EXPECT_ANY_THROW(json::parse(R"({"device": {"line": 2}})").get<TerminalState>());
  EXPECT_ANY_THROW(
      json::parse(R"({"device": {"long_settings": {"7": "00"}}})").get<TerminalState>());
  EXPECT_ANY_THROW(json::parse(R"({"device": {"settings": [1, 2]}})").get<TerminalState>());
}

}  // namespace
}  // namespace tolvasim
