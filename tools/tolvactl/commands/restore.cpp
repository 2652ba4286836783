// tolvactl restore FILE [--dry-run]: writes a backup (docs/backup.md) to a
// terminal of the same or another family. What the families store
// differently is converted: enroll numbers beyond the terminal's limit,
// names longer than it keeps, departments, bells and period fields it does
// not have. Whatever could not be carried over is reported with the reason,
// per user; --dry-run reports what would be written and sends no write.
#include <algorithm>
#include <cctype>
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

std::string RoomWords(const backup::NameRoom& room) {
  return std::to_string(room.units) + (room.utf16 ? " UTF-16 units" : " ANSI bytes");
}

// Each user adds to exactly one of restored, partly and skipped. Credentials are counted
// separately, so a partly restored user still contributes those that were written, or in a dry run
// those that would be.
struct UserTally {
  size_t restored = 0, partly = 0, skipped = 0, credentials = 0;
};

// Holds the state of one restore: the lists and the tally grow across the section calls and are
// read once at the end. The machine handle is borrowed, so the connection must outlive the object.
class Restorer {
 public:
  Restorer(int32_t machine, backup::Family family, bool line_one, bool dry_run)
      : machine_(machine), family_(family), line_one_(line_one), dry_run_(dry_run) {}

  void Settings(const json& settings);
  void Bells(const json& bells);
  void LongSettings(const json& settings);
  void Company(const json& company);
  void Departments(const json& departments);
  void Users(const json& users);

  const UserTally& Tally() const { return tally_; }
  const ordered_json& NotCarried() const { return not_carried_; }
  const ordered_json& Planned() const { return planned_; }

