// tolvactl glyph: a name drawn as a family receives it, before it is sent
// to a real terminal. The name goes through the library to a simulated
// terminal of that family, which draws the bitmap it received.
#include <iostream>

#include "admin_call.h"
#include "command.h"
#include "name_text.h"
#include "whole_number.h"

TOLVACTL_COMMAND(glyph) {
  auto* command =
      app.add_subcommand("glyph", "draw a name as a terminal family receives it, as a picture");
  static std::string text, png, version;
  static int32_t family = 0;
  command->add_option("text", text, "the name")->required();
  tolvactl::WholeNumber(
      command->add_option("--family", family, "terminal family 0..11")->required(), 0, 11);
  command->add_option("--version", version, "the family's version (default 0)");
  command->add_option("--png", png, "the picture file to write")->required();
  command->callback([&globals] {
    if (globals.target.NamesLink() || !globals.target.terminal.empty() ||
        !globals.target.sim_args.empty()) {
      throw tolvactl::UsageError(
          "glyph draws on a simulated terminal of its own: give no terminal");
    }
    tolvactl::PictureFolder pictures;
    tolvactl::TargetOptions target = globals.target;
    target.glyph_pictures = pictures.Path().string();
    target.sim_args = "--type " + std::to_string(family);
    if (!version.empty()) target.sim_args += " --version " + version;
    const auto connection = tolvactl::Connection::Open(target, tolvactl::Effect::kChanges);
    constexpr int32_t kDrawnUser = 1;
    tolvactl::TextBstr name(text);
    tolvactl::Require(_SetUserName1(connection->Machine(), kDrawnUser, name.get()) != 0,
                      connection->Machine(), "drawing the name");
    if (!pictures.CopyPicture("user-" + std::to_string(kDrawnUser), png)) {
      throw tolvactl::Failure("family " + std::to_string(family) +
                              " takes names as text: there is nothing to draw");
    }
    tolvactl::Report report;
    report.Add("family", family);
    report.Add("name", text);
    report.Add("picture", png);
    report.Print(std::cout, globals.json);
  });
}
