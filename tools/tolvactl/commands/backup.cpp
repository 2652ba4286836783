// tolvactl backup FILE: everything a terminal holds about its people and its
// set-up, in one JSON file (docs/backup.md): users with their privilege,
// enable flags, names and every credential, the company and department
// names, the settings, the bells and the long settings.
#include <tolva_common/base64.h>

#include <ctime>
#include <iostream>
#include <map>
#include <optional>

#include "admin_call.h"
#include "backup_document.h"
#include "bell_table.h"
#include "command.h"
#include "count_progress.h"
#include "last_error.h"
#include "long_setting.h"
#include "progress.h"
#include "replacing_file.h"

namespace {

using nlohmann::ordered_json;
namespace backup = tolvactl::backup;

constexpr int32_t kSettingKinds = 24;
constexpr int32_t kLongSettingKinds = 7;
// The highest index of any family; those with a shorter range end the loop earlier through error
// code 4.
constexpr int32_t kLargestDepartmentIndex = 29;

// What could not be read, with the library's reason: the backup goes on
// without a part the terminal refuses, and ends at a lost link, whose gaps
// would be no answer of the terminal's (the file is then not written).
class Gaps {
 public:
  explicit Gaps(int32_t machine) : machine_(machine) {}
  // `what` was not read; the machine's last error says why.
  void Add(const std::string& what) {
    const int32_t code = tolvactl::LastErrorOf(machine_);
    if (tolvactl::IsLinkLost(code)) {
      throw tolvactl::Failure("the link to the terminal was lost reading " + what + ": " +
                                  tolvactl::LastErrorWords(code) + "; the backup was not written",
                              code);
    }
    list_.push_back({{"what", what}, {"reason", tolvactl::LastErrorWords(code)}});
  }
  const ordered_json& List() const { return list_; }

 private:
  int32_t machine_;
  ordered_json list_ = ordered_json::array();
};

// One row of the user list, with its status already decoded; the enroll number is the key of the
// map that holds it.
struct Listed {
  int32_t backup_number;
  int32_t privilege;
  backup::ListedStatus status;
};

// The user list, by enroll number, each user's credentials in list order.
std::map<int64_t, std::vector<Listed>> ReadUserList(int32_t machine) {
  int32_t result = 0;
  {
    tolvactl::Progress progress(machine, tolvactl::Progress::Shown::kBytes);
    result = _ReadAllUserID(machine);
  }
  tolvactl::Require(result != 0, machine, "reading the user list");
  std::map<int64_t, std::vector<Listed>> users;
  int32_t enroll = 0, number = 0, backup_number = 0, privilege = 0, status = 0;
  while (_GetAllUserID(machine, &enroll, &number, &backup_number, &privilege, &status) != 0) {
    users[enroll].push_back({backup_number, privilege, backup::DecodeListedStatus(status)});
  }
  return users;
}

// One credential; `privilege` receives the user's privilege as the
// terminal answers it with the credential.
std::optional<ordered_json> ReadCredential(int32_t machine, int64_t enroll, const Listed& listed,
                                           int32_t& privilege, Gaps& gaps) {
  const int32_t slot = listed.backup_number;
  ordered_json credential{{"backup_number", slot}, {"enabled", listed.status.enabled}};
  if (backup::IsFingerprint(slot)) credential["duress"] = listed.status.duress;
  const uint32_t size = backup::SlotBytes(slot);
  if (size == 0 && !backup::IsValueSlot(slot)) return credential;  // 12 and 13 hold nothing
  std::vector<uint8_t> data(size);
  int32_t value = 0;
  if (_GetEnrollData1(machine, static_cast<int32_t>(enroll), slot, &privilege,
                      size != 0 ? data.data() : nullptr, &value) == 0) {
    gaps.Add("user " + std::to_string(enroll) + " credential " + std::to_string(slot));
    return std::nullopt;
  }
  if (size != 0) {
    credential["data"] = tolva::common::Base64Encode(data);
  } else {
    credential["value"] = value;
  }
  return credential;
}

// Figures for the closing report, not for the document. Credentials counts those read, not those
// listed.
struct Counts {
  size_t users = 0, credentials = 0, fingerprints = 0, names = 0, departments = 0;
};

ordered_json ReadUsers(int32_t machine, Gaps& gaps, Counts& counts) {
  const auto listed = ReadUserList(machine);
  tolvactl::CountProgress progress("users", listed.size());
  ordered_json users = ordered_json::array();
  for (const auto& [enroll, credentials] : listed) {
    ordered_json list = ordered_json::array();
    bool any_enabled = credentials.empty();
    // The list's privilege, until a credential read gives the terminal's own.
    int32_t privilege = credentials.empty() ? 0 : credentials.front().privilege;
    for (const Listed& entry : credentials) {
      any_enabled = any_enabled || entry.status.enabled;
      auto credential = ReadCredential(machine, enroll, entry, privilege, gaps);
      if (!credential) continue;
      list.push_back(std::move(*credential));
      ++counts.credentials;
      if (backup::IsFingerprint(entry.backup_number)) ++counts.fingerprints;
    }
    ordered_json user{
        {"enroll_number", enroll}, {"privilege", privilege}, {"enabled", any_enabled}};
    BSTR name = nullptr;
    if (_GetUserName1(machine, static_cast<int32_t>(enroll), &name) != 0) {
      user["name"] = tolvactl::TakeText(name);
      if (!user["name"].get<std::string>().empty()) ++counts.names;
    } else {
      gaps.Add("user " + std::to_string(enroll) + " name");
    }
    user["credentials"] = std::move(list);
    users.push_back(std::move(user));
    ++counts.users;
    progress.Step();
  }
  return users;
}

ordered_json ReadDepartments(int32_t machine, Gaps& gaps, Counts& counts) {
  ordered_json departments = ordered_json::array();
  for (int32_t kind = 0; kind <= 1; ++kind) {
    for (int32_t index = kind; index <= kLargestDepartmentIndex; ++index) {
      BSTR name = nullptr;
      if (_GetDepartName(machine, index, kind, &name) == 0) {
        // Beyond the family's range of this kind.
        if (tolvactl::LastErrorOf(machine) == TOLVA_INVALID_REQUEST) break;
        gaps.Add("department " + std::to_string(kind) + "/" + std::to_string(index));
        continue;
      }
      const std::string text = tolvactl::TakeText(name);
      if (text.empty()) continue;
      departments.push_back({{"kind", kind}, {"index", index}, {"name", text}});
      ++counts.departments;
    }
  }
  return departments;
}

ordered_json ReadSettings(int32_t machine, Gaps& gaps) {
  ordered_json settings = ordered_json::array();
  for (int32_t kind = 1; kind <= kSettingKinds; ++kind) {
    int32_t value = 0;
    if (_GetDeviceInfo(machine, kind, &value) != 0) {
      settings.push_back(value);
    } else {
      settings.push_back(nullptr);
      gaps.Add("setting " + std::to_string(kind));
    }
  }
  return settings;
}

ordered_json ReadLongSettings(int32_t machine, Gaps& gaps) {
  ordered_json settings = ordered_json::object();
  for (int32_t kind = 1; kind <= kLongSettingKinds; ++kind) {
    try {
      ordered_json setting =
          tolvactl::DecodeLongSetting(kind, tolvactl::ReadLongSetting(machine, kind));
      setting.erase("kind");
      settings[std::to_string(kind)] = std::move(setting);
    } catch (const tolvactl::Failure&) {
      gaps.Add("long setting " + std::to_string(kind));
    }
  }
  return settings;
}

std::string OptionalText(int32_t (*read)(int32_t, BSTR*), int32_t machine, const char* what,
                         Gaps& gaps) {
  BSTR text = nullptr;
  if (read(machine, &text) != 0) return tolvactl::TakeText(text);
  gaps.Add(what);
  return {};
}

std::string Now() {
  const std::time_t now = std::time(nullptr);
  char text[32];
  // UTC, as the Z says; the text is 20 characters and a NUL.
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", std::gmtime(&now));
  return text;
}

}  // namespace

