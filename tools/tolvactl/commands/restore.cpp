// tolvactl restore FILE [--dry-run]: writes a backup (docs/backup.md) to a
// terminal of the same or another family. What the families store
// differently is converted: enroll numbers beyond the terminal's limit,
// names longer than it keeps, departments, bells and period fields it does
// not have. Whatever could not be carried over is reported with the reason,
// per user; --dry-run reports what would be written and sends no write.
#include <algorithm>
#include <cctype>
#include <charconv>
#include <functional>
#include <iostream>
#include <optional>

#include "admin_call.h"
#include "backup_document.h"
#include "base64.h"
#include "bell_table.h"
#include "command.h"
#include "count_progress.h"
#include "last_error.h"
#include "long_setting.h"
#include "name_text.h"

namespace {

using nlohmann::json;
using nlohmann::ordered_json;
namespace backup = tolvactl::backup;

// Replays a backup document section by section through a Restorer, which turns JSON into library
// calls suited to the connected family. Its writes pass through Write, which in a dry run only
// notes them, and whatever is refused or does not fit is collected by Lost while the rest goes on.
// A dry run still needs the terminal, since the family, the bell table and the period layout are
// read from it. At the end the tally and both lists become one result for Print.
constexpr size_t kSettingKinds = 24;
// Periods 0 to 79 of long setting 3 can keep an extra value, on terminals whose layout has room
// for one.
constexpr int32_t kPeriodsWithExtra = 80;
// Families 4, 5 and 6 of line 0 hold 12 bells in their table but keep 10.
constexpr size_t kLineZeroBellsKept = 10;

std::string Quoted(const std::string& text) { return "'" + text + "'"; }

std::string Entry(const char* list, size_t i) {
  return std::string(list) + "[" + std::to_string(i) + "]";
}

// Runs `body` on the file's entry at `place` ("users[3]"); what it finds
// malformed there comes back with the place in front.
template <typename Body>
auto AtPlace(const std::string& place, Body&& body) -> decltype(body()) {
  try {
    return body();
  } catch (const backup::FileError& error) {
    throw backup::FileError(place + ": " + error.what());
  } catch (const json::exception& error) {
    throw backup::FileError(place + ": " + tolvactl::JsonErrorWords(error));
  }
}

std::string RoomWords(const backup::NameRoom& room) {
  return std::to_string(room.units) + (room.utf16 ? " UTF-16 units" : " ANSI bytes");
}

// Each user adds to exactly one of restored, partly and skipped. Credentials are counted
// separately, so a partly restored user still contributes those that were written, or in a dry run
// those that would be.
struct UserTally {
  size_t restored = 0, partly = 0, skipped = 0, credentials = 0;
};

// A write or read-back the link did not carry: the restore stops there,
// as every later write would fail the same way.
struct LinkLost {
  std::string what;
  std::optional<int64_t> user;
  int32_t code;
};

// Setting 1 is the terminal's own machine number, which hosts address it by.
constexpr size_t kMachineNumberSetting = 0;

class Restorer {
 public:
  // A check pass is a dry run that shows no progress: it reads the whole
  // file before anything is written.
  Restorer(int32_t machine, backup::Family family, bool line_one, bool dry_run, bool check = false)
      : machine_(machine),
        family_(family),
        line_one_(line_one),
        dry_run_(dry_run || check),
        check_(check) {}

  // Also write setting 1, the machine number, from the file.
  void WriteMachineNumber() { machine_number_ = true; }

  void Settings(const json& settings);
  void Bells(const json& bells);
  void LongSettings(const json& settings);
  void Company(const json& company);
  void Departments(const json& departments);
  void Users(const json& users);

  const UserTally& Tally() const { return tally_; }
  const ordered_json& NotCarried() const { return not_carried_; }
  const ordered_json& Planned() const { return planned_; }
  // The users of the file taken so far.
  size_t UsersDone() const { return users_done_; }

 private:
  // Runs `call` (in a dry run only notes `what`); a failure is not carried,
  // with the library's reason. True when written (or to be written).
  bool Write(const std::string& what, const std::function<int32_t()>& call,
             std::optional<int64_t> user = std::nullopt) {
    if (dry_run_) {
      planned_.push_back(user ? "user " + std::to_string(*user) + ": " + what : what);
      return true;
    }
    if (call() != 0) return true;
    const int32_t code = tolvactl::LastErrorOf(machine_);
    StopAtLostLink("writing " + what, user);
    Lost(what, tolvactl::LastErrorWords(code), user);
    return false;
  }

