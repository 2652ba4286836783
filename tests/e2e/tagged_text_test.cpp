// The general operation against the simulator: requests built with the Add
// helpers, responses read with the Parse helpers, the name translation of
// the two name-translating models, and the simulator's fault switches.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "e2e/fixture.h"

namespace e2e {
namespace {

using testing_support::BstrVariable;

// One field added to a request, as a host adds it.
void Add(BstrVariable& text, const char* tag, int32_t value) {
  ASSERT_EQ(_XML_AddInt(text.get(), *Bstr(tag).get(), value), 1);
}
void Add(BstrVariable& text, const char* tag, const std::string& value) {
  Bstr content(value);
  ASSERT_EQ(_XML_AddString(text.get(), *Bstr(tag).get(), *content.get()), 1);
}

// The name of the user with the enroll number in a terminal's state.
std::string UserName(const json& state, uint32_t enroll_number) {
  for (const json& user : state.at("users")) {
    if (user.at("enroll_number") == enroll_number) return user.value("name", "");
  }
  return "(no user)";
}

std::string Response(BstrVariable& text) {
  BSTR value = nullptr;
  Bstr tag("RESPONSE");
  if (_XML_ParseString(text.get(), *tag.get(), &value) != 1) return "(none)";
  std::string result = e2e::Text(value);
  SysFreeString(value);
  return result;
}

class TaggedTextE2e : public ::testing::Test {
 protected:
  // Runs before the fixture's members are destroyed, so the link is closed while the simulator
  // still exists.
  void TearDown() override { _DisconnectAll(); }

  void Connect(int family, uint32_t version, json state = json::object()) {
    // Assigning here destroys the terminal of an earlier round, which is why the loops disconnect
    // before they connect again.
    terminal_ = StartTerminal(Family(family, version), state);
    ASSERT_NE(ConnectTcp(kMachine, *terminal_), 0);
  }

  // A request of kind for the machine, with its enroll number.
  static void Request(BstrVariable& text, const std::string& kind, int32_t enroll) {
    Add(text, "REQUEST", kind);
    Add(text, "MachineID", kMachine);
    Add(text, "EnrollNumber", enroll);
  }

