#include <gtest/gtest.h>
#include <tolvasim/state.h>

#include <filesystem>
#include <fstream>

namespace tolvasim {
namespace {

using nlohmann::json;

TEST(State, ReadsAHandWrittenFile) {
  const json file = json::parse(R"({
    "format": 1,
    "identity": {"code": "0x03122960"},
    "link": {"key": 12345, "device_id": "0x1A2B"}
  })");
  const TerminalState state = file.get<TerminalState>();
  EXPECT_EQ(state.identity.identity.family, 3);
  EXPECT_EQ(state.identity.identity.version, 0x312u);
  // The key is given as a plain number and the device id as a hexadecimal string.
  EXPECT_EQ(state.link.key, 12345u);
  EXPECT_EQ(state.link.device_id, 0x1A2Bu);
}

TEST(State, FamilyAndVersionGiveTheCode) {
  const auto state =
      json::parse(R"({"identity": {"family": 8, "version": 2}})").get<TerminalState>();
  // Version 2 goes above the low 16 bits, and family 8's 0x3600 fills them.
  EXPECT_EQ(state.identity.identity.code, 0x00023600u);
}

TEST(State, FamilyOneKeepsAnUnclaimedCode) {
  // No family claims 0x42, so the code alone could not name family 1; the file has to state the
  // family, and the code is then kept as written.
  const auto state =
      json::parse(R"({"identity": {"family": 1, "code": "0x00000042"}})").get<TerminalState>();
  EXPECT_EQ(state.identity.identity.family, 1);
  EXPECT_EQ(state.identity.identity.code, 0x42u);
}

TEST(State, ContradictionsAndBadValuesAreRefused) {
  const char* bad[] = {
      R"({"identity": {"family": 4, "code": "0x03122960"}})",   // code names family 3
      R"({"identity": {"code": "0x03122960", "version": 1}})",  // code carries 0x312
      R"({"identity": {"family": 5, "version": 3}})",           // family 5 has no version
      R"({"identity": {}})",
      R"({"link": {"key": -1}})",
      R"({"link": {"key": "0x100000000"}})",
      R"({"link": {"device_id": "12zz"}})",
      R"({"format": 99})",
      R"([1, 2])",
  };
  for (const char* text : bad) {
    // Accepts any exception type, since a bad value may be refused by the JSON library or by the
    // state's own checks.
    EXPECT_ANY_THROW(json::parse(text).get<TerminalState>()) << text;
  }
}

TEST(State, SectionsThisBuildDoesNotKnowSurviveARoundTrip) {
  TerminalState state = json::parse(R"({
    "identity": {"family": 2, "version": 7},
    "bells": [{"hour": 8, "minute": 30}]
  })")
                            .get<TerminalState>();
  // Saving adds what the input left out: the format number and the code, 7 above 0x0100.
  const json saved = state;
  EXPECT_EQ(saved.at("bells"), json::parse(R"([{"hour": 8, "minute": 30}])"));
  EXPECT_EQ(saved.at("format"), 1);
  EXPECT_EQ(saved.at("identity").at("code"), "0x00070100");
}

TEST(State, SavesAndLoadsAFile) {
  const auto file = std::filesystem::temp_directory_path() /
                    ("tolva-sim-state-" + std::to_string(::getpid()) + ".json");
  TerminalState state;
  state.identity.identity = *IdentityOf(11, 0x21, nullptr);
  // The first value is the key, the second the device id.
  state.link = {77, 0xCAFE};
  SaveState(state, file);
  const TerminalState loaded = LoadState(file);
  EXPECT_EQ(loaded.identity.identity.code, 0x0021A500u);
  EXPECT_EQ(loaded.link.key, 77u);
  EXPECT_EQ(loaded.link.device_id, 0xCAFEu);
  std::filesystem::remove(file);
  // With the file gone, loading must throw rather than return a default state.
  EXPECT_THROW(LoadState(file), std::runtime_error);
}

}  // namespace
}  // namespace tolvasim
