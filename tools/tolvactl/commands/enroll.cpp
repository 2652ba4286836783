// tolvactl enroll get|set|delete --user N --slot B: one credential of one
// user. Templates (slots 0..9) and the large record (17) travel as binary
// files (--file) or base64 text on standard input and output; the 32-bit
// slots (10, 11, 14, 15, 16) as numbers (--value).
#include <tolva_common/base64.h>

#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>

#include "admin_call.h"
#include "base64.h"
#include "command.h"

namespace {

struct EnrollOptions {
  int64_t user = 0;
  int32_t slot = 0;
  int32_t privilege = 0;
  int64_t value = 0;
  std::string file;
};

constexpr uint32_t kTemplateBytes = 1416;
constexpr uint32_t kLargeRecordBytes = 27668;

// The bytes slot takes as data (0 for the 32-bit slots and 12, 13); slots
// 20..37 of a write name 0..17.
uint32_t DataBytes(int32_t slot) {
  if (slot >= 20) slot -= 20;
  if (slot >= 0 && slot <= 9) return kTemplateBytes;
  return slot == 17 ? kLargeRecordBytes : 0;
}

bool IsValueSlot(int32_t slot) {
  if (slot >= 20) slot -= 20;
  return slot == 10 || slot == 11 || slot == 14 || slot == 15 || slot == 16;
}

std::vector<uint8_t> ReadAll(std::istream& in) {
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The data a write sends: the file's bytes, or base64 text on standard input.
std::vector<uint8_t> DataToWrite(const std::string& file, uint32_t size) {
  std::vector<uint8_t> bytes;
  if (file.empty()) {
    const std::vector<uint8_t> text = ReadAll(std::cin);
    const auto decoded = tolvactl::FromBase64(std::string(text.begin(), text.end()));
    if (!decoded) throw tolvactl::Failure("standard input is not base64 text");
    bytes = *decoded;
  } else {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw tolvactl::Failure("cannot read " + file);
    bytes = ReadAll(in);
  }
  if (bytes.size() != size) {
    throw tolvactl::Failure("the slot takes " + std::to_string(size) + " bytes, " +
                            (file.empty() ? std::string("standard input") : file) + " holds " +
                            std::to_string(bytes.size()));
  }
  return bytes;
}

// The privilege the user holds now, from the first of its credentials that
// reads (the password and card first, as most users have them); 0 for a user
// the terminal does not hold. A write carries the user's privilege, so one
// without --privilege takes this one rather than demoting the user to 0.
int32_t PrivilegeNow(int32_t machine, int64_t user) {
  std::vector<uint8_t> data(kLargeRecordBytes);
  for (const int32_t slot : {10, 11, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 17, 12, 13, 14, 15, 16}) {
    int32_t privilege = 0;
    int32_t value = 0;
    if (_GetEnrollData1(machine, static_cast<int32_t>(user), slot, &privilege, data.data(),
                        &value) != 0) {
      return privilege;
    }
  }
  return 0;
}

void AddTarget(CLI::App* command, EnrollOptions& options) {
  command->add_option("--user", options.user, "enroll number")->required();
  command->add_option("--slot", options.slot, "backup number 0..17")->required();
}

}  // namespace

TOLVACTL_COMMAND(enroll) {
  auto* command = app.add_subcommand("enroll", "read, write or delete one credential of a user");
  command->require_subcommand(1);
  static EnrollOptions options;

  auto* get = command->add_subcommand("get", "read one credential");
  AddTarget(get, options);
  get->add_option("--file", options.file, "write a template or record to FILE (binary)");
  get->callback([&globals] {
    const auto connection =
        tolvactl::Connection::Open(globals.target, tolvactl::Effect::kReadsOnly);
    const int32_t machine = connection->Machine();
    std::vector<uint8_t> data(kLargeRecordBytes);
    int32_t privilege = 0;
    int32_t value = 0;
    tolvactl::Require(_GetEnrollData1(machine, static_cast<int32_t>(options.user), options.slot,
                                      &privilege, data.data(), &value) != 0,
                      machine, "reading the credential");
    tolvactl::Report report;
    report.Add("enroll_number", options.user);
    report.Add("backup_number", options.slot);
    report.Add("privilege", privilege);
    const uint32_t size = DataBytes(options.slot);
    if (size == 0) {
      report.Add("value", value);
    } else {
      data.resize(size);
      report.Add("bytes", size);
      if (options.file.empty()) {
        report.Add("data", tolva::common::Base64Encode(data));
      } else {
        std::ofstream out(options.file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(size));
        if (!out.flush()) throw tolvactl::Failure("cannot write " + options.file);
        report.Add("file", options.file);
      }
    }
    report.Print(std::cout, globals.json);
  });

  auto* set = command->add_subcommand("set", "write one credential, enrolling a new user");
  AddTarget(set, options);
  auto* privilege_option =
      set->add_option("--privilege", options.privilege,
                      "the user's privilege 0 (user) .. 4 (default: the one the user has, 0 for a "
                      "new user)")
          ->check(CLI::Range(0, 4));
  set->add_option("--file", options.file,
                  "a template or record from FILE (binary); without it, base64 on standard input");
  set->add_option("--value", options.value, "the number a 32-bit slot holds");
  set->callback([&globals, privilege_option] {
    const uint32_t size = DataBytes(options.slot);
    if (IsValueSlot(options.slot) && !options.file.empty()) {
      throw tolvactl::UsageError("slot " + std::to_string(options.slot) +
                                 " holds a number: give --value");
    }
    std::vector<uint8_t> data;
    if (size != 0) data = DataToWrite(options.file, size);
    const auto connection = tolvactl::Connection::Open(globals.target, tolvactl::Effect::kChanges);
    const int32_t machine = connection->Machine();
    if (privilege_option->count() == 0) options.privilege = PrivilegeNow(machine, options.user);
    tolvactl::Require(_SetEnrollData1(machine, static_cast<int32_t>(options.user), options.slot,
                                      options.privilege, data.empty() ? nullptr : data.data(),
                                      static_cast<int32_t>(options.value)) != 0,
                      machine, "writing the credential");
    tolvactl::Report report;
    report.Add("enroll_number", options.user);
    report.Add("backup_number", options.slot);
    report.Add("privilege", options.privilege);
    if (size == 0) {
      report.Add("value", options.value);
    } else {
      report.Add("bytes", size);
    }
    report.Print(std::cout, globals.json);
  });

  auto* remove = command->add_subcommand("delete", "delete one credential");
  AddTarget(remove, options);
  remove->callback([&globals] {
    const auto connection = tolvactl::Connection::Open(globals.target, tolvactl::Effect::kChanges);
    const int32_t machine = connection->Machine();
    tolvactl::Require(
        _DeleteEnrollData(machine, static_cast<int32_t>(options.user), 0, options.slot) != 0,
        machine, "deleting the credential");
    // Terminals keep slots 14 and 16 when asked to delete them: the library
    // succeeds without sending anything (docs/api/_DeleteEnrollData.md).
    const bool kept = options.slot == 14 || options.slot == 16;
    tolvactl::Report report;
    report.Add("enroll_number", options.user);
    report.Add("backup_number", options.slot);
    report.Add("deleted", !kept);
    if (kept) {
      report.Add("note", "the terminal keeps slot " + std::to_string(options.slot) +
                             ": nothing was sent and nothing was changed");
    }
    report.Print(std::cout, globals.json);
  });
}
