// The terminal side of the credentials and the user list: what the user
// store keeps, in memory and in the state file, and how the commands that
// read, write, delete and list credentials answer.
#include <gtest/gtest.h>
#include <tolvasim/session.h>

#include "tests/serve.h"

namespace tolvasim {
namespace {

using nlohmann::json;
using testing::Sent;
using testing::Serve;
using testing::StateOf;

// Two seeds that differ give blocks that differ at every index, so a test can tell which block was
// kept. Values wrap at 256.
std::vector<uint8_t> Pattern(size_t size, uint8_t seed) {
  std::vector<uint8_t> bytes(size);
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>(seed + i * 7);
  return bytes;
}

void ExpectReply(const Sent& sent, uint16_t word, uint32_t value) {
  EXPECT_EQ(sent.kind, Sent::Kind::kReply);
  EXPECT_EQ(sent.word, word);
  EXPECT_EQ(sent.value, value);
}

TEST(UserStore, StateFileKeepsEveryFieldAndTheDataAsBase64) {
  // The sizes are exactly what slots 0 and 17 hold. 1416 divides by 3 and 27668 leaves 2, so
  // base64 is read both without and with padding.
  const json file = json::parse(R"([
    {"enroll_number": 7, "privilege": 3, "enabled": false, "name": "Léa Rossi", "credentials": [
      {"backup_number": 0, "data": ")" +
                                Base64(Pattern(1416, 1)) + R"("},
      {"backup_number": 10, "value": 123456},
      {"backup_number": 17, "data": ")" +
                                Base64(Pattern(27668, 2)) + R"(", "enabled": false}]}
  ])");
  const UsersSection section = file.get<UsersSection>();
  const User& user = section.users.at(7);
  EXPECT_EQ(user.privilege, 3u);
  EXPECT_FALSE(user.enabled);
  EXPECT_EQ(user.name, "Léa Rossi");
  EXPECT_EQ(user.credentials.at(0).data, Pattern(1416, 1));
  EXPECT_EQ(user.credentials.at(10).value, 123456u);
  EXPECT_EQ(user.credentials.at(17).data, Pattern(27668, 2));
  EXPECT_FALSE(user.credentials.at(17).enabled);
  // Reads the written form back and writes it again; a field lost on the way would make the two
  // differ.
  EXPECT_EQ(json(section), json(json(section).get<UsersSection>()));
}

TEST(UserStore, RefusesDataThatDoesNotFitItsSlot) {
  // In order: 3 bytes where a template needs 1416, data on a value slot, a character outside
  // base64, a backup number above 17, and enroll number 0.
  for (const char* bad : {
           R"([{"enroll_number": 1, "credentials": [{"backup_number": 0, "data": "AAAA"}]}])",
           R"([{"enroll_number": 1, "credentials": [{"backup_number": 10, "data": "AAAA"}]}])",
           R"([{"enroll_number": 1, "credentials": [{"backup_number": 0, "data": "A*A="}]}])",
           R"([{"enroll_number": 1, "credentials": [{"backup_number": 18}]}])",
           R"([{"enroll_number": 0}])",
       }) {
    EXPECT_THROW(json::parse(bad).get<UsersSection>(), std::exception) << bad;
  }
}

TEST(UserStore, Base64RoundTripsEveryLength) {
  for (size_t size = 0; size < 8; ++size) {
    const std::vector<uint8_t> bytes = Pattern(size, 250);
    EXPECT_EQ(FromBase64(Base64(bytes), "test"), bytes) << size;
  }
  EXPECT_EQ(Base64({'M', 'a'}), "TWE=");
  EXPECT_EQ(Base64({'M', 'a', 'n'}), "TWFu");
  EXPECT_EQ(FromBase64("TQ==", "test"), (std::vector<uint8_t>{'M'}));
}

TEST(UserStore, MalformedBase64IsRefused) {
  for (const std::string& bad : std::vector<std::string>{"TWE", "TW=u", "T===", "TQ==TWFu", "TW!u",
                                                         std::string("TW\0u", 4)}) {
    EXPECT_THROW(FromBase64(bad, "test"), std::runtime_error) << bad;
  }
}

TEST(UserStore, GeneratedStoreIsTheSameForTheSameSeed) {
  const json users_json = json::parse(R"({"generate": {"count": 500, "seed": 9, "templates": 2},
                                    "list": [{"enroll_number": 1, "name": "Own"}]})");
  const UsersSection a = users_json.get<UsersSection>();
  const UsersSection b = users_json.get<UsersSection>();
  EXPECT_EQ(json(a), json(b));
  // Still 500: the listed user has number 1, which the generator gives to its first user.
  ASSERT_EQ(a.users.size(), 500u);
  EXPECT_EQ(a.users.at(1).name, "Own");  // a listed user replaces the generated one
  // Any user past the first would do; each generated one has two templates and a password.
  const User& some = std::next(a.users.begin(), 100)->second;
  EXPECT_EQ(some.credentials.at(0).data.size(), 1416u);
  EXPECT_EQ(some.credentials.at(1).data.size(), 1416u);
  EXPECT_TRUE(some.credentials.contains(10));
  EXPECT_LE(a.users.rbegin()->first, 65535u);
}