  std::unique_ptr<Terminal> terminal_;
};

TEST_F(TaggedTextE2e, SetsAndGetsAUserNameOnAnOrdinaryTerminal) {
  Connect(0, 0);
  BstrVariable set;
  Request(set, "SetUserName", 12);
  Bstr name("Ada Byron");
  ASSERT_EQ(_XML_AddBinaryUnicode(set.get(), *Bstr("UserName").get(), name.get()), 1);
  ASSERT_EQ(_GeneralOperationXML(kMachine, set.get()), 1);
  EXPECT_EQ(Response(set), "OK");
  EXPECT_EQ(LastError(kMachine), 0);
  // The name is the user store's: the same the name commands read.
  EXPECT_EQ(UserName(terminal_->State(), 12), "Ada Byron");
  BSTR direct = nullptr;
  ASSERT_EQ(_GetUserName1(kMachine, 12, &direct), 1);
  EXPECT_EQ(e2e::Text(direct), "Ada Byron");
  SysFreeString(direct);

  BstrVariable get;
  Request(get, "GetUserName", 12);
  ASSERT_EQ(_GeneralOperationXML(kMachine, get.get()), 1);
  EXPECT_EQ(Response(get), "OK");
  BSTR read = nullptr;
  ASSERT_EQ(_XML_ParseBinaryUnicode(get.get(), *Bstr("UserName").get(), &read, 48), 1);
  EXPECT_EQ(e2e::Text(read), "Ada Byron");
  SysFreeString(read);
}

TEST_F(TaggedTextE2e, NameTranslatingModelsHandTheHostAUserName) {
  for (const auto& [family, version, digits] :
       {std::tuple{3, 0x312u, 104u}, std::tuple{2, 0x12u, 40u}}) {
    json state;
    state["users"] = json::array({{{"enroll_number", 5}, {"name", "Zoe"}}});
    Connect(family, version, state);
    BstrVariable get;
    Request(get, "GetUserName", 5);
    ASSERT_EQ(_GeneralOperationXML(kMachine, get.get()), 1) << family;
    const std::string response = get.Ascii();
    // The terminal's bytes, then the UserName the library added behind them.
    ASSERT_NE(response.find("<UserNameA>5A6F65"), std::string::npos) << response;
    const size_t added = response.find("<UserName>");
    ASSERT_GT(added, response.find("</UserNameA>"));
    EXPECT_EQ(response.find("</UserName>") - added - 10, digits);
    BSTR read = nullptr;
    ASSERT_EQ(_XML_ParseBinaryUnicode(get.get(), *Bstr("UserName").get(), &read, 52), 1);
    EXPECT_EQ(e2e::Text(read), "Zoe");
    SysFreeString(read);
    _DisconnectAll();
  }
}

TEST_F(TaggedTextE2e, AnUnknownRequestGetsAnErrorResponse) {
  Connect(0, 0);
  BstrVariable text;
  Add(text, "REQUEST", "Levitate");
  Add(text, "MachineID", kMachine);
  ASSERT_EQ(_GeneralOperationXML(kMachine, text.get()), 1);
  EXPECT_EQ(Response(text), "ERROR");
  EXPECT_NE(text.Ascii().find("unknown request Levitate"), std::string::npos) << text.Ascii();
}

TEST_F(TaggedTextE2e, FaultsFailTheOperationAndTheLinkCarriesOn) {
  Connect(0, 0);
  struct Case {
    const char* fault;
    json value;
    int32_t error;
  };
  const Case cases[] = {
      {"refuse", true, 5},
      {"short_response", 4, 3},
      {"response_length", 0x7FFFFFFF, 3},
      {"response_length", 0xFFFFFFF0u, 3},
  };
  for (const Case& c : cases) {
    json state = terminal_->State();
    state["tagged_text"]["faults"] = json::object();
    state["tagged_text"]["faults"][c.fault] = c.value;
    terminal_->SetState(state);
    BstrVariable text;
    Request(text, "GetUserName", 1);
    const std::string request = text.Ascii();
    EXPECT_EQ(_GeneralOperationXML(kMachine, text.get()), 0) << c.fault;
    EXPECT_EQ(LastError(kMachine), c.error) << c.fault;
    EXPECT_EQ(text.Ascii(), request) << c.fault;

    // Without the fault the next request on the same link is answered.
    state["tagged_text"]["faults"] = json::object();
    terminal_->SetState(state);
    BstrVariable next;
    Add(next, "REQUEST", "Levitate");
    Add(next, "MachineID", kMachine);
    EXPECT_EQ(_GeneralOperationXML(kMachine, next.get()), 1) << c.fault;
    EXPECT_EQ(Response(next), "ERROR") << c.fault;
  }
}

// Whether hexadecimal digits hold anything but zeros.
bool Inked(const std::string& digits) { return digits.find_first_not_of('0') != std::string::npos; }

// The value of a binary field of a text as its hexadecimal digits.
std::string Digits(BstrVariable& text, const char* tag, size_t bytes) {
  std::vector<uint8_t> value(bytes, 0);
  Bstr name(tag);
  if (_XML_ParseBinaryByte(text.get(), *name.get(), value.data(), static_cast<int32_t>(bytes)) !=
      1) {
    return "(none)";
  }
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string digits;
  for (const uint8_t byte : value) {
    digits += kHex[byte >> 4];
    digits += kHex[byte & 15];
  }
  return digits;
}

// The glyph library draws the name into the record the family takes; the
// request carries it to the terminal.
TEST_F(TaggedTextE2e, ANameGlyphRecordIsDrawnByTheGlyphLibrary) {
  Connect(6, 0);
  BstrVariable set;
  Request(set, "SetUserName", 9);
  Bstr name("Ana Lima");
  ASSERT_EQ(_XML_AddBinaryUnicode(set.get(), *Bstr("UserName").get(), name.get()), 1);
  ASSERT_EQ(_XML_AddBinaryNameGlyph(kMachine, set.get(), name.get()), 1);
  EXPECT_EQ(LastError(kMachine), 0);
  // MetricsAlt-30: the two values, the UTF-16 code region at 8, the bitmap at 68.
  const std::string record = Digits(set, "NameInfo", 668);
  ASSERT_EQ(record.size(), 668u * 2);
  EXPECT_NE(record.substr(0, 8), "00000000") << "the width used";
  EXPECT_EQ(record.substr(16, 32), "41006E00610020004C0069006D006100");
  EXPECT_TRUE(Inked(record.substr(68 * 2)));
  ASSERT_EQ(_GeneralOperationXML(kMachine, set.get()), 1);
  EXPECT_EQ(Response(set), "OK");
}

TEST_F(TaggedTextE2e, NameTranslatingModelsGetTheirRecordsDrawn) {
  for (const auto& [family, version, bytes] :
       {std::tuple{3, 0x312u, size_t{422}}, std::tuple{2, 0x12u, size_t{108}}}) {
    Connect(family, version);
    BstrVariable set;
    Request(set, "SetUserName", 4);
    Bstr name("Zoe");
    ASSERT_EQ(_XML_AddBinaryUnicode(set.get(), *Bstr("UserName").get(), name.get()), 1);
    ASSERT_EQ(_GeneralOperationXML(kMachine, set.get()), 1) << family;
    EXPECT_EQ(Response(set), "OK") << set.Ascii();
    // The record is kept as the name's bitmap, as the name commands keep one:
    // 384 bytes of 24 rows, or 96 of 8.
    const json state = terminal_->State();
    EXPECT_EQ(UserName(state, 4), "Zoe");
    const json glyphs = state["names"]["user_glyphs"];
    ASSERT_EQ(glyphs.size(), 1u) << family;
    const std::string bitmap = glyphs[0]["glyph"]["bitmap"];
    EXPECT_EQ(bitmap.size(), (bytes == 422 ? 384u : 96u) * 2) << family;
    EXPECT_TRUE(Inked(bitmap)) << family;

    // The name exports read the same name, and GetUserName hands the record
    // back as it came: the code region "Zoe", then the same bitmap.
    BSTR direct = nullptr;
    ASSERT_EQ(_GetUserName1(kMachine, 4, &direct), 1) << family;
    EXPECT_EQ(e2e::Text(direct), "Zoe");
    SysFreeString(direct);
    BstrVariable get;
    Request(get, "GetUserName", 4);
    ASSERT_EQ(_GeneralOperationXML(kMachine, get.get()), 1) << family;
    const std::string record = Digits(get, "NameInfo", bytes);
    const size_t code = bytes == 422 ? 12 : 2;
    EXPECT_EQ(record.substr(code * 2, 8), "5A6F6500") << family;
    EXPECT_EQ(record.substr((bytes - bitmap.size() / 2) * 2), bitmap) << family;
    _DisconnectAll();
  }
}

// The other way: a name written with the name exports, as a text or glyph
// record, is what GetUserName answers; the two models hand its glyph record
// back as their NameInfo form (zero where 0x11B carries the enroll number).
TEST_F(TaggedTextE2e, ANameSetWithTheNameExportsIsReadByTheGeneralOperation) {
  struct Case {
    int family;
    uint32_t version;
    size_t name_info;  // 0: none in the response
  };
  for (const Case& c : {Case{3, 0x312, 422}, Case{2, 0x12, 108}, Case{0, 0, 0}, Case{8, 2, 0}}) {
    SCOPED_TRACE(std::to_string(c.family) + "/" + std::to_string(c.version));
    Connect(c.family, c.version);
    Bstr name("Ana Lima");
    ASSERT_EQ(_SetUserName1(kMachine, 31, name.get()), 1);
    BstrVariable get;
    Request(get, "GetUserName", 31);
    ASSERT_EQ(_GeneralOperationXML(kMachine, get.get()), 1);
    EXPECT_EQ(Response(get), "OK") << get.Ascii();
    BSTR read = nullptr;
    ASSERT_EQ(_XML_ParseBinaryUnicode(get.get(), *Bstr("UserName").get(), &read, 52), 1);
    EXPECT_EQ(e2e::Text(read), "Ana Lima");
    SysFreeString(read);
    if (c.name_info == 0) {
      EXPECT_EQ(get.Ascii().find("<NameInfo>"), std::string::npos);
    } else {
      const std::string record = Digits(get, "NameInfo", c.name_info);
      const size_t number = c.name_info == 422 ? 4 : 2;
      EXPECT_EQ(record.substr(0, number * 2), std::string(number * 2, '0'));
      EXPECT_TRUE(Inked(record.substr((c.name_info == 422 ? 38 : 12) * 2)));
    }
    _DisconnectAll();
  }
}

TEST_F(TaggedTextE2e, AMessageInAFontIsRenderedAndShown) {
  Connect(0, 0);
  const std::string picture = "e2e-message.png";  // in the test's folder
  std::filesystem::remove(picture);
  BstrVariable show;
  Add(show, "REQUEST", "DisplayMessage");
  Add(show, "MachineID", kMachine);
  Add(show, "GLYPH_Width", 64);
  Add(show, "GLYPH_Height", 15);
  Bstr message("Hi");
  Bstr font("<Height>9</Height>\r\n<Weight>700</Weight>\r\n<DebugOut>" + picture +
            "</DebugOut>\r\n");
  ASSERT_EQ(_XML_AddBinaryGlyph(show.get(), *message.get(), 64, 15, *font.get()), 1);
  EXPECT_EQ(Digits(show, "GLYPH_Message", 4), "48006900");
  ASSERT_EQ(_GeneralOperationXML(kMachine, show.get()), 1);
  EXPECT_EQ(Response(show), "OK") << show.Ascii();

  const json shown = terminal_->State()["tagged_text"]["message"];
  EXPECT_EQ(shown["text"], "Hi");
  const int real_width = shown["real_width"];
  EXPECT_GT(real_width, 4);
  EXPECT_LT(real_width, 64);
  const std::string raw = shown["raw_data"];
  ASSERT_EQ(raw.size(), 64u * 8 * 2);
  EXPECT_TRUE(Inked(raw.substr(0, static_cast<size_t>(real_width) * 16)));
  EXPECT_FALSE(Inked(raw.substr(static_cast<size_t>(real_width + 2) * 16))) << "nothing past it";

  // The debug picture, written by the glyph library.
  std::ifstream file(picture, std::ios::binary);
  char signature[8] = {};
  file.read(signature, sizeof signature);
  EXPECT_EQ(std::string(signature + 1, 3), "PNG");
  file.close();
  std::filesystem::remove(picture);
}

}  // namespace
}  // namespace e2e
