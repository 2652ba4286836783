#include "cli_docs.h"

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "command_tree.h"

namespace tolvactl {
namespace {

// Text for troff: backslashes doubled, hyphens as minus signs, and a line
// that would start with a control character guarded.
std::string Roff(const std::string& text) {
  std::string out;
  for (const char c : text) {
    if (c == '\\') {
      out += "\\e";
    } else if (c == '-') {
      out += "\\-";
    } else {
      out += c;
    }
  }
  if (!out.empty() && (out[0] == '.' || out[0] == '\'')) out.insert(0, "\\&");
  return out;
}

// "HOST[:PORT]" from "TEXT:HOST[:PORT]": the words after the value's type,
// without a range the description gives ("INT" from "INT:INT in [0 - 9]").
std::string ValueWords(const CLI::Option& option) {
  const std::string type = option.get_type_name();
  const size_t colon = type.find(':');
  std::string words = colon == std::string::npos ? type : type.substr(colon + 1);
  if (const size_t range = words.find(" in ["); range != std::string::npos) words.resize(range);
  return words;
}

void WriteOptions(std::ostream& out, const CLI::App& app, bool with_help) {
  for (const CLI::Option* option : Flags(app)) {
    if (!with_help && IsHelp(*option)) continue;
    std::string names;
    for (const std::string& name : Names(*option)) {
      names += (names.empty() ? "" : ", ") + std::string("\\fB") + Roff(name) + "\\fR";
    }
    out << ".TP\n" << names;
    if (TakesValue(*option)) out << " \\fI" << Roff(ValueWords(*option)) << "\\fR";
    out << '\n' << Roff(option->get_description()) << '\n';
  }
}

// Common tasks, each a comment and its commands.
void WriteExamples(std::ostream& out) {
  static constexpr const char* kExamples[][2] = {
      {"Read the general log of a terminal named in the file of terminals, as CSV:",
       "tolvactl -t front-door logs general --csv --out punches.csv"},
      {"Read only the records not read before; the terminal then counts them as read:",
       "tolvactl -t front-door logs general --new"},
      {"Back up a terminal and restore the backup to another, seeing first what it would "
       "write:",
       "tolvactl -t office backup office.json\n"
       "tolvactl -t branch restore office.json --dry-run\n"
       "tolvactl -t branch restore office.json"},
      {"Set the clock to a local time, or to this computer's:",
       "tolvactl -t front-door time set 2026-01-01T10:00:00\n"
       "tolvactl -t front-door time sync"},
      {"Collect the logs of every terminal of a group into the database, for cron:",
       "tolvactl sync --group head-office\n"
       "tolvactl sync --all-terminals"},
      {"Copy a user's card to another user through a pipe:",
       "tolvactl -t office enroll get --user 7 --slot 11 |\n"
       "  tolvactl -t office enroll set --from - --user 8"},
  };
  out << ".SH EXAMPLES\n";
  for (const auto& [words, commands] : kExamples) {
    out << ".PP\n" << Roff(words) << "\n.PP\n.RS\n.nf\n" << Roff(commands) << "\n.fi\n.RE\n";
  }
}

}  // namespace

void WriteManPage(std::ostream& out, const CLI::App& root, const char* version) {
  out << ".\\\" The manual page of tolvactl, made by `tolvactl man-page` from its command\n"
         ".\\\" definitions.\n"
      << ".TH TOLVACTL 1 \"\" \"tolvactl " << version << "\" \"User Commands\"\n"
      << ".SH NAME\ntolvactl \\- administer fingerprint, card and password terminals\n"
      << ".SH SYNOPSIS\n.B tolvactl\n\\fISUBCOMMAND\\fR [\\fIoptions\\fR] [\\fItarget\\fR] "
         "[\\fB\\-\\-json\\fR]\n"
      << ".SH DESCRIPTION\n"
      << Roff(root.get_description()) << ".\n"
      << "It calls the terminal library only through its exports, as any host program does.\n"
         "Target and output options may stand before or after the subcommand.\n"
         "With no terminal named, a simulated terminal is started on a loopback port and\n"
         "announced on standard error; commands that change a terminal refuse it unless\n"
         "\\fB\\-\\-sim\\fR is given.\n"
      << ".SH OPTIONS\n";
  WriteOptions(out, root, true);
  out << ".SH COMMANDS\n";
  Walk(root, "", [&](const CLI::App& app, const std::string& path) {
    if (path.empty()) return;
    out << ".SS \"tolvactl " << Roff(path);
    for (const CLI::Option* positional : Positionals(app)) {
      const std::string choices = Choices(*positional);
      const std::string name =
          choices.empty() ? positional->get_name(true) : "{" + Join({choices}) + "}";
      out << (positional->get_required() ? " " : " [") << Roff(name)
          << (positional->get_required() ? "" : "]");
    }
    out << "\"\n" << Roff(app.get_description()) << ".\n";
    for (const CLI::Option* positional : Positionals(app)) {
      out << ".TP\n\\fI" << Roff(positional->get_name(true)) << "\\fR\n"
          << Roff(positional->get_description()) << '\n';
    }
    WriteOptions(out, app, false);
  });
  WriteExamples(out);
  out << ".SH EXIT STATUS\n"
         ".TP\n0\nsuccess\n"
         ".TP\n1\nthe terminal or the link failed\n"
         ".TP\n2\na usage error: bad flags, an unknown subcommand, an empty or malformed target,\n"
         "or a command that changes a terminal with none named\n"
         ".SH ENVIRONMENT\n"
         ".TP\n.B TOLVA_TERMINAL\nthe name of the terminal to use when no option names one\n"
         ".TP\n.B TOLVA_KEY\nthe communication key, kept out of the process list\n"
         ".TP\n.B XDG_CONFIG_HOME\nwhere the file of terminals is looked for\n"
         ".SH FILES\n"
         ".TP\n.I ~/.config/tolva/terminals.toml\n"
         "named terminals: one table each, with tcp, serial or relay, and key, machine, line\n"
         ".SH SEE ALSO\n"
         "\\fBtolva\\-sim\\fR, \\fBtolva\\-relay\\fR; docs/tolvactl.md in the sources\n";
}

}  // namespace tolvactl