TOLVACTL_COMMAND(backup) {
  auto* command = app.add_subcommand(
      "backup", "save the terminal's users, credentials, names and set-up to a JSON file");
  static std::string file;
  command->add_option("file", file, "the backup file ('-': standard output)")->required();
  command->callback([&globals] {
    // Opened first, so that a file that cannot be made stops the backup
    // before it starts; written in full or not at all.
    std::optional<tolvactl::ReplacingFile> written;
    if (file != "-") written.emplace(file);
    const auto connection =
        tolvactl::Connection::Open(globals.target, tolvactl::Effect::kReadsOnly);
    const int32_t machine = connection->Machine();
    const backup::Family family = backup::IdentifyFamily(machine);
    Gaps gaps(machine);
    Counts counts;

    ordered_json document{{"format", backup::kFormat}, {"format_version", backup::kFormatVersion}};
    document["created"] = Now();
    document["terminal"] = {
        {"family", family.family},
        {"version", backup::Hex(family.version)},
        {"serial_number", OptionalText(_GetSerialNumber, machine, "serial number", gaps)},
        {"product_code", OptionalText(_GetProductCode, machine, "product code", gaps)},
        {"enroll_number_limit", backup::EnrollNumberLimit(family)}};
    document["settings"] = ReadSettings(machine, gaps);
    try {
      document["bells"] = tolvactl::BellTableJson(tolvactl::ReadBellTable(machine));
    } catch (const tolvactl::Failure&) {
      gaps.Add("bells");
    }
    document["long_settings"] = ReadLongSettings(machine, gaps);
    BSTR company = nullptr;
    if (_GetCompanyName1(machine, &company) != 0) {
      document["company"] = tolvactl::TakeText(company);
    } else {
      gaps.Add("company name");
    }
    document["departments"] = ReadDepartments(machine, gaps, counts);
    document["users"] = ReadUsers(machine, gaps, counts);
    document["not_read"] = gaps.List();
    (written ? written->Stream() : std::cout) << tolvactl::JsonText(document, 2) << '\n';
    if (written) written->Commit();

    tolvactl::Report report;
    report.Add("file", file);
    report.Add("family", family.family);
    report.Add("version", backup::Hex(family.version));
    report.Add("users", counts.users);
    report.Add("credentials", counts.credentials);
    report.Add("fingerprints", counts.fingerprints);
    report.Add("names", counts.names);
    report.Add("departments", counts.departments);
    report.Add("settings", document["settings"].size());
    report.Add("long_settings", document["long_settings"].size());
    std::ostream& out = file == "-" ? std::cerr : std::cout;
    if (globals.json) {
      report.Add("not_read", gaps.List());
      report.Print(out, true);
      return;
    }
    report.Add("not_read", gaps.List().size());
    report.Print(out, false);
    for (const auto& gap : gaps.List()) {
      out << "  " << gap["what"].get<std::string>() << ": " << gap["reason"].get<std::string>()
          << '\n';
    }
  });
}