  // Throws LinkLost when the last call, `what` ("writing setting 3"),
  // failed for want of a link.
  void StopAtLostLink(const std::string& what, std::optional<int64_t> user = std::nullopt) const {
    const int32_t code = tolvactl::LastErrorOf(machine_);
    if (tolvactl::IsLinkLost(code)) throw LinkLost{what, user, code};
  }

  void Lost(const std::string& what, const std::string& reason,
            std::optional<int64_t> user = std::nullopt) {
    ordered_json item;
    // The key is left out for losses that belong to no user; Print tests for it before naming one.
    if (user) item["user"] = *user;
    item["what"] = what;
    item["reason"] = reason;
    not_carried_.push_back(std::move(item));
  }

  // Reads a name back through `read` after writing it; the terminal's own
  // form decides what it keeps.
  void CheckStored(const std::string& what, const std::string& wanted,
                   const std::function<int32_t(BSTR*)>& read, const std::string& room,
                   std::optional<int64_t> user);

  bool User(const json& user);

  int32_t machine_;
  backup::Family family_;
  bool line_one_;
  bool dry_run_;
  bool check_;
  bool machine_number_ = false;
  size_t users_done_ = 0;
  UserTally tally_;
  ordered_json not_carried_ = ordered_json::array();
  ordered_json planned_ = ordered_json::array();
};

void Restorer::CheckStored(const std::string& what, const std::string& wanted,
                           const std::function<int32_t(BSTR*)>& read, const std::string& room,
                           std::optional<int64_t> user) {
  BSTR back = nullptr;
  if (read(&back) == 0) {
    StopAtLostLink("reading back " + what, user);
    return;
  }
  const std::string stored = tolvactl::TakeText(back);
  if (stored == wanted) return;
  Lost(what, "stored as " + Quoted(stored) + room, user);
}

void Restorer::Settings(const json& settings) {
  if (!settings.is_array()) return;
  for (size_t i = 0; i < settings.size() && i < kSettingKinds; ++i) {
    if (settings[i].is_null() || (i == kMachineNumberSetting && !machine_number_)) continue;
    const auto kind = static_cast<int32_t>(i + 1);
    const auto value = static_cast<int32_t>(
        AtPlace(Entry("settings", i), [&] { return backup::NumberOf(settings[i]); }));
    Write("setting " + std::to_string(kind) + " = " + std::to_string(value),
          [&] { return _SetDeviceInfo(machine_, kind, value); });
  }
}

void Restorer::Bells(const json& bells) {
  if (!bells.is_object()) return;
  tolvactl::BellTable table;
  try {
    table = tolvactl::ReadBellTable(machine_);
  } catch (const tolvactl::Failure&) {
    StopAtLostLink("reading the bells");
    throw;
  }
  const size_t n = table.shape.records;
  if (!bells.contains("bells") || !bells.at("bells").is_array()) {
    throw backup::FileError("bells: no \"bells\" list");
  }
  const json& given = bells.at("bells");
  size_t kept = n;
  if ((family_.family == 4 || family_.family == 5 || family_.family == 6) && !line_one_) {
    kept = kLineZeroBellsKept;
  }
  for (size_t j = kept; j < given.size(); ++j) {
    if (AtPlace("bells: " + Entry("bells", j),
                [&] { return backup::NumberOr(given[j], "active", 0); }) != 0) {
      Lost("bell " + std::to_string(j), "this terminal keeps " + std::to_string(kept) + " bells");
    }
  }
  for (size_t j = 0; j < given.size() && j < kept; ++j) {
    if (table.shape.fields < 4 && AtPlace("bells: " + Entry("bells", j), [&] {
                                    return backup::NumberOr(given[j], "fourth", 0);
                                  }) != 0) {
      Lost("bell " + std::to_string(j) + " fourth field", "this terminal's bells have three");
    }
  }
  // The table's own checks, which name the bell and the rule.
  json fitted = bells;
  auto& fitted_bells = fitted["bells"];
  if (table.shape.fields < 4) {
    for (json& bell : fitted_bells) bell.erase("fourth");
  }
  try {
    tolvactl::FillBellTable(table, fitted);
  } catch (const tolvactl::Failure& error) {
    throw backup::FileError(error.what());
  }
  Write("bells: " + std::to_string(std::min(given.size(), kept)) + " of the terminal's " +
            std::to_string(n) + ", parameter " + std::to_string(table.parameter),
        [&] { return _SetBellTime(machine_, table.parameter, table.bytes.data()); });
}

void Restorer::LongSettings(const json& settings) {
  if (!settings.is_object()) return;
  for (const auto& [key, setting] : settings.items()) {
    int32_t kind = 0;
    if (std::from_chars(key.data(), key.data() + key.size(), kind).ptr != key.data() + key.size() ||
        kind < 1 || kind > 7) {
      throw backup::FileError("long_settings: \"" + key + "\" is no long-setting kind 1..7");
    }
    const std::string place = "long_settings: " + key;
    // A date never set reads month 0, which no terminal takes in a write.
    if ((kind == 1 || kind == 2) &&
        AtPlace(place, [&] { return backup::NumberOr(setting, "month", 0); }) == 0) {
      continue;
    }
    size_t fields = 4;
    if (kind == 3) {
      try {
        fields = tolvactl::PeriodFields(tolvactl::ReadLongSetting(machine_, 3));
      } catch (const tolvactl::Failure&) {
        StopAtLostLink("reading long setting 3");
      }
      const json& periods = AtPlace(place, [&]() -> const json& {
        const json& list = setting.at("periods");
        if (!list.is_array()) throw backup::FileError("periods is no list");
        return list;
      });
      for (size_t i = 0; i < periods.size(); ++i) {
        if (AtPlace(place + ": " + Entry("periods", i),
                    [&] { return backup::NumberOr(periods[i], "extra", 0); }) == 0) {
          continue;
        }
        if (fields == 4 || i >= kPeriodsWithExtra) {
          Lost("long setting 3 period " + std::to_string(i) + " extra value",
               "this terminal keeps no extra value there");
        }
      }
    }
    std::vector<int32_t> host;
    try {
      host = tolvactl::EncodeLongSetting(kind, setting, fields);
    } catch (const std::exception& error) {
      Lost("long setting " + key, std::string("malformed in the file: ") + error.what());
      continue;
    }
    Write("long setting " + key, [&] { return _SetDeviceLongInfo(machine_, kind, host.data()); });
  }
}

void Restorer::Company(const json& company) {
  // A missing or empty name writes nothing, so the terminal keeps the company name it has.
  if (!company.is_string() || company.get<std::string>().empty()) return;
  const std::string name = company.get<std::string>();
  tolvactl::TextBstr text(name);
  // Write has already recorded a failure, and reading back after one would compare against a name
  // that was never replaced.
  if (!Write("company name " + Quoted(name),
             [&] { return _SetCompanyName1(machine_, 1, text.get()); })) {
    return;
  }
  // Nothing was sent, so a read-back would report the terminal's old name as a loss.
  if (dry_run_) return;
  CheckStored(
      "company name", name, [&](BSTR* back) { return _GetCompanyName1(machine_, back); }, "",
      std::nullopt);
}

void Restorer::Departments(const json& departments) {
  if (!departments.is_array()) return;
  const backup::DepartmentRanges ranges = backup::DepartmentRangesOf(family_);
  for (size_t d = 0; d < departments.size(); ++d) {
    const json& department = departments[d];
    const std::string place = Entry("departments", d);
    const auto kind = static_cast<int32_t>(
        AtPlace(place, [&] { return backup::RequiredNumber(department, "kind"); }));
    const auto index = static_cast<int32_t>(
        AtPlace(place, [&] { return backup::RequiredNumber(department, "index"); }));
    const std::string name = AtPlace(place, [&] { return backup::TextOr(department, "name", ""); });
    const std::string what = "department " + std::to_string(kind) + "/" + std::to_string(index);
    const int32_t first = kind == 1 ? 1 : 0;
    const int32_t last = kind == 1 ? ranges.kind1_last : ranges.kind0_last;
    if ((kind != 0 && kind != 1) || index < first || index > last) {
      Lost(what, "this terminal numbers kind " + std::to_string(kind) + " departments " +
                     std::to_string(first) + " to " + std::to_string(last));
      continue;
    }
    tolvactl::TextBstr text(name);
    if (!Write(what + " " + Quoted(name),
               [&] { return _SetDepartName(machine_, index, kind, text.get()); }) ||
        dry_run_) {
      continue;
    }
    CheckStored(
        what, name, [&](BSTR* back) { return _GetDepartName(machine_, index, kind, back); }, "",
        std::nullopt);
  }
}

// One user: credentials first (a write enrolls the user with its
// privilege), then the name, the switched-off credentials and duress marks.
// False when nothing of the user could be written.
bool Restorer::User(const json& user) {
  const int64_t enroll = backup::RequiredNumber(user, "enroll_number");
  const int64_t limit = backup::EnrollNumberLimit(family_);
  if (enroll < 1 || enroll > limit) {
    Lost("user", "enroll number outside this terminal's range 1.." + std::to_string(limit), enroll);
    return false;
  }
  const auto number = static_cast<int32_t>(enroll);
  const auto privilege = static_cast<int32_t>(backup::NumberOr(user, "privilege", 0));
  const bool user_enabled = backup::FlagOr(user, "enabled", true);
  const std::string name = backup::TextOr(user, "name", "");
  size_t written = 0;
  const json credentials = user.value("credentials", json::array());
  if (!credentials.is_array()) throw backup::FileError("credentials is no list");
  for (size_t c = 0; c < credentials.size(); ++c) {
    const json& credential = credentials[c];
    const std::string place = Entry("credentials", c);
    const auto slot = static_cast<int32_t>(
        AtPlace(place, [&] { return backup::RequiredNumber(credential, "backup_number"); }));
    const bool credential_enabled =
        AtPlace(place, [&] { return backup::FlagOr(credential, "enabled", true); });
    const bool duress = AtPlace(place, [&] { return backup::FlagOr(credential, "duress", false); });
    const std::string what = "credential " + std::to_string(slot);
    const uint32_t size = backup::SlotBytes(slot);
    bool ok = false;
    if (size != 0) {
      const auto data = tolvactl::FromBase64(
          AtPlace(place, [&] { return backup::TextOr(credential, "data", ""); }));
      if (!data || data->size() != size) {
        Lost(what, "the file holds no " + std::to_string(size) + "-byte data for it", enroll);
        continue;
      }
      std::vector<uint8_t> bytes = *data;
      ok = Write(
          what + " (" + std::to_string(size) + " bytes, privilege " + std::to_string(privilege) +
              ")",
          [&] { return _SetEnrollData1(machine_, number, slot, privilege, bytes.data(), 0); },
          enroll);
    } else if (backup::IsValueSlot(slot)) {
      const auto value = static_cast<int32_t>(
          AtPlace(place, [&] { return backup::RequiredNumber(credential, "value"); }));
      ok = Write(
          what + " (privilege " + std::to_string(privilege) + ")",
          [&] { return _SetEnrollData1(machine_, number, slot, privilege, nullptr, value); },
          enroll);
    } else {
      Lost(what, "the slot holds nothing a terminal can be sent", enroll);
      continue;
    }
    if (!ok) continue;
    ++written;
    ++tally_.credentials;
    if (!user_enabled || !credential_enabled) {
      Write(
          what + " switched off", [&] { return _EnableUser(machine_, number, 0, slot, 0); },
          enroll);
    }
    if (backup::IsFingerprint(slot) && duress) {
      Write(
          what + " marked as the duress finger",
          [&] { return _ModifyDuressFP(machine_, number, slot, 1); }, enroll);
    }
  }
  if (credentials.empty()) Lost("user", "the user holds no credential to enroll with", enroll);

  if (!name.empty() && (written != 0 || dry_run_)) {
    const backup::NameRoom room = backup::UserNameRoom(family_);
    const std::string room_words = ": this terminal keeps " + RoomWords(room);
    tolvactl::TextBstr text(name);
    if (dry_run_) {
      const std::string cut = backup::CutName(name, room);
      if (cut != name) Lost("name", "would be cut to " + Quoted(cut) + room_words, enroll);
    }
    if (Write(
            "name " + Quoted(name), [&] { return _SetUserName1(machine_, number, text.get()); },
            enroll) &&
        !dry_run_) {
      CheckStored(
          "name", name, [&](BSTR* back) { return _GetUserName1(machine_, number, back); },
          room_words, enroll);
    }
  }
  return written != 0 || (dry_run_ && !credentials.empty());
}

void Restorer::Users(const json& users) {
  if (!users.is_array()) return;
  std::optional<tolvactl::CountProgress> progress;
  if (!check_) progress.emplace("users", users.size());
  for (size_t i = 0; i < users.size(); ++i) {
    const size_t lost_before = not_carried_.size();
    const bool any = AtPlace(Entry("users", i), [&] { return User(users[i]); });
    ++users_done_;
    if (progress) progress->Step();
    if (!any) {
      ++tally_.skipped;
    } else if (not_carried_.size() != lost_before) {
      ++tally_.partly;
    } else {
      ++tally_.restored;
    }
  }
}

// A document without the format name is refused, while one without a version counts as 0. Older
// versions pass and only newer ones are turned away, as they may hold what this code cannot
// interpret.
void CheckFormat(const json& document, const std::string& file) {
  if (!document.is_object() || document.value("format", "") != backup::kFormat) {
    throw tolvactl::Failure(file + " is not a tolva backup");
  }
  if (document.value("format_version", 0) > backup::kFormatVersion) {
    throw tolvactl::Failure(file + " was written in a newer format (" +
                            std::to_string(document.value("format_version", 0)) +
                            "): use a newer tolvactl");
  }
}

// Where a restore stopped at a lost link, and what it had written by then.
std::string StoppedWords(const LinkLost& lost, const Restorer& restorer, size_t users) {
  const UserTally& tally = restorer.Tally();
  std::string where = lost.what;
  if (lost.user) where += " of user " + std::to_string(*lost.user);
  const std::string stage = restorer.UsersDone() == 0 && tally.credentials == 0
                                ? "before the users"
                                : "at user " +
                                      std::to_string(std::min(restorer.UsersDone() + 1, users)) +
                                      " of " + std::to_string(users);
  return "the link to the terminal was lost " + where + ": " + tolvactl::LastErrorWords(lost.code) +
         "; the restore stopped " + stage + ", with " +
         std::to_string(tally.restored + tally.partly) + " users restored before it (" +
         std::to_string(tally.partly) + " in part) and " + std::to_string(tally.credentials) +
         " credentials written";
}

void Print(std::ostream& out, const ordered_json& result, bool as_json) {
  if (as_json) {
    out << tolvactl::JsonText(result, 2) << '\n';
    return;
  }
  for (const auto& [name, value] : result.items()) {
    if (value.is_array()) continue;
    out << name << ": " << (value.is_string() ? value.get<std::string>() : value.dump()) << '\n';
  }
  if (result.contains("would_write")) {
    out << "would write:\n";
    for (const auto& line : result["would_write"]) out << "  " << line.get<std::string>() << '\n';
  }
  if (!result["not_carried"].empty()) out << "not carried over:\n";
  for (const auto& item : result["not_carried"]) {
    out << "  ";
    if (item.contains("user")) out << "user " << item["user"].get<int64_t>() << ": ";
    out << item["what"].get<std::string>() << ": " << item["reason"].get<std::string>() << '\n';
  }
}

}  // namespace

