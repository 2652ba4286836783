// Company and department names: forms by family, the mode and the
// department ranges, each record byte by byte.
#include <tolva.h>

#include <cstdio>
#include <functional>

#include "names/glyph_fixture.h"

namespace tolva::testing_names {
namespace {

using testing_support::Bstr;

// Runs the name calls against a scripted machine and a recording glyph library. A test picks a
// family, clears the recorded calls, scripts a reply where one is needed, makes the call, then
// compares the trace, the block sent and the glyph calls with hand-built bytes. The family set
// last stays in force until the next SetFamily, and some later steps in a test rely on that.
// Department names follow the same path, with a kind and an index that are checked before anything
// reaches the machine.
class CompanyNameTest : public GlyphNameTest {};
class DepartmentNameTest : public GlyphNameTest {};

TEST_F(CompanyNameTest, ReadsTheFamilysForm) {
  const struct {
    int32_t type;
    std::vector<uint8_t> bytes;
    int32_t read_bytes;
    std::u16string name;
  } cases[] = {
      {5, Bytes(32).Units(0, u"ABCDEFGHIJKLMNOP"), 32, u"ABCDEFGHIJKLMNOP"},
      {8, Bytes(32).Units(0, u"Acme "), 32, u"Acme "},
      {3, Bytes(22).Fill(0, 22, 'x'), 22, u"xxxxxxxxxxxxxxxxxxxxxx"},
      {0, Bytes(22).Units(0, u"\x4141\x2020"), 22, u"AA"},  // "AA  " trimmed
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    SetFamily(c.type);
    fake::Reset();
    ScriptNameBytes(c.bytes);
    BSTR name = nullptr;
    ASSERT_EQ(_GetCompanyName1(kMachine, &name), 1);
    EXPECT_EQ(Units(name), c.name);
    SysFreeString(name);
    EXPECT_EQ(Calls(), Lines({"select(3)", "send_command(0x11c, 0, 0, 5000)", "receive_reply(5000)",
                              "receive_data(" + std::to_string(c.read_bytes) + ", 5000)"}));
  }
  ScriptNameBytes(Bytes(22).Units(0, u"\x6341\x656D"));
  VARIANT name;
  VariantInit(&name);
  ASSERT_EQ(_GetCompanyName(kMachine, &name), 1);
  EXPECT_EQ(name.vt, VT_BSTR);
  EXPECT_EQ(Units(name.bstrVal), u"Acme");
  VariantClear(&name);
}

// A host that reuses one VARIANT for several reads: what it held is cleared
// before the name goes in (the sanitizer build's leak check sees a BSTR left
// behind), and a VARIANT that cannot be cleared fails the read with 5.
TEST_F(CompanyNameTest, TheVariantReadersClearWhatTheVariantHeld) {
  SetFamily(8);
  const std::function<int32_t(VARIANT*)> readers[] = {
      [](VARIANT* out) { return _GetCompanyName(kMachine, out); },
      [](VARIANT* out) { return _GetUserName(0, kMachine, 5, 0, out); },
  };
  for (const auto& read : readers) {
    VARIANT name;
    VariantInit(&name);
    for (const char16_t* text : {u"Acme", u"Zeta"}) {
      fake::Reset();
      ScriptNameBytes(Bytes(32).Units(0, text));
      ASSERT_EQ(read(&name), 1);
      EXPECT_EQ(name.vt, VT_BSTR);
      EXPECT_EQ(Units(name.bstrVal), text);
    }
    VariantClear(&name);

    VARIANT locked;
    VariantInit(&locked);
    SAFEARRAY* array = SafeArrayCreateVector(VT_UI1, 0, 4);
    locked.vt = VT_ARRAY | VT_UI1;
    locked.parray = array;
    ASSERT_EQ(SafeArrayLock(array), S_OK);
    fake::Reset();
    ScriptNameBytes(Bytes(32).Units(0, u"Acme"));
    EXPECT_EQ(read(&locked), 0);
    EXPECT_EQ(Error(), 5);
    EXPECT_NE(locked.vt, VT_BSTR) << "no name stored over what could not be cleared";
    ASSERT_EQ(SafeArrayUnlock(array), S_OK);
    // oleaut32 empties the VARIANT even when it cannot destroy the array.
    if (locked.vt == VT_EMPTY) {
      EXPECT_EQ(SafeArrayDestroy(array), S_OK);
    } else {
      EXPECT_EQ(VariantClear(&locked), S_OK);
    }
  }
}

TEST_F(CompanyNameTest, WritesTheFamilysRecord) {
  const uint8_t C = FAKE_GLYPH_CODE_MARK;
  const uint8_t B = FAKE_GLYPH_BITMAP_MARK;
  const std::u16string forty(u"ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789abcd");
  // Text records are 64 bytes, room for 32 units, so the 40-unit name is cut. The glyph record is
  // 2 bytes of mode, 22 of code and 240 of bitmap, 264 in all. With mode 0 it is still sent, but
  // all zero and without a glyph call. A glyph call reads as ordinal, size selector, text.
  const struct {
    const char* form;
    int32_t type;
    int32_t mode;
    std::u16string name;
    std::vector<uint8_t> record;
    const char* glyph_calls;
  } cases[] = {
      {"text, 40 units", 7, 1, forty, Bytes(64).Units(0, forty.substr(0, 32)), ""},
      {"text, mode 0 not sent", 6, 0, u"Acme", Bytes(64).Units(0, u"Acme"), ""},
      {"text, blank", 5, 1, u"  ", Bytes(64), ""},
      {"glyph, mode 1", 3, 1, u"Acme", Bytes(264).Le(0, 1, 2).Fill(2, 22, C).Fill(24, 240, B),
       "3:20:Acme\n"},
      {"glyph, mode 0", 0, 0, u"Acme", Bytes(264), ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.form);
    SetFamily(c.type);
    fake::Reset();
    // The glyph library keeps its own call list, which needs its own reset besides the one for the
    // machine trace.
    fake_glyph_reset();
    Bstr name(c.name);
    ASSERT_EQ(_SetCompanyName1(kMachine, c.mode, name.get()), 1);
    EXPECT_EQ(Calls(), Lines({"select(3)", "send_command(0x11d, 0, 0, 5000)",
                              "send_block(" + std::to_string(c.record.size()) + ")",
                              "receive_reply(5000)"}));
    EXPECT_EQ(SentBlock(), c.record);
    EXPECT_EQ(GlyphCalls(), c.glyph_calls);
  }
}

TEST_F(CompanyNameTest, RefusesBadModesAndMissingNames) {
  Bstr acme(u"Acme");
  Bstr spaces(u"   ");
  // The mode is checked even for type 7, whose text record doesn't carry it, and before the
  // machine is selected, so the trace stays empty.
  for (const int32_t mode : {2, -1}) {
    SetFamily(7);
    EXPECT_EQ(_SetCompanyName1(kMachine, mode, acme.get()), 0);
    EXPECT_EQ(Error(), 4);
  }
  EXPECT_EQ(Calls(), "");
  // A glyph family refuses a blank name in mode 1, though the text family above accepts one and
  // sends zeros. This refusal comes after the select.
  SetFamily(2);
  EXPECT_EQ(_SetCompanyName1(kMachine, 1, spaces.get()), 0);
  EXPECT_EQ(Error(), 4);
  EXPECT_EQ(Calls(), Lines({"select(3)"}));
  EXPECT_EQ(_SetCompanyName1(kMachine, 1, nullptr), 0);
  EXPECT_EQ(Error(), 4);

  // The marker 77 shows that a variant of the wrong type returns 0 without touching the last
  // error.
  context_->LastError = 77;
  NameVariant number(VT_I4);
  EXPECT_EQ(_SetCompanyName(kMachine, 1, number.get()), 0);
  EXPECT_EQ(context_->LastError, 77);
  NameVariant name(u"Acme");
  fake::Reset();
  EXPECT_EQ(_SetCompanyName(kMachine, 1, name.get()), 1);
  // Type 2 is still set, so the accepted name goes out as the 264-byte glyph record.
  EXPECT_EQ(SentBlock().size(), 264u);
}

// One kind and index with the parameter both the read and the write should send. Kind 1 counts
// from 1 and is sent less one, so index 7 becomes 6; kind 0 is sent unchanged, so 29 stays 29. The
// upper limits depend on the type and, for type 3, are tried with a version set as well.
struct DepartmentCase {
  int32_t type;
  int32_t version;
  int32_t kind;
  int32_t index;
  int64_t parameter;  // -1: refused with 4
};

TEST_F(DepartmentNameTest, KindsAndIndexesByFamily) {
  const DepartmentCase cases[] = {
      {2, 0, 1, 1, 0},   {2, 0, 1, 7, 6},     {2, 0, 1, 0, -1},      {2, 0, 1, 8, -1},
      {2, 0, 0, 0, 0},   {2, 0, 0, 29, 29},   {2, 0, 0, 30, -1},     {2, 0, 2, 1, -1},
      {2, 0, -1, 1, -1}, {2, 0, 0, -1, -1},   {8, 0, 0, 20, 20},     {8, 0, 0, 21, -1},
      {8, 0, 1, 20, 19}, {3, 0x221, 1, 8, 7}, {3, 0x221, 1, 21, -1}, {4, 0x221, 1, 8, -1},
  };
  for (const DepartmentCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.type) + " kind " + std::to_string(c.kind) + " index " +
                 std::to_string(c.index));
    SetFamily(c.type, c.version);
    fake::Reset();
    // A refusal with value 1 counts as an unnamed department, so the read succeeds without any
    // name bytes being scripted.
    fake::Reply(0, 1);
    BSTR name = nullptr;
    const int32_t result = _GetDepartName(kMachine, c.index, c.kind, &name);
    SysFreeString(name);
    Bstr text(u"Sales");
    // Clears the read's calls, so the trace checked below belongs to the write alone.
    fake::Reset();
    const int32_t write_result = _SetDepartName(kMachine, c.index, c.kind, text.get());
    if (c.parameter < 0) {
      EXPECT_EQ(result, 0);
      EXPECT_EQ(write_result, 0);
      EXPECT_EQ(Error(), 4);
      EXPECT_EQ(Calls(), "");
      continue;
    }
    EXPECT_EQ(result, 1);
    EXPECT_EQ(write_result, 1);
    char command[64];
    // The # flag adds 0x to nonzero values only: 6 prints as 0x6 but 0 as plain 0, which is how
    // the trace shows them.
    std::snprintf(command, sizeof command, "send_command(0x126, %d, %#llx, 5000)", c.kind,
                  static_cast<unsigned long long>(c.parameter));
    // Entry 0 is the select, so the command is entry 1.
    EXPECT_EQ(fake::Trace().at(1), command);
  }
}

