// tolvactl backup and restore end to end: a populated simulated terminal is
// backed up, restored to an empty terminal of the same family and to one of
// another family, and those are backed up again and compared. Each tolvactl
// run starts its own tolva-sim on a loopback port from a state file, which
// the simulator saves back when it stops.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

namespace {

using nlohmann::json;
namespace fs = std::filesystem;

// These make families 8 and 5, as the tests check. Family 5 has the tighter limits, so a backup of
// the first holds things the second cannot keep.
constexpr const char* kSameFamily = "--type 8 --version 2";
constexpr const char* kOtherFamily = "--type 5";

// Three bytes form a 24-bit number that is cut into four 6-bit digits. Bytes missing at the end
// count as 0 and their digits become '=': the single byte 0x4D gives 19 and 16, so "TQ==".
std::string Base64(const std::vector<uint8_t>& bytes) {
  static const char* const kDigits =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (size_t i = 0; i < bytes.size(); i += 3) {
    const uint32_t n = uint32_t{bytes[i]} << 16 |
                       (i + 1 < bytes.size() ? uint32_t{bytes[i + 1]} << 8 : 0) |
                       (i + 2 < bytes.size() ? bytes[i + 2] : 0);
    out += kDigits[n >> 18 & 63];
    out += kDigits[n >> 12 & 63];
    out += i + 1 < bytes.size() ? kDigits[n >> 6 & 63] : '=';
    out += i + 2 < bytes.size() ? kDigits[n & 63] : '=';
  }
  return out;
}

// Repeatable credential data: seed 1 starts 1, 8, 15. The tests call it again with the same size
// and seed to get the expected text, and different seeds keep mixed-up credentials from comparing
// equal.
std::string Pattern(size_t size, uint8_t seed) {
  std::vector<uint8_t> bytes(size);
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>(i * 7 + seed);
  return Base64(bytes);
}

// An absent or empty file makes parse throw, so a backup that was not written cannot pass for an
// empty one.
json ReadJson(const fs::path& path) {
  std::ifstream in(path);
  return json::parse(in);
}

// The stream closes on return, so the text is in the file before a program started next reads it.
void WriteText(const fs::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::trunc);
  out << text;
}

// The users the populated terminal starts with (their names are written
// through tolvactl): a manager with fingerprints (one a duress finger, one
// switched off), a password, a card and the large record; a user switched
// off with a name longer than family 5 keeps; and a user beyond family 5's
// enroll numbers.
json PopulatedUsers() {
  return json::parse(R"([
    { "enroll_number": 1, "privilege": 4, "enabled": true,
      "credentials": [
        { "backup_number": 0, "enabled": true, "duress": true, "data": ")" +
                     Pattern(1416, 1) + R"(" },
        { "backup_number": 1, "enabled": false, "data": ")" +
                     Pattern(1416, 2) + R"(" },
        { "backup_number": 10, "value": 1234 },
        { "backup_number": 11, "value": 987654 },
        { "backup_number": 17, "data": ")" +
                     Pattern(27668, 3) + R"(" } ] },
    { "enroll_number": 2, "privilege": 0, "enabled": false,
      "credentials": [ { "backup_number": 10, "value": 42 } ] },
    { "enroll_number": 70000, "privilege": 1,
      "credentials": [ { "backup_number": 11, "value": 5 } ] }
  ])");
}

