// The file of terminals as the collector and tolvactl read it: terminals in
// the file's order, and groups chosen by name.
#include <gtest/gtest.h>
#include <tolva_terminals.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

// The process id in the name keeps test programs running at once apart; a second call in the same
// process overwrites the file.
std::filesystem::path Write(const std::string& text) {
  const auto path = std::filesystem::temp_directory_path() /
                    ("tolva-terminals-" + std::to_string(getpid()) + ".toml");
  // The temporary stream closes at the end of this statement, so the text is on file before the
  // path is returned.
  std::ofstream(path) << text;
  return path;
}

TEST(TerminalsFileTest, TerminalsComeInTheFilesOrderAndGroupsChooseThem) {
  // The names are deliberately not alphabetical, so a sorted result would fail, and groups appears
  // both as a list and as a single string.
  const auto file = Write(
      "[zulu]\ntcp = \"127.0.0.1:1\"\ngroups = [\"doors\"]\n"
      "[alpha]\ntcp = \"127.0.0.1:2\"\n"
      "[mike]\ntcp = \"127.0.0.1:3\"\ngroups = \"doors\"\n");
  const auto all = tolva_terminals::ReadTerminals(file);
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(all[0].first, "zulu");
  EXPECT_EQ(all[1].first, "alpha");
  EXPECT_EQ(all[2].first, "mike");
  const auto doors = tolva_terminals::InGroups(file, all, {"doors"});
  ASSERT_EQ(doors.size(), 2u);
  EXPECT_EQ(doors[0].first, "zulu");
  EXPECT_EQ(doors[1].first, "mike");
  // A misspelt group is an error, not an empty choice.
  EXPECT_THROW(tolva_terminals::InGroups(file, all, {"dors"}), tolva_terminals::TerminalsError);
  std::filesystem::remove(file);
}

}  // namespace
