// tolvactl name get|set: one user's display name.
#include <iostream>
#include <optional>

#include "admin_call.h"
#include "command.h"
#include "name_readback.h"
#include "name_text.h"
#include "whole_number.h"

TOLVACTL_COMMAND(name) {
  auto* command = app.add_subcommand("name", "read or write one user's display name");
  command->require_subcommand(1);
  static int64_t enroll_number = 0;
  static std::string text, png;

  auto* get = command->add_subcommand("get", "print a user's name");
  tolvactl::EnrollNumberOption(
      get->add_option("--user", enroll_number, "enroll number")->required());
  get->add_option("--png", png,
                  "also write the picture the simulated terminal holds for a name it took as a "
                  "bitmap to FILE");
  get->callback([&globals] {
    std::optional<tolvactl::PictureFolder> pictures;
    tolvactl::TargetOptions target = globals.target;
    if (!png.empty()) {
      pictures.emplace();
      target.glyph_pictures = pictures->Path().string();
    }
    const auto connection = tolvactl::Connection::Open(target, tolvactl::Effect::kReadsOnly);
    BSTR name = nullptr;
    tolvactl::Require(
        _GetUserName1(connection->Machine(), static_cast<int32_t>(enroll_number), &name) != 0,
        connection->Machine(), "reading the name");
    tolvactl::Report report;
    report.Add("enroll_number", enroll_number);
    report.Add("name", tolvactl::TakeText(name));
    if (pictures) {
      if (!pictures->CopyPicture("user-" + std::to_string(enroll_number), png)) {
        throw tolvactl::Failure("the terminal holds this name as text: it has no picture of it");
      }
      report.Add("picture", png);
    }
    report.Print(std::cout, globals.json);
  });

  auto* set = command->add_subcommand("set", "write a user's name");
  tolvactl::EnrollNumberOption(
      set->add_option("--user", enroll_number, "enroll number")->required());
  set->add_option("text", text, "the name (empty or spaces: no name)")->required();
  set->callback([&globals] {
    const auto connection = tolvactl::Connection::Open(globals.target, tolvactl::Effect::kChanges);
    const int32_t machine = connection->Machine();
    const auto user = static_cast<int32_t>(enroll_number);
    tolvactl::TextBstr name(text);
    tolvactl::Require(_SetUserName1(machine, user, name.get()) != 0, machine, "writing the name");
    tolvactl::Report report;
    report.Add("enroll_number", enroll_number);
    report.Add("name", text);
    // The terminal's code page and room decide what it keeps, and a
    // character it cannot hold becomes '?' without a failure: read it back,
    // and warn as restore does (the write itself succeeded: exit status 0).
    if (const auto stored = tolvactl::StoredNameDiffers(machine, user, text)) {
      report.Add("stored", *stored);
      std::cerr << "tolvactl: warning: the name was stored as '" << *stored << "', not '" << text
                << "': " << tolvactl::NameRoomWords(machine) << '\n';
    }
    report.Print(std::cout, globals.json);
  });
}