class BackupRoundTrip : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The process id keeps test runs going on at the same time out of each other's files.
    dir_ = fs::temp_directory_path() / ("tolvactl-backup-" + std::to_string(::getpid()));
    fs::create_directories(dir_);
    WriteText(dir_ / "populated.json", json{{"format", 1}, {"users", PopulatedUsers()}}.dump());
    // Has to come before the backup: it writes the names, bells and settings into populated.json,
    // which the backup then reads.
    Populate();
    original_ = Backup("populated.json", kSameFamily, "original.json");

    // Each restore leaves its terminal's state in a file of its own, and the backup after it
    // starts a new terminal from that file. What is compared has therefore been stored, not just
    // acknowledged.
    same_report_ = Restore("original.json", "same.json", kSameFamily);
    same_ = Backup("same.json", kSameFamily, "same-backup.json");
    other_report_ = Restore("original.json", "other.json", kOtherFamily);
    other_ = Backup("other.json", kOtherFamily, "other-backup.json");
    dry_report_ = Restore("original.json", "dry.json", kOtherFamily, "--dry-run");
    // Backing up after the dry run shows what the terminal really holds, independently of what the
    // dry run's report says.
    dry_ = Backup("dry.json", kOtherFamily, "dry-backup.json");
  }

  static void TearDownTestSuite() { fs::remove_all(dir_); }

  struct Ran {
    int status;
    std::string out, err;
  };

  // Runs tolvactl against a terminal started from `state` (saved back when it
  // stops): its exit status, standard output and standard error.
  static Ran RunAny(const std::string& arguments, const std::string& state,
                    const std::string& family) {
    const fs::path out = dir_ / "out.txt";
    const std::string command = std::string(TOLVACTL_PROGRAM) + " " + arguments + " --sim-args \"" +
                                family + " --state " + (dir_ / state).string() + " --save\" >" +
                                out.string() + " 2>" + (dir_ / "err.txt").string();
    const int status = std::system(command.c_str());
    std::ifstream in(out);
    std::stringstream text;
    text << in.rdbuf();
    std::ifstream err(dir_ / "err.txt");
    std::stringstream errors;
    errors << err.rdbuf();
    return {status, text.str(), errors.str()};
  }

  // RunAny's standard output; fails the test on an exit status other than 0.
  static std::string Run(const std::string& arguments, const std::string& state,
                         const std::string& family) {
    const Ran ran = RunAny(arguments, state, family);
    EXPECT_EQ(ran.status, 0) << arguments << "\n" << ran.out << ran.err;
    return ran.out;
  }

  static void Populate() {
    // Bells count from 0, so the last one here is bell 20. Family 8 keeps it, while family 5 stops
    // at ten bells and must report it as lost.
    WriteText(dir_ / "bells.json", R"({"parameter": 5, "bells": [
      {"active": 1, "hour": 8, "minute": 0}, {"active": 1, "hour": 12, "minute": 0},
      {"active": 1, "hour": 17, "minute": 30}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {},
      {}, {}, {}, {}, {}, {"active": 1, "hour": 22, "minute": 0}]})");
    WriteText(dir_ / "periods.json", R"({"periods": [
      {"start": "08:00", "end": "12:00", "extra": 3}, {"start": "13:00", "end": "17:00"}]})");
    WriteText(dir_ / "flags.json", R"({"flags": [[1, 0, 1, 0, 1]]})");
    // Each step is a run of its own, and what it changes reaches the next through the saved
    // populated.json. The steps serve as printf formats: %s takes the directory, and a step
    // without it ignores that argument. Names with spaces are in single quotes for the shell.
    for (const char* step :
         {"bells set %s/bells.json", "long set 3 %s/periods.json", "long set 7 %s/flags.json",
          "company set Northwind", "department set --kind 0 --index 3 Stock",
          "department set --kind 1 --index 12 Night", "settings set 3 120",
          "name set --user 1 'Ana Lima'", "name set --user 2 'Zoë Müller-Lüdenscheidt'",
          "name set --user 70000 Far"}) {
      char arguments[512];
      std::snprintf(arguments, sizeof arguments, step, dir_.c_str());
      Run(arguments, "populated.json", kSameFamily);
    }
  }

  static json Backup(const std::string& state, const std::string& family, const std::string& file) {
    Run("backup " + (dir_ / file).string(), state, family);
    return ReadJson(dir_ / file);
  }

  static json Restore(const std::string& file, const std::string& state, const std::string& family,
                      const std::string& flags = "") {
    // A state without users makes the target an empty terminal, and overwrites whatever an earlier
    // run left under that name.
    WriteText(dir_ / state, R"({"format": 1})");
    return json::parse(
        Run("restore " + (dir_ / file).string() + " --json " + flags, state, family));
  }

  // The not-carried entries of a restore report for one user (0: set-up).
  static std::vector<std::string> Lost(const json& report, int64_t user) {
    // Entries without a "user" count as user 0, which is how those about the set-up are found. The
    // report's order is kept, and the tests rely on it.
    std::vector<std::string> lost;
    for (const json& item : report.at("not_carried")) {
      if (item.value("user", int64_t{0}) == user) {
        lost.push_back(item.at("what").get<std::string>() + ": " +
                       item.at("reason").get<std::string>());
      }
    }
    return lost;
  }

  static json User(const json& backup, int64_t enroll) {
    for (const json& user : backup.at("users")) {
      if (user.at("enroll_number") == enroll) return user;
    }
    // A missing user comes back as JSON null, so a test can compare with nullptr to show that the
    // user is absent.
    return nullptr;
  }

  static inline fs::path dir_;
  static inline json original_, same_, other_, dry_;
  static inline json same_report_, other_report_, dry_report_;
};