 private:
  // Runs `call` (in a dry run only notes `what`); a failure is not carried,
  // with the library's reason. True when written (or to be written).
  bool Write(const std::string& what, const std::function<int32_t()>& call,
             std::optional<int64_t> user = std::nullopt) {
    // Returning true lets callers carry on as if the write had worked, so the plan also covers the
    // steps that follow. Callers must therefore test dry_run_ themselves before reading anything
    // back.
    if (dry_run_) {
      planned_.push_back(user ? "user " + std::to_string(*user) + ": " + what : what);
      return true;
    }
    if (call() != 0) return true;
    int32_t code = 5;
    // Asked for directly after the failed call, before another library call can change the stored
    // error.
    _GetLastError(machine_, &code);
    Lost(what, tolvactl::LastErrorWords(code), user);
    return false;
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
  UserTally tally_;
  ordered_json not_carried_ = ordered_json::array();
  ordered_json planned_ = ordered_json::array();
};

void Restorer::CheckStored(const std::string& what, const std::string& wanted,
                           const std::function<int32_t(BSTR*)>& read, const std::string& room,
                           std::optional<int64_t> user) {
  BSTR back = nullptr;
  // The write itself succeeded, so a failed read-back proves no loss and is not reported.
  if (read(&back) == 0) return;
  const std::string stored = tolvactl::TakeText(back);
  if (stored == wanted) return;
  // If 'Alexander' comes back as 'Alexan', the reason reads "stored as 'Alexan'", followed by the
  // room text the caller supplied.
  Lost(what, "stored as " + Quoted(stored) + room, user);
}

// The array position gives the kind: settings[0] is kind 1, settings[23] is kind 24. Null entries
// are left as the terminal has them, and entries past the last kind are ignored.
void Restorer::Settings(const json& settings) {
  if (!settings.is_array()) return;
  for (size_t i = 0; i < settings.size() && i < kSettingKinds; ++i) {
    if (settings[i].is_null()) continue;
    const auto kind = static_cast<int32_t>(i + 1);
    const auto value = static_cast<int32_t>(backup::NumberOf(settings[i]));
    Write("setting " + std::to_string(kind) + " = " + std::to_string(value),
          [&] { return _SetDeviceInfo(machine_, kind, value); });
  }
}

void Restorer::Bells(const json& bells) {
  if (!bells.is_object()) return;
  // The table is read even in a dry run, because its shape and parameter come from the terminal.
  // The backup's bells are then filled into it and the whole table is sent in one call.
  tolvactl::BellTable table = tolvactl::ReadBellTable(machine_);
  const size_t n = table.shape.records;
  const json& given = bells.at("bells");
  size_t kept = n;
  if ((family_.family == 4 || family_.family == 5 || family_.family == 6) && !line_one_) {
    kept = kLineZeroBellsKept;
  }
  // Only active bells are reported, as dropping an inactive one loses nothing. With 12 bells given
  // and 10 kept, bells 10 and 11 are examined.
  for (size_t j = kept; j < given.size(); ++j) {
    if (given[j].value("active", 0) != 0) {
      Lost("bell " + std::to_string(j), "this terminal keeps " + std::to_string(kept) + " bells");
    }
  }
  // Bells past the kept ones were handled above, so a missing fourth field is reported only for
  // those that stay.
  for (size_t j = 0; j < given.size() && j < kept; ++j) {
    if (table.shape.fields < 4 && given[j].value("fourth", 0) != 0) {
      Lost("bell " + std::to_string(j) + " fourth field", "this terminal's bells have three");
    }
  }
  tolvactl::FillBellTable(table, bells);
  // The count is the smaller of given and kept: 24 bells for a terminal that keeps 10 of its 12
  // are announced as "10 of the terminal's 12".
  Write("bells: " + std::to_string(std::min(given.size(), kept)) + " of the terminal's " +
            std::to_string(n) + ", parameter " + std::to_string(table.parameter),
        [&] { return _SetBellTime(machine_, table.parameter, table.bytes.data()); });
}

void Restorer::LongSettings(const json& settings) {
  if (!settings.is_object()) return;
  for (const auto& [key, setting] : settings.items()) {
    const int32_t kind = std::stoi(key);
    if (kind < 1 || kind > 7) continue;
    // A date never set reads month 0, which no terminal takes in a write.
    if ((kind == 1 || kind == 2) && setting.value("month", 0) == 0) continue;
    // This default also stands when reading the present periods fails, so an unreadable layout is
    // treated as one without extra values.
    size_t fields = 4;
    if (kind == 3) {
      try {
        fields = tolvactl::PeriodFields(tolvactl::ReadLongSetting(machine_, 3));
      } catch (const tolvactl::Failure&) {
      }
      const json& periods = setting.at("periods");
      for (size_t i = 0; i < periods.size(); ++i) {
        // Zero means there is nothing to lose. Where the layout has the extra field, a nonzero
        // value in period 79 passes and one in period 80 is reported.
        if (periods[i].value("extra", 0) == 0) continue;
        if (fields == 4 || i >= kPeriodsWithExtra) {
          Lost("long setting 3 period " + std::to_string(i) + " extra value",
               "this terminal keeps no extra value there");
        }
      }
    }
    std::vector<int32_t> host;
    // A setting that cannot be encoded is recorded and skipped, so the remaining kinds are still
    // written.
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
  for (const json& department : departments) {
    const auto kind = static_cast<int32_t>(backup::NumberOf(department.at("kind")));
    const auto index = static_cast<int32_t>(backup::NumberOf(department.at("index")));
    const std::string name = department.value("name", "");
    const std::string what = "department " + std::to_string(kind) + "/" + std::to_string(index);
    // Kind 1 departments are numbered from 1 and kind 0 from 0, so index 0 is accepted for kind 0
    // but lost for kind 1.
    const int32_t first = kind == 1 ? 1 : 0;
    const int32_t last = kind == 1 ? ranges.kind1_last : ranges.kind0_last;
    if ((kind != 0 && kind != 1) || index < first || index > last) {
      Lost(what, "this terminal numbers kind " + std::to_string(kind) + " departments " +
                     std::to_string(first) + " to " + std::to_string(last));
      continue;
    }
    tolvactl::TextBstr text(name);
    // Write stands first in the condition so that a dry run still notes the step before the loop
    // moves on without a read-back.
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
  const int64_t enroll = backup::NumberOf(user.at("enroll_number"));
  const int64_t limit = backup::EnrollNumberLimit(family_);
  // Checked in 64 bits before the number is narrowed below; otherwise a too large number could
  // wrap into the valid range and hit another user.
  if (enroll < 1 || enroll > limit) {
    Lost("user", "enroll number outside this terminal's range 1.." + std::to_string(limit), enroll);
    return false;
  }
  const auto number = static_cast<int32_t>(enroll);
  const auto privilege = static_cast<int32_t>(user.value("privilege", 0));
  const bool user_enabled = user.value("enabled", true);
  size_t written = 0;
  const json credentials = user.value("credentials", json::array());
  for (const json& credential : credentials) {
    const auto slot = static_cast<int32_t>(backup::NumberOf(credential.at("backup_number")));
    const std::string what = "credential " + std::to_string(slot);
    const uint32_t size = backup::SlotBytes(slot);
    bool ok = false;
    if (size != 0) {
      const auto data = tolvactl::FromBase64(credential.value("data", ""));
      // The library call takes a pointer but no length, so data of any other size must not reach
      // it: shorter data would be read past its end.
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
      // These slots carry a plain number instead of a block of bytes, so the data pointer is null
      // and the value goes in the last argument.
      const auto value = static_cast<int32_t>(backup::NumberOf(credential.at("value")));
      ok = Write(
          what + " (privilege " + std::to_string(privilege) + ")",
          [&] { return _SetEnrollData1(machine_, number, slot, privilege, nullptr, value); },
          enroll);
    } else {
      Lost(what, "the slot holds nothing a terminal can be sent", enroll);
      continue;
    }
    // A credential that was not written gets no switch-off or duress mark; its loss is already
    // recorded.
    if (!ok) continue;
    ++written;
    ++tally_.credentials;
    // The switch is set per slot, so a disabled user is carried over by switching off each written
    // credential: three credentials mean three calls. A failure here leaves the credential counted
    // and adds a loss.
    if (!user_enabled || !credential.value("enabled", true)) {
      Write(
          what + " switched off", [&] { return _EnableUser(machine_, number, 0, slot, 0); },
          enroll);
    }
    if (backup::IsFingerprint(slot) && credential.value("duress", false)) {
      Write(
          what + " marked as the duress finger",
          [&] { return _ModifyDuressFP(machine_, number, slot, 1); }, enroll);
    }
  }
  if (credentials.empty()) Lost("user", "the user holds no credential to enroll with", enroll);

  const std::string name = user.value("name", "");
  // An empty name is not sent, so it never clears one the terminal holds. Outside a dry run at
  // least one credential must have been written, since that is what enrolls the user.
  if (!name.empty() && (written != 0 || dry_run_)) {
    const backup::NameRoom room = backup::UserNameRoom(family_);
    const std::string room_words = ": this terminal keeps " + RoomWords(room);
    tolvactl::TextBstr text(name);
    if (dry_run_) {
      // No stored form can be read back in a dry run, so the cut is predicted from the family's
      // limit and reported as what would happen.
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
  tolvactl::CountProgress progress("users", users.size());
  for (const json& user : users) {
    // User reports its losses only through the list, so comparing its length before and after
    // tells full from partial. Two credentials written and one refused make the user partly
    // restored; none written makes it skipped.
    const size_t lost_before = not_carried_.size();
    const bool any = User(user);
    progress.Step();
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

void Print(std::ostream& out, const ordered_json& result, bool as_json) {
  if (as_json) {
    out << result.dump(2) << '\n';
    return;
  }
  for (const auto& [name, value] : result.items()) {
    // Lists are left for the blocks below, so the plain values come first, in the order they were
    // put into the result.
    if (value.is_array()) continue;
    // Strings are taken out directly because dump would print them with JSON quotes.
    out << name << ": " << (value.is_string() ? value.get<std::string>() : value.dump()) << '\n';
  }
  if (result.contains("would_write")) {
    out << "would write:\n";
    for (const auto& line : result["would_write"]) out << "  " << line.get<std::string>() << '\n';
  }
  // The result is const, so this lookup cannot create the key: the caller must set not_carried
  // even when the list is empty.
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
  static bool dry_run = false;
  command->add_option("file", file, "the backup file ('-': standard input)")->required();
  command->add_flag("--dry-run", dry_run, "show what would be written, and write nothing");
  command->callback([&globals] {
    // Reading and checking the file come before connecting, so a wrong file is rejected without
    // contacting a terminal.
    const json document = tolvactl::ReadJsonFile(file);
    CheckFormat(document, file);
    const auto connection = tolvactl::Connection::Open(globals.target, tolvactl::Effect::kChanges);
    const int32_t machine = connection->Machine();
    const backup::Family family = backup::IdentifyFamily(machine);
    std::string line = globals.target.line;
    // Makes the comparison below ignore case, so "Quirten" matches too. The inner cast matters
    // because tolower is undefined for negative char values.
    for (char& c : line) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    Restorer restorer(machine, family, line == "quirten", dry_run);
    try {
      // A section absent from the file arrives as null, which each of these methods takes as
      // nothing to do, so partial backups are accepted.
      restorer.Settings(document.value("settings", json()));
      restorer.Bells(document.value("bells", json()));
      restorer.LongSettings(document.value("long_settings", json()));
      restorer.Company(document.value("company", json()));
      restorer.Departments(document.value("departments", json()));
      restorer.Users(document.value("users", json()));
    } catch (const json::exception& error) {
      // Malformed JSON content ends the restore here with the file's name and without a result;
      // sections handled earlier stay written.
      throw tolvactl::Failure(file + ": " + error.what());
    }

    const UserTally& tally = restorer.Tally();
    ordered_json result{{"file", file},
                        {"dry_run", dry_run},
                        {"family", family.family},
                        {"version", backup::Hex(family.version)},
                        {"users", document.value("users", json::array()).size()},
                        {"users_restored", tally.restored},
                        {"users_partly", tally.partly},
                        {"users_skipped", tally.skipped},
                        {"credentials_written", tally.credentials}};
    // Present only in a dry run; Print uses the key's existence to decide whether to show the
    // plan.
    if (dry_run) result["would_write"] = restorer.Planned();
    result["not_carried"] = restorer.NotCarried();
    Print(std::cout, result, globals.json);
  });
}
