// User names: which form each family takes, each record byte by byte, and
// the checks made before anything is sent.
#include <tolva.h>

#include "names/glyph_fixture.h"

namespace tolva::testing_names {
namespace {

using testing_support::Bstr;

class UserNameTest : public GlyphNameTest {};

// What one family reads and writes for user 5 named "Ab".
struct FamilyForms {
  int32_t type;
  int32_t version;
  // The length the read asks the transport for, which is the size of the name field alone: 10 or
  // 26 bytes of ANSI text, or 24, 48 or 50 bytes of UTF-16.
  int32_t read_bytes;
  // The size of the block a write sends. It says nothing about the read size: families 5 and 0
  // both send 108 bytes but read 24 and 10.
  int32_t record_size;
  uint32_t write_parameter;  // 5 when the enroll number travels as the parameter
  const char* glyph_calls;   // what the glyph library is asked
};

// Runs a read and then a write for each family and compares the complete transport trace, so an
// extra, missing or reordered step fails as well as a wrong size.
TEST_F(UserNameTest, EachFamilyTakesItsForms) {
  // Several rows sit on either side of a version limit: family 3 changes form between 0x111 and
  // 0x112, family 10 between 0x7FF and 0x800, and family 9 differs for versions 0, 1 and 2.
  // Version 0x221 gives family 3 the 48-byte text form but leaves family 1 with its glyph form.
  const FamilyForms cases[] = {
      {8, 0, 48, 48, 5, ""},
      {3, 0x221, 48, 48, 5, ""},
      {3, 0x112, 26, 422, 0, "1:0:Ab\n2:0:Ab\n5:24:Ab\n"},
      {4, 0x300, 26, 422, 0, "1:0:Ab\n2:0:Ab\n5:24:Ab\n"},
      {3, 0x111, 26, 418, 0, "4:24:Ab\n"},
      {4, 0, 26, 418, 0, "4:24:Ab\n"},
      {10, 0x800, 26, 422, 0, "1:0:Ab\n2:0:Ab\n5:24:Ab\n"},
      {11, 0, 26, 422, 0, "1:0:Ab\n2:0:Ab\n5:24:Ab\n"},
      {10, 0x7FF, 10, 110, 0, "3:8:Ab\n"},
      {5, 0, 24, 108, 0, ""},
      {6, 0, 50, 448, 0, "1:0:Ab\n2:0:Ab\n6:24:Ab\n"},
      {9, 0, 48, 52, 0, ""},
      {9, 1, 50, 448, 0, "6:24:Ab\n"},  // no preparation check
      {9, 2, 10, 108, 5, "3:8:Ab\n"},
      {0, 0, 10, 108, 5, "3:8:Ab\n"},
      {1, 0x221, 10, 108, 5, "3:8:Ab\n"},
      {2, 0, 10, 108, 5, "3:8:Ab\n"},
      {7, 0, 10, 108, 5, "3:8:Ab\n"},
  };
  for (const FamilyForms& c : cases) {
    SCOPED_TRACE("family " + std::to_string(c.type) + " version " + std::to_string(c.version));
    SetFamily(c.type, c.version);
    fake::Reset();
    fake_glyph_reset();
    // Only the length requested matters here, so no name bytes are scripted and the decoded name
    // is not checked.
    ScriptNameBytes({});
    BSTR name = nullptr;
    ASSERT_EQ(_GetUserName1(kMachine, 5, &name), 1);
    SysFreeString(name);
    EXPECT_EQ(Calls(),
              Lines({"select(3)", "send_command(0x11a, 0, 0x5, 5000)", "receive_reply(5000)",
                     "receive_data(" + std::to_string(c.read_bytes) + ", 5000)"}));

    // Only the transport trace is cleared. The glyph calls are counted from before the read, so
    // the comparison below also shows that reading asks the glyph library for nothing.
    fake::Reset();
    Bstr ab(u"Ab");
    ASSERT_EQ(_SetUserName1(kMachine, 5, ab.get()), 1);
    // A write sends the command, then the record, and only then waits for the reply. The trace
    // shows a zero parameter as plain 0, without the 0x prefix.
    EXPECT_EQ(Calls(),
              Lines({"select(3)",
                     "send_command(0x11b, 0, " +
                         (c.write_parameter ? std::string("0x5") : std::string("0")) + ", 5000)",
                     "send_block(" + std::to_string(c.record_size) + ")", "receive_reply(5000)"}));
    EXPECT_EQ(GlyphCalls(), c.glyph_calls);
    EXPECT_EQ(Error(), 0);
  }
}

// Each writing form's record, as the terminal receives it.
struct RecordCase {
  const char* form;
  int32_t type;
  int32_t version;
  uint32_t enroll_number;
  std::u16string name;
  std::vector<uint8_t> record;
};

TEST_F(UserNameTest, RecordsAreLaidOutByteByByte) {
  const uint8_t C = FAKE_GLYPH_CODE_MARK;
  const uint8_t B = FAKE_GLYPH_BITMAP_MARK;
  const uint32_t V1 = FAKE_GLYPH_FIRST_VALUE;
  const uint32_t V2 = FAKE_GLYPH_SECOND_VALUE;
  const RecordCase cases[] = {
      // The 16-bit field keeps the low bits of 70000: 4464.
      {"Glyph-108", 2, 0, 70000, u"Ana", Bytes(108).Le(0, 4464, 2).Fill(2, 10, C).Fill(12, 96, B)},
      {"Glyph-110", 10, 0x100, 70000, u"Ana",
       Bytes(110).Le(0, 70000, 4).Fill(4, 10, C).Fill(14, 96, B)},
      {"Glyph-418", 3, 0x100, 123456, u"Ana",
       Bytes(418).Le(0, 123456, 4).Le(4, V1, 4).Fill(8, 26, C).Fill(34, 384, B)},
      {"Glyph-422", 3, 0x112, 123456, u"Ana",
       Bytes(422).Le(0, 123456, 4).Le(4, V1, 4).Le(8, V2, 4).Fill(12, 26, C).Fill(38, 384, B)},
      {"Glyph-448", 6, 0, 65535, u"Ana",
       Bytes(448).Le(0, 65535, 4).Le(4, V1, 4).Le(8, V2, 4).Fill(12, 52, C).Fill(64, 384, B)},
      // Text records keep 12 or 24 units of a 30-unit name.
      {"Text-108", 5, 0, 65535, u"ABCDEFGHIJKLMNOPQRSTUVWXYZ1234",
       Bytes(108).Le(0, 65535, 2).Units(12, u"ABCDEFGHIJKL")},
      {"Text-48", 8, 0, 99999999, u"ABCDEFGHIJKLMNOPQRSTUVWXYZ1234",
       Bytes(48).Units(0, u"ABCDEFGHIJKLMNOPQRSTUVWX")},
      {"Text-52", 9, 0, 4464, u"ABCDEFGHIJKLMNOPQRSTUVWXYZ1234",
       Bytes(52).Le(0, 4464, 4).Units(4, u"ABCDEFGHIJKLMNOPQRSTUVWX")},
      {"Text-52 short", 9, 0, 7, u"\x00C9lo\x00EFse",
       Bytes(52).Le(0, 7, 4).Units(4, u"\x00C9lo\x00EFse")},
      // A cut through a surrogate pair leaves the half out.
      {"Text-108 pair", 5, 0, 1, u"ABCDEFGHIJK\xD83D\xDE00",
       Bytes(108).Le(0, 1, 2).Units(12, u"ABCDEFGHIJK")},
      // A name ends at its first NUL, as in every other form.
      {"Text-48 NUL", 8, 0, 2, std::u16string(u"Ab\0cd", 5), Bytes(48).Units(0, u"Ab")},
      {"Text-48 NUL first", 8, 0, 2, std::u16string(u"\0cd", 3), Bytes(48)},
      // Names of spaces only are sent with the name part zero.
      {"Text-48 spaces", 8, 0, 9, u"     ", Bytes(48)},
      {"Glyph-422 spaces", 4, 0x200, 9, u"   ", Bytes(422).Le(0, 9, 4)},
      {"Glyph-108 empty", 0, 0, 9, u"", Bytes(108).Le(0, 9, 2)},
  };
  for (const RecordCase& c : cases) {
    SCOPED_TRACE(c.form);
    SetFamily(c.type, c.version);
    fake::Reset();
    Bstr name(c.name);
    ASSERT_EQ(_SetUserName1(kMachine, static_cast<int32_t>(c.enroll_number), name.get()), 1);
    EXPECT_EQ(SentBlock(), c.record);
  }
}

TEST_F(UserNameTest, BlankNamesAreNotRendered) {
  SetFamily(6);
  Bstr spaces(u"  ");
  ASSERT_EQ(_SetUserName1(kMachine, 1, spaces.get()), 1);
  // A null BSTR behind a valid pointer counts as an empty name. A null pointer in its place is
  // refused with error 4.
  BSTR null_name = nullptr;
  ASSERT_EQ(_SetUserName1(kMachine, 1, &null_name), 1);
  // For a name with letters, family 6 would have made calls 1, 2 and 6.
  EXPECT_EQ(GlyphCalls(), "");
  // The enroll number is the only part filled in; the out values and both regions stay zero.
  EXPECT_EQ(SentBlock(), std::vector<uint8_t>(Bytes(448).Le(0, 1, 4)));
}

TEST_F(UserNameTest, FailedPreparationSendsNothing) {
  SetFamily(6);
  // The text needs preparation, and the preparation fails.
  fake_glyph_answers(1, 0);
  Bstr name(u"\x05E9\x05DC\x05D5\x05DD");
  EXPECT_EQ(_SetUserName1(kMachine, 4, name.get()), 0);
  EXPECT_EQ(Error(), 5);
  // The machine is already selected when rendering fails, but no command has been sent, so the
  // machine is not left waiting for a record.
  EXPECT_EQ(Calls(), Lines({"select(3)"}));
  // Four letters outside ASCII show as four question marks. Ordinal 6, which would render them, is
  // not reached.
  EXPECT_EQ(GlyphCalls(), "1:0:????\n2:0:????\n");

  // A text that needs no preparation is rendered without asking for it.
  fake::Reset();
  fake_glyph_reset();
  // Preparation would still fail if it were asked for, so the success below depends on ordinal 2
  // being skipped.
  fake_glyph_answers(0, 0);
  EXPECT_EQ(_SetUserName1(kMachine, 4, name.get()), 1);
  EXPECT_EQ(GlyphCalls(), "1:0:????\n6:24:????\n");
}

// Tries the limits from both sides. Families 0 and 6 refuse 65536, while families 2 and 11 accept
// numbers up to 99999999. Zero and negative numbers are refused as well. Reading and writing must
// agree on each number.
TEST_F(UserNameTest, EnrollNumbersOutsideTheFamilysRangeAreRefused) {
  const struct {
    int32_t type;
    int32_t enroll_number;
    int32_t result;
  } cases[] = {
      {0, 0, 0},        {0, 65535, 1},     {0, 65536, 0},     {5, -1, 0},
      {2, 99999999, 1}, {2, 100000000, 0}, {11, 99999999, 1}, {6, 65536, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.type) + "/" + std::to_string(c.enroll_number));
    SetFamily(c.type);
    fake::Reset();
    ScriptNameBytes({});
    BSTR name = nullptr;
    EXPECT_EQ(_GetUserName1(kMachine, c.enroll_number, &name), c.result);
    // The name is still null after a refused read, which SysFreeString accepts.
    SysFreeString(name);
    Bstr ab(u"Ab");
    EXPECT_EQ(_SetUserName1(kMachine, c.enroll_number, ab.get()), c.result);
    if (c.result == 0) {
      EXPECT_EQ(Error(), 4);
      // Not even the selection is recorded, so the range check comes before the first transport
      // call.
      EXPECT_EQ(Calls(), "");
    }
  }
}

TEST_F(UserNameTest, VariantFormsTakeOnlyBstrs) {
  SetFamily(8);
  context_->LastError = 77;
  for (const VARTYPE type : {VARTYPE(VT_EMPTY), VARTYPE(VT_I4), VARTYPE(VT_BSTR | VT_BYREF)}) {
    NameVariant other(type);
    EXPECT_EQ(_SetUserName(0, kMachine, 5, 0, other.get()), 0);
  }
  EXPECT_EQ(context_->LastError, 77) << "no last error written";
  EXPECT_EQ(Calls(), "");

  EXPECT_EQ(_SetUserName(0, kMachine, 5, 0, nullptr), 0);
  EXPECT_EQ(Error(), 4);

  NameVariant name(u"Zo\x00EB");
  EXPECT_EQ(_SetUserName(0, kMachine, 5, 0, name.get()), 1);
  EXPECT_EQ(SentBlock(), std::vector<uint8_t>(Bytes(48).Units(0, u"Zo\x00EB")));

  ScriptNameBytes(Bytes(48).Units(0, u"Zo\x00EB"));
  VARIANT read;
  VariantInit(&read);
  EXPECT_EQ(_GetUserName(0, kMachine, 5, 0, &read), 1);
  EXPECT_EQ(read.vt, VT_BSTR);
  EXPECT_EQ(Units(read.bstrVal), u"Zo\x00EB");
  VariantClear(&read);
}

TEST_F(UserNameTest, NullPointersFailBeforeAnythingIsSent) {
  EXPECT_EQ(_GetUserName1(kMachine, 1, nullptr), 0);
  EXPECT_EQ(Error(), 4);
  EXPECT_EQ(_GetUserName(0, kMachine, 1, 0, nullptr), 0);
  EXPECT_EQ(Error(), 4);
  EXPECT_EQ(_SetUserName1(kMachine, 1, nullptr), 0);
  EXPECT_EQ(Error(), 4);
  // One check at the end covers all the calls above, as nothing cleared the trace between them.
  EXPECT_EQ(Calls(), "");
}

TEST_F(UserNameTest, UnknownMachineWritesNothing) {
  Bstr name(u"x");
  BSTR out = nullptr;
  NameVariant variant(u"x");
  EXPECT_EQ(_GetUserName1(99, 1, &out), 0);
  EXPECT_EQ(_SetUserName1(99, 1, name.get()), 0);
  EXPECT_EQ(_SetUserName(0, 99, 1, 0, variant.get()), 0);
  // The caller's pointer is left as it was.
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(Calls(), "");
}

// Where each step of a read and a write can fail, and what it leaves.
TEST_F(UserNameTest, FailuresStopTheExchange) {
  // A text form, so the glyph library plays no part in the failures below.
  SetFamily(8);
  BSTR out = nullptr;
  // A scripted failure is used up by one call; otherwise the next read would stop here again with
  // error 2 instead of reaching its reply. Errors tell the step: 2 for sending, 3 for receiving, 5
  // for a machine that answers no.
  fake::Fail(kFakeSendCommand);
  EXPECT_EQ(_GetUserName1(kMachine, 1, &out), 0);
  EXPECT_EQ(Error(), 2);
  fake::Fail(kFakeReceiveReply);
  EXPECT_EQ(_GetUserName1(kMachine, 1, &out), 0);
  EXPECT_EQ(Error(), 3);
  fake::Reply(0, 0);
  EXPECT_EQ(_GetUserName1(kMachine, 1, &out), 0);
  EXPECT_EQ(Error(), 5);
  // The reply must be accepted first, or the read would end with 5 before asking for data.
  fake::Reply(1, 0);
  fake::Fail(kFakeReceiveData);
  EXPECT_EQ(_GetUserName1(kMachine, 1, &out), 0);
  EXPECT_EQ(Error(), 3);
  // None of the four failed reads stored a string.
  EXPECT_EQ(out, nullptr);

  Bstr name(u"x");
  fake::Fail(kFakeSendCommand);
  EXPECT_EQ(_SetUserName1(kMachine, 1, name.get()), 0);
  EXPECT_EQ(Error(), 2);
  // The record counts as sending, so it gives the same error as a failed command.
  fake::Fail(kFakeSendBlock);
  EXPECT_EQ(_SetUserName1(kMachine, 1, name.get()), 0);
  EXPECT_EQ(Error(), 2);
  fake::Fail(kFakeReceiveReply);
  EXPECT_EQ(_SetUserName1(kMachine, 1, name.get()), 0);
  EXPECT_EQ(Error(), 3);
  fake::Reply(0, 0);
  EXPECT_EQ(_SetUserName1(kMachine, 1, name.get()), 0);
  EXPECT_EQ(Error(), 5);
}

}  // namespace
}  // namespace tolva::testing_names