TEST(EnrollHandlers, TemplateWriteEnrollsTheUserAndReadsBack) {
  TerminalState state = StateOf(3, 0x312);
  const std::vector<uint8_t> finger = Pattern(1416, 5);
  // User 42 with finger 3 in the top four bits.
  const uint32_t address = 42 | (3u << 28);
  // In 0x21 the low digit is the sub-code for a fingerprint and the high digit the privilege, here
  // 2. The read takes the bare sub-code and returns that privilege in its reply.
  const auto sent = Serve(state, {{0x102, 0x21, address}, {0x101, 1, address}}, {finger});
  // Two replies for the write, then a reply and the data for the read.
  ASSERT_EQ(sent.size(), 4u);
  ExpectReply(sent[0], 1, 0);
  ExpectReply(sent[1], 1, 0);
  ExpectReply(sent[2], 1, 2);  // the privilege
  EXPECT_EQ(sent[3].bytes, finger);
  EXPECT_EQ(state.users.users.at(42).privilege, 2u);
}

TEST(EnrollHandlers, ValueSlotsByTheirSubCodes) {
  TerminalState state = StateOf(0);
  // Slot 15 is written with sub-code 7; slot 16 through its own commands.
  const auto sent = Serve(state, {{0x102, 0x07, 9}, {0x128, 0, 9}, {0x101, 7, 9}, {0x127, 0, 9}},
                          {{1, 2, 3, 4}, {5, 6, 7, 8}});
  // Each of the four commands sends two entries, so the data of the reads stands at 5 and 7.
  ASSERT_EQ(sent.size(), 8u);
  EXPECT_EQ(sent[5].bytes, (std::vector<uint8_t>{1, 2, 3, 4}));
  EXPECT_EQ(sent[7].bytes, (std::vector<uint8_t>{5, 6, 7, 8}));
  // Four bytes on the wire become one value, low byte first.
  EXPECT_EQ(state.users.users.at(9).credentials.at(15).value, 0x04030201u);
}

TEST(EnrollHandlers, LargeRecordKeepsTheSecondOfItsTwoBlocks) {
  TerminalState state = StateOf(8, 1);
  const std::vector<uint8_t> first = Pattern(27668, 1);
  const std::vector<uint8_t> second = Pattern(27668, 2);
  // In 0x49 the high digit is privilege 4 and the low digit 9 stands for the large record. The
  // host sends the command twice, each time with a full block.
  const auto sent = Serve(state, {{0x102, 0x49, 5}, {0x102, 0x49, 5}}, {first, second});
  ASSERT_EQ(sent.size(), 4u);
  for (const Sent& reply : sent) ExpectReply(reply, 1, 0);
  // The two patterns differ at every byte, so this fails if the first block was kept.
  EXPECT_EQ(state.users.users.at(5).credentials.at(17).data, second);
  EXPECT_EQ(state.users.users.at(5).privilege, 4u);
  // The flag must be down again after the pair, or the next large record would be taken for a
  // second block.
  EXPECT_FALSE(state.users.large_record_pending);
}

TEST(EnrollHandlers, RefusesUnknownUsersEmptySlotsAndAFullStore) {
  TerminalState state = StateOf(3, 0x312);
  state.users = json::parse(R"([{"enroll_number": 1, "credentials": [{"backup_number": 10}]}])")
                    .get<UsersSection>();
  // User 1 already fills the store, so the write for user 2 at the end has no place.
  state.device.user_capacity = 1;
  const auto sent = Serve(state,
                          {{0x101, 2, 2},              // unknown user
                           {0x101, 3, 1},              // no card
                           {0x101, 1, 1 | 10u << 28},  // no finger 10
                           {0x103, 3, 1},              // no card to delete
                           {0x102, 0x01, 2}},          // a second user does not fit
                          {Pattern(1416, 0)});
  ASSERT_EQ(sent.size(), 6u);
  // Each of these is refused with one reply and no data. Backup 10 does exist for user 1, as a
  // password, but the fingerprint sub-code does not reach it.
  for (int i = 0; i < 4; ++i) ExpectReply(sent[i], 0, 0);
  // The write is first accepted and only then refused, with value 3, so its outcome is in the
  // second reply.
  ExpectReply(sent[4], 1, 0);
  ExpectReply(sent[5], 0, 3);
  // The refused write must not leave an empty user behind.
  EXPECT_FALSE(state.users.users.contains(2));
}

