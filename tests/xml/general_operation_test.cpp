// _GeneralOperationXML against the recording fake transport: the exact
// exchange, its failures, and the name translation of the two models.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fake_transport/machine_fixture.h"
#include "platform/bstr.h"
#include "xml/xml_fixture.h"

namespace tolva::testing_xml {
namespace {

constexpr int32_t kMachine = 7;

class GeneralOperationTest : public ConnectedMachineTest {
 protected:
  GeneralOperationTest() : ConnectedMachineTest(kMachine) {}
  // Scripts a terminal that takes the request and answers with response.
  static void ScriptAnswer(const std::string& response) {
    fake::Reply(1, 0);
    fake::Reply(1, 0);
    fake::Reply(1, static_cast<uint32_t>(response.size()));
    fake::Data(kFakeReceiveBlock, std::vector<uint8_t>(response.begin(), response.end()));
  }
  static std::string Calls() { return fake::Join(fake::Trace()); }
  static std::string SentBlock() {
    const std::vector<std::string> trace = fake::Trace();
    for (uint32_t i = 0; i < trace.size(); ++i) {
      if (trace[i].starts_with("send_block")) {
        const std::vector<uint8_t> bytes = fake::SentData(i);
        return std::string(bytes.begin(), bytes.end());
      }
    }
    return "(none)";
  }
  int32_t Error() { return LastError(kMachine); }
};

TEST_F(GeneralOperationTest, SendsTheRequestAndHandsBackTheResponse) {
  const std::string request = "<REQUEST>GetTime</REQUEST>\r\n<MachineID>7</MachineID>\r\n";
  // 54 bytes, an even count, so no padding is added and request.size() can stand for the length in
  // the command and for the size of the block.
  ASSERT_EQ(request.size() % 2, 0u);
  BstrVariable xml(request);
  const BSTR before = xml.value();
  ScriptAnswer("<RESPONSE>OK</RESPONSE>\r\n<Time>12</Time>\r\n");
  EXPECT_EQ(_GeneralOperationXML(kMachine, xml.get()), 1);
  EXPECT_EQ(xml.Ascii(), "<RESPONSE>OK</RESPONSE>\r\n<Time>12</Time>\r\n");
  EXPECT_EQ(platform::BstrView(before).size(), request.size());  // the request stays the caller's
  EXPECT_EQ(Error(), 0);
  char command[64];
  std::snprintf(command, sizeof command, "send_command(0x200, 0, %#zx, 5000)", request.size());
  // The third reply announces 42, the byte count of the response text, and that number is what
  // receive_block asks for.
  EXPECT_EQ(Calls(), "select(7)\n" + std::string(command) + "\nreceive_reply(5000)\nsend_block(" +
                         std::to_string(request.size()) +
                         ")\nreceive_reply(5000)\nreceive_reply(5000)\nreceive_block(42, 5000)\n");
  EXPECT_EQ(SentBlock(), request);
}

TEST_F(GeneralOperationTest, PadsAnOddRequestWithOneZeroByte) {
  const std::string request = "<MachineID>7</MachineID>";  // 24 bytes ...
  BstrVariable xml(request + "x");                         // ... 25
  ScriptAnswer("<R>1</R>");
  EXPECT_EQ(_GeneralOperationXML(kMachine, xml.get()), 1);
  // 25 bytes rounded up to 26 is 0x1a: the command announces the padded length, so it agrees with
  // the block that follows.
  EXPECT_EQ(fake::Trace()[1], "send_command(0x200, 0, 0x1a, 5000)");
  EXPECT_EQ(SentBlock(), request + "x" + std::string(1, '\0'));
}

TEST_F(GeneralOperationTest, TheTransportGoesToTheMachineIdOfTheRequest) {
  // The argument names machine 7 while the text names 12. The text is 27 bytes, padded to 28,
  // which is the 0x1c in the trace.
  BstrVariable xml("<MachineID>12</MachineID>\r\n");
  fake::Reply(0, 0);  // refused
  EXPECT_EQ(_GeneralOperationXML(kMachine, xml.get()), 0);
  EXPECT_EQ(fake::Trace()[0], "select(12)");
  EXPECT_EQ(Error(), 5);  // last error is the argument's machine's
  EXPECT_EQ(Calls(), "select(12)\nsend_command(0x200, 0, 0x1c, 5000)\nreceive_reply(5000)\n");
}

TEST_F(GeneralOperationTest, FailuresLeaveTheRequestInTheVariable) {
  // The error groups the failures: 2 when a send fails, 3 when a reply or block does not arrive or
  // the announced length is unacceptable, 5 when a reply arrives with result 0. The call count
  // covers the select and the call that failed, so a command that cannot be sent gives 2.
  struct Case {
    const char* why;
    std::function<void()> script;
    int32_t error;
    size_t calls;
  };
  const Case cases[] = {
      {"command not sent", [] { fake::Fail(kFakeSendCommand); }, 2, 2},
      {"first reply missing", [] { fake::Fail(kFakeReceiveReply); }, 3, 3},
      {"request block not sent",
       [] {
         fake::Reply(1, 0);
         fake::Fail(kFakeSendBlock);
       },
       2, 4},
      {"second reply refused",
       [] {
         fake::Reply(1, 0);
         fake::Reply(0, 0);
       },
       5, 5},
      {"third reply missing",
       [] {
         fake::Reply(1, 0);
         fake::Reply(1, 0);
         // The two scripted replies are used up first, so the failure strikes the third receive.
         fake::Fail(kFakeReceiveReply);
       },
       3, 6},
      {"third reply refused",
       [] {
         fake::Reply(1, 0);
         fake::Reply(1, 0);
         // Result 0 refuses even though the value holds a plausible length of 10.
         fake::Reply(0, 10);
       },
       5, 6},
      {"response block missing",
       [] {
         fake::Reply(1, 0);
         fake::Reply(1, 0);
         fake::Reply(1, 10);
         fake::Fail(kFakeReceiveBlock);
       },
       3, 7},
      {"negative response length",
       [] {
         fake::Reply(1, 0);
         fake::Reply(1, 0);
         // Read as a signed 32-bit number this is the lowest negative value; the six calls show
         // that no block is requested for it.
         fake::Reply(1, 0x80000000u);
       },
       3, 6},
      {"absurd response length",
       [] {
         fake::Reply(1, 0);
         fake::Reply(1, 0);
         fake::Reply(1, (16u << 20) + 1);
       },
       3, 6},
  };
  for (const Case& c : cases) {
    fake::Reset();
    c.script();
    BstrVariable xml("<MachineID>7</MachineID>");
    const BSTR before = xml.value();
    EXPECT_EQ(_GeneralOperationXML(kMachine, xml.get()), 0) << c.why;
    // The pointer is compared, not the text: a failed call must not even swap in an equal copy.
    EXPECT_EQ(xml.value(), before) << c.why;
    EXPECT_EQ(Error(), c.error) << c.why;
    EXPECT_EQ(fake::Trace().size(), c.calls) << c.why << "\n" << Calls();
  }
}

TEST_F(GeneralOperationTest, AResponseBeyondTheWorkingBufferArrivesWhole) {
  const std::string big = "<Data>" + std::string(600000, 'z') + "</Data>";
  BstrVariable xml("<MachineID>7</MachineID>");
  ScriptAnswer(big);
  EXPECT_EQ(_GeneralOperationXML(kMachine, xml.get()), 1);
  EXPECT_EQ(xml.Text().size(), big.size());
}

TEST_F(GeneralOperationTest, WithoutMachineIdNothingIsSent) {
  BstrVariable xml("<REQUEST>GetTime</REQUEST>");
  EXPECT_EQ(_GeneralOperationXML(kMachine, xml.get()), 0);
  EXPECT_EQ(Error(), 5);
  EXPECT_TRUE(fake::Trace().empty());
}

TEST_F(GeneralOperationTest, UnknownMachinesAndNullTextsAreRefused) {
  BstrVariable xml("<MachineID>7</MachineID>");
  EXPECT_EQ(_GeneralOperationXML(99, xml.get()), 0);
  EXPECT_EQ(_GeneralOperationXML(kMachine, nullptr), 0);
  EXPECT_EQ(Error(), 4);
  EXPECT_TRUE(fake::Trace().empty());
}

TEST_F(GeneralOperationTest, OtherTerminalsPassNameRequestsThrough) {
  const std::string request =
      "<REQUEST>SetUserName</REQUEST><MachineID>7</MachineID><UserName>4100</UserName>\n";
  for (const auto& [type, version] : {std::pair{3, 0x311}, {2, 0x13}, {0, 0}, {4, 0x312}}) {
    fake::Reset();
    Family(type, version);
    BstrVariable xml(request);
    ScriptAnswer("<R>ok</R>");
    EXPECT_EQ(_GeneralOperationXML(kMachine, xml.get()), 1);
    EXPECT_EQ(SentBlock(), request) << type << " " << version;
  }
  // ... and a request without REQUEST is no failure there.
  fake::Reset();
  BstrVariable plain("<MachineID>7</MachineID>");
  ScriptAnswer("<R>ok</R>");
  EXPECT_EQ(Call([&] { return _GeneralOperationXML(kMachine, plain.get()); }).status, 0u);
}

TEST_F(GeneralOperationTest, GetUserNameGainsTheDecodedUserName) {
  struct Case {
    int32_t type, version;
    const char* stored;  // hexadecimal UserNameA
    std::string expected_units;
  };
  // "Ab" then zeros: N characters of four digits each, trailing zeros too.
  const Case cases[] = {
      {3, 0x312, "4162", "41006200" + std::string(24 * 4, '0')},
      {2, 0x12, "4162", "41006200" + std::string(8 * 4, '0')},
      // N non-zero bytes keep all N characters (digits beyond N are ignored).
      {2, 0x12, "3031323334353637383939", "3000310032003300340035003600370038003900"},
  };
  for (const Case& c : cases) {
    fake::Reset();
    Family(c.type, c.version);
    BstrVariable xml(
        "<REQUEST>GetUserName</REQUEST><MachineID>7</MachineID><EnrollNumber>5</EnrollNumber>");
    const std::string response =
        "<RESPONSE>OK</RESPONSE>\r\n<UserNameA>" + std::string(c.stored) + "</UserNameA>\r\n";
    ScriptAnswer(response);
    ASSERT_EQ(_GeneralOperationXML(kMachine, xml.get()), 1);
    EXPECT_EQ(xml.Ascii(), response + "<UserName>" + c.expected_units + "</UserName>\r\n");
    EXPECT_EQ(Error(), 0);
  }
  // 26 bytes on family 3: 104 hexadecimal digits.
  Family(3, 0x312);
  fake::Reset();
  BstrVariable xml("<REQUEST>GetUserName</REQUEST><MachineID>7</MachineID>");
  ScriptAnswer("<UserNameA>41</UserNameA>");
  ASSERT_EQ(_GeneralOperationXML(kMachine, xml.get()), 1);
  BstrVariable name;
  EXPECT_EQ(_XML_ParseBinaryUnicode(xml.get(), BstrVariable("UserName").value(), name.get(), 52),
            1);
  EXPECT_EQ(name.Text(), u"A");
  const std::string text = xml.Ascii();
  EXPECT_EQ(text.find("</UserName>") - text.find("<UserName>") - 10, 104u);
}

TEST_F(GeneralOperationTest, GetUserNameWithoutValidUserNameAFails) {
  Family(3, 0x312);
  for (const char* response :
       {"<R>1</R>", "<UserNameA>414</UserNameA>", "<UserNameA>4X</UserNameA>"}) {
    fake::Reset();
    BstrVariable xml("<REQUEST>GetUserName</REQUEST><MachineID>7</MachineID>");
    const BSTR before = xml.value();
    ScriptAnswer(response);
    const Outcome outcome = Call([&] { return _GeneralOperationXML(kMachine, xml.get()); });
    EXPECT_EQ(outcome.result, 0) << response;
    EXPECT_EQ(outcome.status, 0u) << response;  // a failure of the exchange, not of the request
    EXPECT_EQ(Error(), 5) << response;
    EXPECT_EQ(xml.value(), before);
  }
}

TEST_F(GeneralOperationTest, NameModelsReportARequestWithoutItsFields) {
  for (const auto& [type, version] : {std::pair{3, 0x312}, {2, 0x12}}) {
    Family(type, version);
    for (const char* request :
         {"<MachineID>7</MachineID>", "<REQUEST>SetUserName</REQUEST><MachineID>7</MachineID>",
          "<REQUEST>SetUserName</REQUEST><UserName>410</UserName>"}) {
      fake::Reset();
      BstrVariable xml(request);
      context_->LastError = 6;  // what the call before left
      const Outcome outcome = Call([&] { return _GeneralOperationXML(kMachine, xml.get()); });
      EXPECT_EQ(outcome.status, TOLVA_XML_FIELD_FAILURE) << request;
      EXPECT_EQ(Error(), 6) << request << ": the last error is left as it was";
      EXPECT_TRUE(fake::Trace().empty()) << request;
    }
  }
}

TEST_F(GeneralOperationTest, SetUserNameWithoutAGlyphLibrarySendsNothing) {
  Family(2, 0x12);
  BstrVariable xml(
      "<REQUEST>SetUserName</REQUEST><MachineID>7</MachineID><UserName>4100</UserName>");
  const BSTR before = xml.value();
  const Outcome outcome = Call([&] { return _GeneralOperationXML(kMachine, xml.get()); });
  EXPECT_EQ(outcome.result, 0);
  EXPECT_EQ(outcome.status, 0u);
  EXPECT_EQ(Error(), 5);
  EXPECT_EQ(xml.value(), before);
  EXPECT_TRUE(fake::Trace().empty());
}

}  // namespace
}  // namespace tolva::testing_xml
