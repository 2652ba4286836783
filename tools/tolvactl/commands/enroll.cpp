// tolvactl enroll get|set|delete --user N --slot B: one credential of one
// user. Templates (slots 0..9) and the large record (17) travel as binary
// files (--file) or base64 text on standard input and output; the 32-bit
// slots (10, 11, 14, 15, 16) as numbers (--value). `set --from` reads what
// `get` prints, so a credential goes through a pipe to another user or
// terminal.
#include <tolva_common/base64.h>

#include <charconv>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>

#include "admin_call.h"
#include "base64.h"
#include "command.h"
#include "credential_slots.h"
#include "credential_text.h"
#include "replacing_file.h"
#include "utf8_console.h"
#include "whole_number.h"

namespace {

struct EnrollOptions {
  int64_t user = 0;
  int64_t slot = 0;
  int32_t privilege = 0;
  std::string value;
  std::string file;
  std::string from;
};

constexpr uint32_t kLargestData = 27668;

tolvactl::CredentialSlot CheckedSlot(int64_t number, bool for_write) {
  const auto slot = tolvactl::FindCredentialSlot(number, for_write);
  if (!slot) {
    throw tolvactl::UsageError("--slot: backup number " + std::to_string(number) +
                               " names no slot: 0..17" +
                               (for_write ? ", or 20..37 for 0..17" : ""));
  }
  return *slot;
}

// --value as given, checked against what the slot holds: a number the slot
// cannot hold would be stored cut to its four bytes.
int32_t CheckedValue(const std::string& text, int64_t slot) {
  int64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  const bool whole = !text.empty() && end == text.data() + text.size();
  if (!whole && error != std::errc::result_out_of_range) {
    throw tolvactl::UsageError("--value takes a whole number, not '" + text + "'");
  }
  if (error == std::errc::result_out_of_range || !tolvactl::kSlotValueRange.Holds(value)) {
    throw tolvactl::UsageError("--value " + text + " is outside what slot " + std::to_string(slot) +
                               " holds: " + tolvactl::kSlotValueRange.Words());
  }
  return static_cast<int32_t>(value);
}

std::string ReadAll(std::istream& in) {
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A file's bytes, or standard input's for "-".
std::string ReadSource(const std::string& path) {
  if (path == "-") return ReadAll(std::cin);
  std::ifstream in(tolvactl::Utf8Path(path), std::ios::binary);
  if (!in) throw tolvactl::UsageError("cannot read " + path);
  return ReadAll(in);
}

std::vector<uint8_t> Decoded(const std::string& text, const std::string& source) {
  const auto decoded = tolvactl::FromBase64(text);
  if (!decoded) throw tolvactl::UsageError(source + " is not base64 text");
  return *decoded;
}

// Data of another size than the slot's would not be what the terminal keeps.
std::vector<uint8_t> SizedFor(std::vector<uint8_t> bytes, uint32_t size,
                              const std::string& source) {
  if (bytes.size() != size) {
    throw tolvactl::UsageError("the slot takes " + std::to_string(size) + " bytes, " + source +
                               " holds " + std::to_string(bytes.size()));
  }
  return bytes;
}

// The data a write sends: the file's bytes, or base64 text on standard input.
std::vector<uint8_t> DataToWrite(const std::string& file, uint32_t size) {
  if (file.empty())
    return SizedFor(Decoded(ReadAll(std::cin), "standard input"), size, "standard input");
  return SizedFor(
      [&] {
        const std::string bytes = ReadSource(file);
        return std::vector<uint8_t>(bytes.begin(), bytes.end());
      }(),
      size, file);
}

// The data of what enroll get printed: its base64, or the file it wrote.
std::vector<uint8_t> DataFrom(const tolvactl::CredentialText& read, uint32_t size,
                              const std::string& source) {
  if (read.data) return SizedFor(Decoded(*read.data, source + ": data"), size, source);
  if (read.file) return DataToWrite(*read.file, size);
  throw tolvactl::UsageError(source + " has no data: the slot takes " + std::to_string(size) +
                             " bytes");
}

// The privilege the user holds now, from the first of its credentials that
// reads (the password and card first, as most users have them); 0 for a user
// the terminal does not hold. A write carries the user's privilege, so one
// without --privilege takes this one rather than demoting the user to 0.
int32_t PrivilegeNow(int32_t machine, int32_t user) {
  std::vector<uint8_t> data(kLargestData);
  for (const int32_t slot : {10, 11, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 17, 12, 13, 14, 15, 16}) {
    int32_t privilege = 0;
    int32_t value = 0;
    if (_GetEnrollData1(machine, user, slot, &privilege, data.data(), &value) != 0) {
      return privilege;
    }
  }
  return 0;
}

// --user and --slot; a write may take them from --from instead.
std::pair<CLI::Option*, CLI::Option*> AddTarget(CLI::App* command, EnrollOptions& options,
                                                bool required) {
  auto* user = tolvactl::EnrollNumberOption(
      command->add_option("--user", options.user, "enroll number")->required(required));
  auto* slot = tolvactl::WholeNumber(
      command
          ->add_option("--slot", options.slot, "backup number 0..17 (a write: or 20..37 for 0..17)")
          ->required(required),
      0, 37);
  return {user, slot};
}

// A number from the flag when given, else from what --from read.
int64_t FlagOr(const CLI::Option* flag, int64_t given, const std::optional<int64_t>& read,
               const std::string& words) {
  if (flag->count() != 0) return given;
  if (read) return *read;
  throw tolvactl::UsageError("enroll set needs " + words);
}

}  // namespace

TOLVACTL_COMMAND(enroll) {
  auto* command = app.add_subcommand("enroll", "read, write or delete one credential of a user");
  command->require_subcommand(1);
  static EnrollOptions options;

  auto* get = command->add_subcommand("get", "read one credential");
  AddTarget(get, options, true);
  get->add_option("--file", options.file, "write a template or record to FILE (binary)");
  get->callback([&globals] {
    const auto user = static_cast<int32_t>(options.user);
    const tolvactl::CredentialSlot slot = CheckedSlot(options.slot, false);
    const auto connection =
        tolvactl::Connection::Open(globals.target, tolvactl::Effect::kReadsOnly);
    const int32_t machine = connection->Machine();
    std::vector<uint8_t> data(kLargestData);
    int32_t privilege = 0;
    int32_t value = 0;
    tolvactl::Require(
        _GetEnrollData1(machine, user, slot.number, &privilege, data.data(), &value) != 0, machine,
        "reading the credential");
    tolvactl::Report report;
    report.Add("enroll_number", options.user);
    report.Add("backup_number", options.slot);
    report.Add("privilege", privilege);
    const uint32_t size = slot.bytes;
    if (size == 0) {
      report.Add("value", value);
    } else {
      data.resize(size);
      report.Add("bytes", size);
      if (options.file.empty()) {
        report.Add("data", tolva::common::Base64Encode(data));
      } else {
        tolvactl::WriteWholeFile(
            options.file, std::string_view(reinterpret_cast<const char*>(data.data()), size));
        report.Add("file", options.file);
      }
    }
    report.Print(std::cout, globals.json);
  });

  auto* set = command->add_subcommand("set", "write one credential, enrolling a new user");
  const auto [user_option, slot_option] = AddTarget(set, options, false);
  auto* privilege_option = tolvactl::WholeNumber(
      set->add_option("--privilege", options.privilege,
                      "the user's privilege 0 (user) .. 4 (default: the one the user has, 0 "
                      "for a new user)"),
      tolvactl::kPrivilegeRange.low, tolvactl::kPrivilegeRange.high);
  auto* file_option = set->add_option(
      "--file", options.file,
      "a template or record from FILE (binary); without it, base64 on standard input");
  auto* value_option = set->add_option(
      "--value", options.value,
      "the number a 32-bit slot holds, " + tolvactl::kSlotValueRange.Words() + " (required there)");
  set->add_option("--from", options.from,
                  "write what 'enroll get' printed (its lines or --json) from FILE, - for "
                  "standard input; --user, --slot and --privilege override its own")
      ->excludes(file_option)
      ->excludes(value_option);
  set->callback([&globals, privilege_option, value_option, user_option, slot_option] {
    std::optional<tolvactl::CredentialText> read;
    const std::string source = options.from == "-" ? "standard input" : options.from;
    if (!options.from.empty())
      read = tolvactl::ParseCredentialText(ReadSource(options.from), source);
    const tolvactl::CredentialText none;
    const tolvactl::CredentialText& from = read ? *read : none;
    const auto user = static_cast<int32_t>(
        FlagOr(user_option, options.user, from.enroll_number, "--user (or --from)"));
    options.user = user;
    options.slot = FlagOr(slot_option, options.slot, from.backup_number, "--slot (or --from)");
    const tolvactl::CredentialSlot slot = CheckedSlot(options.slot, true);
    const std::string holds =
        "slot " + std::to_string(options.slot) + " holds " + tolvactl::SlotWords(slot);
    int32_t value = 0;
    if (slot.holds == tolvactl::SlotHolds::kValue) {
      if (read) {
        if (!read->value) throw tolvactl::UsageError(holds + ": " + source + " has no value");
        value = static_cast<int32_t>(*read->value);
      } else if (value_option->count() == 0 || !options.file.empty()) {
        throw tolvactl::UsageError(holds + ": give it with --value");
      } else {
        value = CheckedValue(options.value, options.slot);
      }
    } else if (value_option->count() != 0) {
      throw tolvactl::UsageError(holds + ", not a --value");
    }
    const uint32_t size = slot.bytes;
    std::vector<uint8_t> data;
    if (size != 0) data = read ? DataFrom(*read, size, source) : DataToWrite(options.file, size);
    if (privilege_option->count() == 0 && from.privilege) {
      options.privilege = static_cast<int32_t>(*from.privilege);
    }
    const auto connection = tolvactl::Connection::Open(globals.target, tolvactl::Effect::kChanges);
    const int32_t machine = connection->Machine();
    if (privilege_option->count() == 0 && !from.privilege) {
      options.privilege = PrivilegeNow(machine, user);
    }
    tolvactl::Require(
        _SetEnrollData1(machine, user, static_cast<int32_t>(options.slot), options.privilege,
                        data.empty() ? nullptr : data.data(), value) != 0,
        machine, "writing the credential");
    tolvactl::Report report;
    report.Add("enroll_number", options.user);
    report.Add("backup_number", options.slot);
    report.Add("privilege", options.privilege);
    if (size == 0) {
      report.Add("value", value);
    } else {
      report.Add("bytes", size);
    }
    report.Print(std::cout, globals.json);
  });

  auto* remove = command->add_subcommand("delete", "delete one credential");
  AddTarget(remove, options, true);
  remove->callback([&globals] {
    const auto user = static_cast<int32_t>(options.user);
    const int32_t slot = CheckedSlot(options.slot, false).number;
    const auto connection = tolvactl::Connection::Open(globals.target, tolvactl::Effect::kChanges);
    const int32_t machine = connection->Machine();
    tolvactl::Require(_DeleteEnrollData(machine, user, 0, slot) != 0, machine,
                      "deleting the credential");
    // Terminals keep slots 14 and 16 when asked to delete them: the library
    // succeeds without sending anything (docs/api/_DeleteEnrollData.md).
    const bool kept = slot == 14 || slot == 16;
    tolvactl::Report report;
    report.Add("enroll_number", options.user);
    report.Add("backup_number", options.slot);
    report.Add("deleted", !kept);
    if (kept) {
      report.Add("note", "the terminal keeps slot " + std::to_string(slot) +
                             ": nothing was sent and nothing was changed");
    }
    report.Print(std::cout, globals.json);
  });
}