TEST(EnrollHandlers, DeleteByTheKindsSubCode) {
  TerminalState state = StateOf(3, 0x312);
  state.users = json::parse(R"([{"enroll_number": 4, "credentials": [
      {"backup_number": 2}, {"backup_number": 10}, {"backup_number": 12}, {"backup_number": 15}]}])")
                    .get<UsersSection>();
  // Sub-code 1 takes the finger from the top four bits, here 2. Sub-codes 2 and 5 name their slots
  // by themselves and remove 10 and 12 between them.
  const auto sent = Serve(state, {{0x103, 1, 4 | 2u << 28}, {0x103, 2, 4}, {0x103, 5, 4}});
  for (const Sent& reply : sent) ExpectReply(reply, 1, 0);
  const User& user = state.users.users.at(4);
  // Only slot 15, which no command named, is left, and the user stays.
  EXPECT_EQ(user.credentials.size(), 1u);
  EXPECT_TRUE(user.credentials.contains(15));
}

// What the list looks like for one family and version: `width` is the bytes of one record,
// `batches` whether the records come in several announced parts.
struct ListCase {
  int family;
  uint32_t version;
  size_t width;
  bool batches;
};

TEST(UserListHandler, SendsTheFamilysRecordForm) {
  // Three credentials make three records, in the order of the users. The users differ in
  // privilege, duress and what is switched off, so each field can be checked.
  const json users = json::parse(R"([
    {"enroll_number": 300, "privilege": 2, "credentials": [
      {"backup_number": 0, "duress": true}, {"backup_number": 11, "enabled": false}]},
    {"enroll_number": 70000, "enabled": false, "credentials": [{"backup_number": 10}]}])");
  for (const ListCase c :
       {ListCase{0, 0, 8, false}, ListCase{3, 0x312, 12, false}, ListCase{2, 0x12, 12, false},
        ListCase{7, 0x10, 12, false}, ListCase{7, 0x0F, 8, false}, ListCase{8, 1, 12, false},
        ListCase{3, 0x221, 8, true}}) {
    TerminalState state = StateOf(c.family, c.version);
    state.users = users.get<UsersSection>();
    // Four different bytes, so their order in the wide record shows.
    state.device.settings[0] = 0x01020304;
    // The first command asks for the number of records, and the second passes that 3 back to fetch
    // them.
    const auto sent = Serve(state, {{0x112, 0, 0}, {0x112, 1, 3}});
    ExpectReply(sent.at(0), 1, 3);
    std::vector<uint8_t> records;
    uint32_t announced = 0;
    for (size_t i = 1; i < sent.size(); ++i) {
      if (sent[i].kind == Sent::Kind::kReply) {
        // Replies announce records and the other entries carry them. Adding both up lets one set
        // of checks serve the single and the batched form.
        announced += sent[i].value;
      } else {
        records.insert(records.end(), sent[i].bytes.begin(), sent[i].bytes.end());
      }
    }
    // Unbatched, the three entries are the count, one announcement and one run of data.
    EXPECT_EQ(sent.size(), c.batches ? 1u + 10u + 3u : 3u) << c.family;
    EXPECT_EQ(announced, 3u);
    ASSERT_EQ(records.size(), 3 * c.width) << c.family;
    const size_t tail = c.width - 4;  // spare byte, backup, privilege, status
    const std::vector<uint8_t> first(records.begin(), records.begin() + c.width);
    // 300 is 0x012C, low byte first. The wide record puts setting 1 after the number; the last
    // four bytes are spare, backup 0, privilege 2 and status 0x01 for duress.
    std::vector<uint8_t> expected{0x2C, 0x01, 0, 0};
    if (c.width == 12) expected.insert(expected.end(), {4, 3, 2, 1});
    expected.insert(expected.end(), {0, 0, 2, 0x01});
    EXPECT_EQ(first, expected) << c.family;
    EXPECT_EQ(records[c.width + tail + 3], 0x10);  // the card is switched off
    // 70000 is 0x011170, so the third byte is 1; a number cut to 16 bits would lose it.
    EXPECT_EQ(records[2 * c.width + 2], 0x01);     // 70000
    EXPECT_EQ(records[2 * c.width + tail + 1], 10);
    // The password itself is switched on, so this bit comes from the user and has the same value
    // as for a credential that is off.
    EXPECT_EQ(records[2 * c.width + tail + 3], 0x10);  // the user is switched off
  }
}

}  // namespace
}  // namespace tolvasim
