// The terminal side of command 0x200 for user names: requests written by
// hand, NameInfo records built byte by byte from their layouts, and what the
// terminal keeps in its user store and answers to the name commands.
#include <gtest/gtest.h>
#include <tolvasim/session.h>

#include <string>
#include <vector>

#include "tests/serve.h"

namespace tolvasim {
namespace {

using testing::Put;
using testing::Sent;
using testing::StateOf;

std::string Digits(const std::vector<uint8_t>& bytes) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string digits;
  for (const uint8_t byte : bytes) {
    digits += kHex[byte >> 4];
    digits += kHex[byte & 15];
  }
  return digits;
}

// The terminal's session for the commands; each request goes as 0x200 with
// its block, and the answers to the other commands are kept as they came.
struct Exchange {
  std::vector<std::string> responses;  // one for each request, in order
  std::vector<Sent> others;            // what the commands between them got
};

Exchange Serve(TerminalState& state, const std::vector<std::string>& requests,
               std::deque<tvlink::Command> after = {},
               std::deque<std::vector<uint8_t>> after_data = {}) {
  std::deque<tvlink::Command> commands;
  std::deque<std::vector<uint8_t>> incoming;
  for (const std::string& request : requests) {
    std::vector<uint8_t> block(request.begin(), request.end());
    if (block.size() % 2 != 0) block.push_back(0);
    commands.push_back({0x200, 0, static_cast<uint32_t>(block.size())});
    incoming.push_back(block);
  }
  commands.insert(commands.end(), after.begin(), after.end());
  incoming.insert(incoming.end(), after_data.begin(), after_data.end());
  const std::vector<Sent> sent = testing::Serve(state, commands, incoming);
  // Each request is answered with three replies and the response block.
  Exchange exchange;
  size_t at = 0;
  for (size_t i = 0; i < requests.size(); ++i, at += 4) {
    if (at + 3 >= sent.size()) return exchange;
    const Sent& block = sent[at + 3];
    exchange.responses.emplace_back(block.bytes.begin(), block.bytes.end());
  }
  exchange.others.assign(sent.begin() + static_cast<long>(at), sent.end());
  return exchange;
}

std::string SetRequest(uint32_t enroll, const std::string& name_digits,
                       const std::string& name_info = {}) {
  std::string text =
      "<REQUEST>SetUserName</REQUEST>\r\n<MachineID>1</MachineID>\r\n"
      "<EnrollNumber>" +
      std::to_string(enroll) + "</EnrollNumber>\r\n<UserName>" + name_digits + "</UserName>\r\n";
  if (!name_info.empty()) text += "<NameInfo>" + name_info + "</NameInfo>\r\n";
  return text;
}

std::string GetRequest(uint32_t enroll) {
  return "<REQUEST>GetUserName</REQUEST>\r\n<MachineID>1</MachineID>\r\n<EnrollNumber>" +
         std::to_string(enroll) + "</EnrollNumber>\r\n";
}

const char kZoe[] = "5A006F00EB00";  // "Zoë" in UTF-16

// The 422-byte record of family 3 version 0x312: 0-3 zero, the two values
// at 4 and 8, the code region "Zo\xEB" (CP1252) at 12, the bitmap from 38.
std::vector<uint8_t> MetricsRecord() {
  std::vector<uint8_t> record = Put(std::vector<uint8_t>(422, 0), 4, {19, 0, 0, 0, 7, 0, 0, 0});
  record = Put(record, 12, {'Z', 'o', 0xEB});
  return Put(record, 38, {0x80, 0x00, 0x01});
}

// The 108-byte record of family 2 version 0x12: 0-1 zero, the code region
// at 2, the bitmap from 12.
std::vector<uint8_t> PlainRecord() {
  std::vector<uint8_t> record = Put(std::vector<uint8_t>(108, 0), 2, {'Z', 'o', 0xEB});
  return Put(record, 12, {0xC0, 0x03});
}

TEST(SimTaggedText, NameInfoIsKeptAsTheUsersGlyphRecord) {
  struct Case {
    int family;
    uint32_t version;
    std::vector<uint8_t> record;
    int32_t renderer;
    uint32_t first_value, second_value;
    size_t code_bytes, bitmap_bytes, read_bytes;
  };
  const Case cases[] = {
      {3, 0x312, MetricsRecord(), 5, 19, 7, 26, 384, 26},
      {2, 0x12, PlainRecord(), 3, 0, 0, 10, 96, 10},
  };
  for (const Case& c : cases) {
    TerminalState state = StateOf(c.family, c.version);
    const Exchange exchange =
        Serve(state, {SetRequest(12, kZoe, Digits(c.record)), GetRequest(12)}, {{0x11A, 0, 12}});
    ASSERT_EQ(exchange.responses.size(), 2u) << c.family;
    EXPECT_EQ(exchange.responses[0],
              "<RESPONSE>OK</RESPONSE>\r\n<EnrollNumber>12</EnrollNumber>\r\n");
    EXPECT_EQ(state.users.users.at(12).name, "Zo\xC3\xAB") << "the user store's name";
    const names::GlyphRecord& glyph = state.names.user_glyphs.at(12);
    EXPECT_EQ(glyph.renderer, c.renderer);
    EXPECT_EQ(glyph.first_value, c.first_value);
    EXPECT_EQ(glyph.second_value, c.second_value);
    ASSERT_EQ(glyph.code.size(), c.code_bytes);
    EXPECT_EQ(glyph.code[2], 0xEB);
    ASSERT_EQ(glyph.bitmap.size(), c.bitmap_bytes);
    EXPECT_EQ(glyph.bitmap[0], c.record[c.record.size() - c.bitmap_bytes]);

    // GetUserName: the code page's bytes padded, and the record as it came.
    std::vector<uint8_t> ansi(c.read_bytes, 0);
    ansi = Put(ansi, 0, {'Z', 'o', 0xEB});
    EXPECT_EQ(exchange.responses[1],
              "<RESPONSE>OK</RESPONSE>\r\n<EnrollNumber>12</EnrollNumber>\r\n"
              "<UserNameA>" +
                  Digits(ansi) + "</UserNameA>\r\n<NameInfo>" + Digits(c.record) +
                  "</NameInfo>\r\n");
    // 0x11A reads the same name.
    ASSERT_EQ(exchange.others.size(), 2u);
    EXPECT_EQ(exchange.others[1].bytes, ansi) << c.family;
  }
}

TEST(SimTaggedText, ANameWrittenWith0x11BIsReadWithItsNameInfo) {
  // 0x11B's 422-byte record carries the enroll number at 0; the NameInfo
  // handed back has zero there and the same regions.
  TerminalState state = StateOf(3, 0x312);
  const std::vector<uint8_t> written = Put(MetricsRecord(), 0, {0x39, 0x30});  // 12345
  const Exchange exchange = Serve(state, {GetRequest(12345)}, {{0x11B, 0, 0}}, {written});
  ASSERT_EQ(exchange.responses.size(), 1u);
  EXPECT_NE(exchange.responses[0].find("RESPONSE>ERROR"), std::string::npos)
      << "no user before the write";

  const Exchange again = Serve(state, {GetRequest(12345)});
  ASSERT_EQ(again.responses.size(), 1u);
  const std::string& response = again.responses[0];
  EXPECT_NE(response.find("<UserNameA>5A6FEB00"), std::string::npos) << response;
  EXPECT_NE(response.find("<NameInfo>" + Digits(MetricsRecord()) + "</NameInfo>"),
            std::string::npos)
      << response;
}

TEST(SimTaggedText, AnOrdinaryTerminalKeepsTheTextAndDropsAStaleGlyph) {
  // Family 0 takes 108-byte glyph records with 0x11B; a tagged-text name
  // carries no record, so the old bitmap no longer shows the name.
  TerminalState state = StateOf(0);
  state.users.users[3].name = "Old";
  state.names.user_glyphs[3].bitmap.assign(96, 0xFF);
  const Exchange exchange =
      Serve(state, {SetRequest(3, "42006F00"), GetRequest(3)}, {{0x11A, 0, 3}});
  ASSERT_EQ(exchange.responses.size(), 2u);
  EXPECT_EQ(state.users.users.at(3).name, "Bo");
  EXPECT_TRUE(state.names.user_glyphs.empty());
  EXPECT_EQ(exchange.responses[1],
            "<RESPONSE>OK</RESPONSE>\r\n<EnrollNumber>3</EnrollNumber>\r\n"
            "<UserName>42006F00</UserName>\r\n");
  ASSERT_EQ(exchange.others.size(), 2u);
  EXPECT_EQ(exchange.others[1].bytes, Put(std::vector<uint8_t>(10, 0), 0, {'B', 'o'}));
}

TEST(SimTaggedText, RefusedNamesLeaveTheStoreAsItWas) {
  struct Case {
    const char* what;
    int family;
    uint32_t version;
    std::string request;
    const char* error;
  };
  const std::string short_record = Digits(std::vector<uint8_t>(421, 0));
  const Case cases[] = {
      {"no NameInfo", 3, 0x312, SetRequest(4, kZoe), "a NameInfo record of 422 bytes"},
      {"421 bytes", 3, 0x312, SetRequest(4, kZoe, short_record), "of 422 bytes"},
      {"the other model's form", 2, 0x12, SetRequest(4, kZoe, Digits(MetricsRecord())),
       "of 108 bytes"},
      {"odd digits", 0, 0, SetRequest(4, "5A006"), "UserName as UTF-16"},
      {"enroll number 0", 0, 0, SetRequest(0, kZoe), "no room for enroll number 0"},
      {"a full store", 0, 0, SetRequest(5, kZoe), "no room for enroll number 5"},
      {"an unknown user", 0, 0, GetRequest(6), "no user with enroll number 6"},
  };
  for (const Case& c : cases) {
    TerminalState state = StateOf(c.family, c.version);
    state.device.user_capacity = 1;
    state.users.users[1].name = "Ana";
    const Exchange exchange = Serve(state, {c.request});
    ASSERT_EQ(exchange.responses.size(), 1u) << c.what;
    EXPECT_EQ(exchange.responses[0].rfind("<RESPONSE>ERROR</RESPONSE>", 0), 0u) << c.what;
    EXPECT_NE(exchange.responses[0].find(c.error), std::string::npos)
        << c.what << ": " << exchange.responses[0];
    EXPECT_EQ(state.users.users.size(), 1u) << c.what;
    EXPECT_EQ(state.users.users.at(1).name, "Ana") << c.what;
    EXPECT_TRUE(state.names.user_glyphs.empty()) << c.what;
  }
}

TEST(SimTaggedText, AStateWithItsOwnUserNamesIsRefused) {
  nlohmann::json file = {{"identity", {{"family", 0}}},
                         {"tagged_text", {{"user_names", {{"3", {{"text", "Zoe"}}}}}}}};
  try {
    file.get<TerminalState>();
    FAIL() << "loaded";
  } catch (const std::runtime_error& error) {
    EXPECT_NE(std::string(error.what()).find("\"users\""), std::string::npos) << error.what();
  }
}

}  // namespace
}  // namespace tolvasim
