// Credentials and the user list against tolva-sim for every family: every
// slot kind written and read back, deletes, the full store, and the list in
// each record form compared with what the terminal holds.
#include <gtest/gtest.h>

#include <array>
#include <map>
#include <tuple>

#include "e2e/admin_fixture.h"

namespace e2e {
namespace {

constexpr uint32_t kTemplateBytes = 1416;
constexpr uint32_t kLargeRecordBytes = 27668;

struct EnrollDevice {
  int family;
  uint32_t version;
  uint32_t enroll_number;  // within the family's limit
};

// One of each enroll number limit and user-list record form.
constexpr EnrollDevice kEnrollDevices[] = {
    {0, 0, 65535},      {1, 0, 1234},     {2, 0x12, 99999999}, {2, 0x11, 70000},
    {3, 0x312, 123456}, {3, 0x221, 5000}, {4, 0x10, 88888},    {5, 0, 60000},
    {6, 0, 7},          {7, 0x0F, 77777}, {7, 0x10, 99999999}, {8, 1, 424242},
    {8, 2, 1},          {9, 0x10, 65535}, {10, 0x800, 999999}, {11, 0x21, 31337},
};

std::vector<uint8_t> Pattern(size_t size, uint8_t seed) {
  std::vector<uint8_t> bytes(size);
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>(seed + i * 31 + i / 300);
  return bytes;
}

// A VARIANT holding a VT_I4 array with these bytes; the test frees it.
struct IntegerArray {
  explicit IntegerArray(const std::vector<uint8_t>& bytes) {
    VariantInit(&value);
    value.vt = VT_ARRAY | VT_I4;
    value.parray = SafeArrayCreateVector(VT_I4, 0, static_cast<uint32_t>(bytes.size() / 4));
    std::copy(bytes.begin(), bytes.end(), static_cast<uint8_t*>(value.parray->pvData));
  }
  ~IntegerArray() { VariantClear(&value); }
  IntegerArray(const IntegerArray&) = delete;
  IntegerArray& operator=(const IntegerArray&) = delete;
  std::vector<uint8_t> Bytes() const {
    const auto* data = static_cast<const uint8_t*>(value.parray->pvData);
    return {data, data + size_t{value.parray->rgsabound[0].cElements} * 4};
  }
  VARIANT value;
};

class EnrollE2e : public AdminE2e {};

TEST_F(EnrollE2e, EverySlotKindWrittenReadBackAndDeletedOnEveryFamily) {
  for (const EnrollDevice& d : kEnrollDevices) {
    SCOPED_TRACE(testing::Message() << "family " << d.family << " version " << d.version);
    Connect(d.family, d.version);
    const auto n = static_cast<int32_t>(d.enroll_number);
    const std::vector<uint8_t> finger = Pattern(kTemplateBytes, static_cast<uint8_t>(d.family));
    const std::vector<uint8_t> record = Pattern(kLargeRecordBytes, 0x5A);

    // A template through a VARIANT, the large record through raw memory.
    IntegerArray written(finger);
    ASSERT_EQ(_SetEnrollData(kMachine, n, 0, 3, 2, &written.value, 0), 1) << Error();
    ASSERT_EQ(_SetEnrollData1(kMachine, n, 17, 2, const_cast<uint8_t*>(record.data()), 0), 1)
        << Error();
    const std::array<int32_t, 5> value_slots{10, 11, 14, 15, 16};
    for (const int32_t slot : value_slots) {
      ASSERT_EQ(_SetEnrollData1(kMachine, n, slot, 2, nullptr, 1000 + slot), 1) << slot;
    }

    VARIANT read;
    VariantInit(&read);
    int32_t privilege = -1;
    int32_t value = -1;
    ASSERT_EQ(_GetEnrollData(kMachine, n, 0, 3, &privilege, &read, &value), 1) << Error();
    EXPECT_EQ(privilege, 2);
    ASSERT_EQ(read.vt, VT_ARRAY | VT_I4);
    EXPECT_EQ(std::vector<uint8_t>(static_cast<uint8_t*>(read.parray->pvData),
                                   static_cast<uint8_t*>(read.parray->pvData) + kTemplateBytes),
              finger);
    VariantClear(&read);
    std::vector<uint8_t> large(kLargeRecordBytes);
    ASSERT_EQ(_GetEnrollData1(kMachine, n, 17, &privilege, large.data(), &value), 1);
    EXPECT_EQ(large, record);  // the terminal keeps the second of the two blocks
    for (const int32_t slot : value_slots) {
      ASSERT_EQ(_GetEnrollData1(kMachine, n, slot, &privilege, nullptr, &value), 1) << slot;
      EXPECT_EQ(value, 1000 + slot);
    }

    const json user = User(State(), d.enroll_number);
    ASSERT_FALSE(user.is_null());
    EXPECT_EQ(user.at("privilege"), 2);
    EXPECT_EQ(Credential(user, 3).at("data").get<std::string>().size(), 1888u);
    EXPECT_EQ(Credential(user, 17).at("data").get<std::string>().size(), 36892u);
    EXPECT_EQ(Credential(user, 16).at("value"), 1016);

    // Slot 15 goes and the password stays. Slots 14 and 16 are not deleted
    // on the terminal.
    for (const int32_t slot : {3, 15, 14, 16, 17}) {
      EXPECT_EQ(_DeleteEnrollData(kMachine, n, 0, slot), 1) << slot;
    }
    const json after = User(State(), d.enroll_number);
    std::vector<uint32_t> left;
    for (const json& credential : after.at("credentials"))
      left.push_back(credential.at("backup_number"));
    EXPECT_EQ(left, (std::vector<uint32_t>{10, 11, 14, 16}));
    // What is gone cannot be read or deleted again.
    EXPECT_EQ(_GetEnrollData1(kMachine, n, 15, &privilege, nullptr, &value), 0);
    EXPECT_EQ(Error(), 5);
    EXPECT_EQ(_DeleteEnrollData(kMachine, n, 0, 3), 0);
    EXPECT_EQ(Error(), 5);
    _DisconnectAll();
    terminal_.reset();
  }
}

TEST_F(EnrollE2e, AFullStoreRefusesATemplateWithEight) {
  Connect(3, 0x312, 0, json{{"device", {{"fingerprint_capacity", 1}}}});
  std::vector<uint8_t> finger(kTemplateBytes, 7);
  ASSERT_EQ(_SetEnrollData1(kMachine, 1, 0, 0, finger.data(), 0), 1);
  ASSERT_EQ(_SetEnrollData1(kMachine, 1, 0, 0, finger.data(), 0), 1);  // a rewrite needs no room
  EXPECT_EQ(_SetEnrollData1(kMachine, 1, 1, 0, finger.data(), 0), 0);
  EXPECT_EQ(Error(), 8);
  EXPECT_EQ(_SetEnrollData1(kMachine, 1, 11, 0, nullptr, 5), 1);  // a card needs no finger room
}

// What the terminal's list says for each credential in its state, in the
// order it sends them.
using Entry = std::array<int32_t, 5>;
std::vector<Entry> ExpectedList(const json& state, bool wide, int32_t machine) {
  const int32_t number = wide ? state.at("device").at("settings").at(0).get<int32_t>() : machine;
  std::map<std::pair<uint32_t, uint32_t>, Entry> entries;
  for (const json& user : state.at("users")) {
    const uint32_t enroll = user.at("enroll_number");
    for (const json& credential : user.at("credentials")) {
      const uint32_t backup = credential.at("backup_number");
      const bool on = user.at("enabled").get<bool>() && credential.at("enabled").get<bool>();
      const bool duress = credential.at("duress").get<bool>();
      // Status byte: 0x10 for switched off, 0x01 for duress.
      const int32_t status = on ? 1 + (duress ? 1 : 0) : 257 + (duress ? 1 : 0);
      entries[{enroll, backup}] = {static_cast<int32_t>(enroll), number,
                                   static_cast<int32_t>(backup),
                                   user.at("privilege").get<int32_t>(), status};
    }
  }
  std::vector<Entry> list;
  for (const auto& [key, entry] : entries) list.push_back(entry);
  return list;
}

TEST_F(EnrollE2e, TheUserListInEveryRecordForm) {
  struct Case {
    int family;
    uint32_t version;
    bool wide;
  };
  const json users = json::parse(R"({"generate": {"count": 1500, "seed": 4, "templates": 1},
    "list": [{"enroll_number": 2, "privilege": 3, "enabled": false,
              "credentials": [{"backup_number": 0, "duress": true}, {"backup_number": 11}]},
             {"enroll_number": 3, "credentials": [{"backup_number": 1, "enabled": false,
                                                   "duress": true}]}]})");
  for (const Case c : {Case{0, 0, false}, Case{3, 0x312, true}, Case{3, 0x221, false},
                       Case{7, 0x10, true}, Case{8, 1, true}, Case{2, 0x12, true}}) {
    SCOPED_TRACE(testing::Message() << "family " << c.family << " version " << c.version);
    // Setting 1, the terminal's own number, is what wide records carry.
    json settings = json::array({77, 1, 10, 0, 0, 0, 0, 0, 3});
    while (settings.size() < 24) settings.push_back(0);
    Connect(c.family, c.version, 0, json{{"users", users}, {"device", {{"settings", settings}}}});
    const json state = State();
    const std::vector<Entry> expected = ExpectedList(state, c.wide, kMachine);
    ASSERT_GT(expected.size(), 3000u);
    ASSERT_EQ(_ReadAllUserID(kMachine), 1) << Error();
    EXPECT_EQ(Error(), 0);
    std::vector<Entry> got;
    Entry e{};
    while (_GetAllUserID(kMachine, &e[0], &e[1], &e[2], &e[3], &e[4]) == 1) got.push_back(e);
    EXPECT_EQ(Error(), 6);
    EXPECT_EQ(got, expected);
    _DisconnectAll();
    terminal_.reset();
  }
}

TEST_F(EnrollE2e, AnEmptyTerminalListsNothing) {
  Connect(8, 2);
  EXPECT_EQ(_ReadAllUserID(kMachine), 1);
  EXPECT_EQ(Error(), 6);
  std::array<int32_t, 5> e{};
  EXPECT_EQ(_GetAllUserID(kMachine, &e[0], &e[1], &e[2], &e[3], &e[4]), 0);
  EXPECT_EQ(Error(), 6);
}

}  // namespace
}  // namespace e2e