TEST_F(BackupRoundTrip, TheBackupHoldsWhatTheTerminalHolds) {
  EXPECT_EQ(original_.at("format"), "tolva-backup");
  EXPECT_EQ(original_.at("terminal").at("family"), 8);
  // An empty not_read list is checked first of all: if the backup had skipped something, the later
  // comparisons could agree on incomplete data.
  EXPECT_EQ(original_.at("not_read"), json::array());
  const json ana = User(original_, 1);
  EXPECT_EQ(ana.at("name"), "Ana Lima");
  EXPECT_EQ(ana.at("privilege"), 4);
  // ASSERT stops here if the count is wrong, as the lines below index the list. Its order is that
  // of PopulatedUsers: index 3 is backup number 11 and index 4 the large record, number 17.
  ASSERT_EQ(ana.at("credentials").size(), 5u);
  EXPECT_EQ(ana["credentials"][0].at("data"), Pattern(1416, 1));
  EXPECT_EQ(ana["credentials"][0].at("duress"), true);
  EXPECT_EQ(ana["credentials"][1].at("enabled"), false);
  EXPECT_EQ(ana["credentials"][3].at("value"), 987654);
  EXPECT_EQ(ana["credentials"][4].at("data"), Pattern(27668, 3));
  EXPECT_EQ(User(original_, 2).at("enabled"), false);
  EXPECT_EQ(original_.at("company"), "Northwind");
  EXPECT_EQ(original_.at("departments").size(), 2u);
  // The list starts with setting 1, so index 2 holds setting 3, which Populate set to 120.
  EXPECT_EQ(original_.at("settings")[2], 120);
  // The input file lists 21 bells; the backup holds every slot of the terminal, empty ones
  // included.
  EXPECT_EQ(original_.at("bells").at("bells").size(), 24u);
  EXPECT_EQ(original_.at("long_settings").at("3").at("periods")[0].at("extra"), 3);
}

TEST_F(BackupRoundTrip, SameFamilyComesBackWhole) {
  EXPECT_EQ(same_report_.at("not_carried"), json::array());
  EXPECT_EQ(same_report_.at("users_restored"), 3);
  json expected = original_, got = same_;
  // The two backups are made at different moments, so "created" is removed from copies of both.
  // Everything else must be equal, which also covers fields no other test names.
  expected.erase("created");
  got.erase("created");
  EXPECT_EQ(got, expected);
}

TEST_F(BackupRoundTrip, OtherFamilyReportsWhatItCannotKeep) {
  EXPECT_EQ(other_report_.at("family"), 5);
  // Each user falls under one heading: user 1 fits whole, user 2 loses part of the name, and 70000
  // lies above family 5's highest enroll number.
  EXPECT_EQ(other_report_.at("users_restored"), 1);
  EXPECT_EQ(other_report_.at("users_partly"), 1);
  EXPECT_EQ(other_report_.at("users_skipped"), 1);
  const std::vector<std::string> far = Lost(other_report_, 70000);
  ASSERT_EQ(far.size(), 1u);
  EXPECT_EQ(far[0], "user: enroll number outside this terminal's range 1..65535");
  const std::vector<std::string> zoe = Lost(other_report_, 2);
  ASSERT_EQ(zoe.size(), 1u);
  // "Zoë Müller-L" is 12 UTF-16 units but 14 bytes of UTF-8, so the test would catch a cut that
  // counts bytes.
  EXPECT_EQ(zoe[0], "name: stored as 'Zoë Müller-L': this terminal keeps 12 UTF-16 units");
  const std::vector<std::string> setup = Lost(other_report_, 0);
  {
    // Compared as a whole list, so an unexpected extra loss fails as well as a missing one.
    // Department 0/3 is absent because it fits.
    const std::vector<std::string> expected = {
        "bell 20: this terminal keeps 10 bells",
        "long setting 3 period 0 extra value: this terminal keeps no extra value there",
        "department 1/12: this terminal numbers kind 1 departments 1 to 7"};
    EXPECT_EQ(setup, expected);
  }
}