TOLVACTL_COMMAND(restore) {
  auto* command =
      app.add_subcommand("restore", "write a backup to a terminal of the same or another family");
  static std::string file;
  static bool dry_run = false, machine_number = false;
  command->add_option("file", file, "the backup file ('-': standard input)")->required();
  command->add_flag("--dry-run", dry_run, "show what would be written, and write nothing");
  command->add_flag("--write-machine-number", machine_number,
                    "also write setting 1, the machine number, from the file (by default the "
                    "terminal keeps its own)");
  command->callback([&globals] {
    const json document = tolvactl::ReadJsonFile(file);
    CheckFormat(document, file);
    const auto connection = tolvactl::Connection::Open(globals.target, tolvactl::Effect::kChanges);
    const int32_t machine = connection->Machine();
    const backup::Family family = backup::IdentifyFamily(machine);
    std::string line = globals.target.line;
    for (char& c : line) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const size_t users = document.value("users", json::array()).size();
    const auto restore = [&](Restorer& restorer) {
      if (machine_number) restorer.WriteMachineNumber();
      try {
        restorer.Settings(document.value("settings", json()));
        restorer.Bells(document.value("bells", json()));
        restorer.LongSettings(document.value("long_settings", json()));
        restorer.Company(document.value("company", json()));
        restorer.Departments(document.value("departments", json()));
        restorer.Users(document.value("users", json()));
      } catch (const backup::FileError& error) {
        throw tolvactl::Failure(file + ": " + error.what());
      } catch (const json::exception& error) {
        throw tolvactl::Failure(file + ": " + tolvactl::JsonErrorWords(error));
      } catch (const LinkLost& lost) {
        throw tolvactl::Failure(StoppedWords(lost, restorer, users), lost.code);
      }
    };
    // The whole file is read once without writing, so that an entry it
    // cannot use stops the restore before the terminal is changed.
    if (!dry_run) {
      Restorer check(machine, family, line == "quirten", dry_run, true);
      restore(check);
    }
    Restorer restorer(machine, family, line == "quirten", dry_run);
    restore(restorer);

    const UserTally& tally = restorer.Tally();
    ordered_json result{{"file", file},
                        {"dry_run", dry_run},
                        {"family", family.family},
                        {"version", backup::Hex(family.version)},
                        {"users", users},
                        {"users_restored", tally.restored},
                        {"users_partly", tally.partly},
                        {"users_skipped", tally.skipped},
                        {"credentials_written", tally.credentials}};
    if (dry_run) result["would_write"] = restorer.Planned();
    result["not_carried"] = restorer.NotCarried();
    Print(std::cout, result, globals.json);
  });
}