TEST_F(DepartmentNameTest, ReadsNamesAndUnnamedDepartments) {
  SetFamily(8);
  ScriptNameBytes(Bytes(24).Units(0, u"Sales"));
  BSTR name = nullptr;
  ASSERT_EQ(_GetDepartName(kMachine, 3, 0, &name), 1);
  EXPECT_EQ(Units(name), u"Sales");
  SysFreeString(name);
  EXPECT_EQ(Calls(), Lines({"select(3)", "send_command(0x125, 0, 0x3, 5000)", "receive_reply(5000)",
                            "receive_data(24, 5000)"}));

  SetFamily(2, 0x112);
  fake::Reset();
  ScriptNameBytes(Ansi("Stock  ", 26));
  ASSERT_EQ(_GetDepartName(kMachine, 1, 1, &name), 1);
  EXPECT_EQ(Units(name), u"Stock");
  SysFreeString(name);
  EXPECT_EQ(Calls(), Lines({"select(3)", "send_command(0x125, 1, 0, 5000)", "receive_reply(5000)",
                            "receive_data(26, 5000)"}));

  // Refused with value 1: the department has no name.
  fake::Reset();
  fake::Reply(0, 1);
  name = nullptr;
  ASSERT_EQ(_GetDepartName(kMachine, 2, 0, &name), 1);
  EXPECT_NE(name, nullptr);
  EXPECT_EQ(Units(name), u"");
  EXPECT_EQ(Error(), 0);
  SysFreeString(name);
  EXPECT_EQ(Calls(),
            Lines({"select(3)", "send_command(0x125, 0, 0x2, 5000)", "receive_reply(5000)"}));

  // Any other refusal fails.
  fake::Reply(0, 2);
  name = nullptr;
  EXPECT_EQ(_GetDepartName(kMachine, 2, 0, &name), 0);
  EXPECT_EQ(Error(), 5);
  EXPECT_EQ(name, nullptr);
  EXPECT_EQ(_GetDepartName(kMachine, 2, 0, nullptr), 0);
  EXPECT_EQ(Error(), 4);
}

