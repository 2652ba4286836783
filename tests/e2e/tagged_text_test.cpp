// The general operation against the simulator: requests built with the Add
// helpers, responses read with the Parse helpers, the name translation of
// the two name-translating models, and the simulator's fault switches.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "fixture.h"

namespace e2e {
namespace {

constexpr int32_t kMachine = 1;

// A host's BSTR variable for a request and the strings the exports put in
// it; the replaced strings stay the host's and are freed here too.
class TaggedText {
 public:
  TaggedText() = default;
  ~TaggedText() {
    get();
    for (BSTR owned : owned_) SysFreeString(owned);
  }
  TaggedText(const TaggedText&) = delete;
  TaggedText& operator=(const TaggedText&) = delete;
  BSTR* get() {
    if (value_ != nullptr && std::find(owned_.begin(), owned_.end(), value_) == owned_.end()) {
      owned_.push_back(value_);
    }
    return &value_;
  }
  std::string Ascii() const { return e2e::Text(value_); }

  void Add(const char* tag, int32_t value) {
    ASSERT_EQ(_XML_AddInt(get(), *Bstr(tag).get(), value), 1);
  }
  void Add(const char* tag, const std::string& value) {
    Bstr text(value);
    ASSERT_EQ(_XML_AddString(get(), *Bstr(tag).get(), *text.get()), 1);
  }

 private:
  BSTR value_ = nullptr;
  std::vector<BSTR> owned_;
};

std::string Response(TaggedText& text) {
  BSTR value = nullptr;
  Bstr tag("RESPONSE");
  if (_XML_ParseString(text.get(), *tag.get(), &value) != 1) return "(none)";
  std::string result = e2e::Text(value);
  SysFreeString(value);
  return result;
}

class TaggedTextE2e : public ::testing::Test {
 protected:
  void TearDown() override { _DisconnectAll(); }

  void Connect(int family, uint32_t version, json state = json::object()) {
    terminal_ = StartTerminal(Family(family, version), state);
    ASSERT_NE(ConnectTcp(kMachine, *terminal_), 0);
  }

  // A request of kind for the machine, with its enroll number.
  static void Request(TaggedText& text, const std::string& kind, int32_t enroll) {
    text.Add("REQUEST", kind);
    text.Add("MachineID", kMachine);
    text.Add("EnrollNumber", enroll);
  }

  std::unique_ptr<Terminal> terminal_;
};

TEST_F(TaggedTextE2e, SetsAndGetsAUserNameOnAnOrdinaryTerminal) {
  Connect(0, 0);
  TaggedText set;
  Request(set, "SetUserName", 12);
  Bstr name("Ada Byron");
  ASSERT_EQ(_XML_AddBinaryUnicode(set.get(), *Bstr("UserName").get(), name.get()), 1);
  ASSERT_EQ(_GeneralOperationXML(kMachine, set.get()), 1);
  EXPECT_EQ(Response(set), "OK");
  EXPECT_EQ(LastError(kMachine), 0);
  EXPECT_EQ(terminal_->State()["tagged_text"]["user_names"]["12"]["text"], "Ada Byron");

  TaggedText get;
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
    state["tagged_text"]["user_names"]["5"]["text"] = "Zoe";
    Connect(family, version, state);
    TaggedText get;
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
  TaggedText text;
  text.Add("REQUEST", "Levitate");
  text.Add("MachineID", kMachine);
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
    TaggedText text;
    Request(text, "GetUserName", 1);
    const std::string request = text.Ascii();
    EXPECT_EQ(_GeneralOperationXML(kMachine, text.get()), 0) << c.fault;
    EXPECT_EQ(LastError(kMachine), c.error) << c.fault;
    EXPECT_EQ(text.Ascii(), request) << c.fault;

    // Without the fault the next request on the same link is answered.
    state["tagged_text"]["faults"] = json::object();
    terminal_->SetState(state);
    TaggedText next;
    next.Add("REQUEST", "Levitate");
    next.Add("MachineID", kMachine);
    EXPECT_EQ(_GeneralOperationXML(kMachine, next.get()), 1) << c.fault;
    EXPECT_EQ(Response(next), "ERROR") << c.fault;
  }
}

}  // namespace
}  // namespace e2e