TEST_F(BackupRoundTrip, OtherFamilyKeepsTheRest) {
  EXPECT_EQ(other_.at("terminal").at("family"), 5);
  EXPECT_EQ(User(other_, 70000), nullptr);
  EXPECT_EQ(User(other_, 1), User(original_, 1));
  json zoe = User(original_, 2);
  // The expected user is the original with just the name shortened, so the switched-off state and
  // the password must have come through unchanged.
  zoe["name"] = "Zoë Müller-L";
  EXPECT_EQ(User(other_, 2), zoe);
  EXPECT_EQ(other_.at("company"), "Northwind");
  EXPECT_EQ(other_.at("departments"), json::parse(R"([{"kind": 0, "index": 3, "name": "Stock"}])"));
  EXPECT_EQ(other_.at("settings"), original_.at("settings"));
  const json& bells = other_.at("bells").at("bells");
  // Compares the ten bells family 5 has; those set for 8:00, 12:00 and 17:30 are among them.
  for (size_t j = 0; j < 10; ++j) EXPECT_EQ(bells[j], original_["bells"]["bells"][j]) << j;
  const json& periods = other_.at("long_settings").at("3").at("periods");
  // Comparing the whole object shows that "extra" is left out of the backup, not written as 0.
  EXPECT_EQ(periods[0], json::parse(R"({"start": "08:00", "end": "12:00"})"));
  EXPECT_EQ(other_.at("long_settings").at("7"), original_.at("long_settings").at("7"));
}

TEST_F(BackupRoundTrip, DryRunWritesNothing) {
  EXPECT_EQ(dry_report_.at("dry_run"), true);
  // The target began without users and must still have none, although the report below lists user
  // 1 as planned.
  EXPECT_EQ(dry_.at("users"), json::array());
  EXPECT_NE(dry_.at("company"), "Northwind");
  const std::vector<std::string> planned = dry_report_.at("would_write");
  EXPECT_NE(std::find(planned.begin(), planned.end(), "user 1: credential 10 (privilege 4)"),
            planned.end());
  const std::vector<std::string> zoe = Lost(dry_report_, 2);
  ASSERT_EQ(zoe.size(), 1u);
  // The same loss as in the real restore, but worded as something that would happen, since nothing
  // is stored.
  EXPECT_EQ(zoe[0], "name: would be cut to 'Zoë Müller-L': this terminal keeps 12 UTF-16 units");
  EXPECT_EQ(Lost(dry_report_, 70000).size(), 1u);
}

// A file entry restore cannot use stops it before anything is written, and
// says where the entry is and what its field takes.
TEST_F(BackupRoundTrip, MalformedEntryStopsTheRestoreBeforeAnyWrite) {
  json broken = original_;
  broken["users"][1]["privilege"] = "high";
  WriteText(dir_ / "broken.json", broken.dump());
  WriteText(dir_ / "untouched.json", R"({"format": 1})");
  const Ran ran =
      RunAny("restore " + (dir_ / "broken.json").string(), "untouched.json", kSameFamily);
  EXPECT_NE(ran.status, 0);
  EXPECT_NE(ran.err.find("broken.json: users[1]: privilege takes a number (or \"0x...\" text), "
                         "not \"high\""),
            std::string::npos)
      << ran.err;
  const json after = Backup("untouched.json", kSameFamily, "untouched-backup.json");
  EXPECT_EQ(after.at("users"), json::array());
  EXPECT_NE(after.at("company"), "Northwind");
}

}  // namespace