TEST_F(DepartmentNameTest, WritesTheFamilysRecord) {
  const uint8_t C = FAKE_GLYPH_CODE_MARK;
  const uint8_t B = FAKE_GLYPH_BITMAP_MARK;
  const uint32_t V1 = FAKE_GLYPH_FIRST_VALUE;
  const uint32_t V2 = FAKE_GLYPH_SECOND_VALUE;
  // Text records hold 12 units, so the long name ends after "Research and". Both glyph records
  // leave their first 4 bytes zero. The 422-byte one then has two values, 26 bytes of code and 384
  // of bitmap (4 + 4 + 4 + 26 + 384); the 418-byte one has a single value. Only the 422-byte form
  // asks about preparation, ordinals 1 and 2, before it renders.
  const struct {
    const char* form;
    int32_t type;
    int32_t version;
    std::u16string name;
    std::vector<uint8_t> record;
    const char* glyph_calls;
  } cases[] = {
      {"text-24", 8, 0, u"Research and Development", Bytes(24).Units(0, u"Research and"), ""},
      {"text-24 blank", 3, 0x221, u" ", Bytes(24), ""},
      {"glyph-422", 2, 0x112, u"Sales",
       Bytes(422).Le(4, V1, 4).Le(8, V2, 4).Fill(12, 26, C).Fill(38, 384, B),
       "1:0:Sales\n2:0:Sales\n5:24:Sales\n"},
      {"glyph-418", 0, 0x111, u"Sales", Bytes(418).Le(4, V1, 4).Fill(8, 26, C).Fill(34, 384, B),
       "4:24:Sales\n"},
      {"glyph-418 blank", 0, 0, u"", Bytes(418), ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.form);
    SetFamily(c.type, c.version);
    fake::Reset();
    fake_glyph_reset();
    Bstr name(c.name);
    ASSERT_EQ(_SetDepartName(kMachine, 5, 0, name.get()), 1);
    EXPECT_EQ(Calls(), Lines({"select(3)", "send_command(0x126, 0, 0x5, 5000)",
                              "send_block(" + std::to_string(c.record.size()) + ")",
                              "receive_reply(5000)"}));
    EXPECT_EQ(SentBlock(), c.record);
    EXPECT_EQ(GlyphCalls(), c.glyph_calls);
  }

  SetFamily(2, 0x112);
  fake::Reset();
  // Preparation is needed but fails, so the write stops with error 5 after the select and no
  // command or block is sent.
  fake_glyph_answers(1, 0);
  Bstr name(u"Sales");
  EXPECT_EQ(_SetDepartName(kMachine, 5, 0, name.get()), 0);
  EXPECT_EQ(Error(), 5);
  EXPECT_EQ(Calls(), Lines({"select(3)"}));
  EXPECT_EQ(_SetDepartName(kMachine, 5, 0, nullptr), 0);
  EXPECT_EQ(Error(), 4);
}

}  // namespace
}  // namespace tolva::testing_names
