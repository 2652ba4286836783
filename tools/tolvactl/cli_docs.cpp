#include "cli_docs.h"

#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace tolvactl {
namespace {

// The subcommands a user sees (an empty group hides one).
std::vector<const CLI::App*> Shown(const CLI::App& app) {
  return app.get_subcommands([](const CLI::App* sub) { return !sub->get_group().empty(); });
}

std::vector<const CLI::Option*> Flags(const CLI::App& app) {
  return app.get_options([](const CLI::Option* option) {
    return option->nonpositional() && !option->get_group().empty();
  });
}

std::vector<const CLI::Option*> Positionals(const CLI::App& app) {
  return app.get_options([](const CLI::Option* option) { return option->get_positional(); });
}

std::vector<std::string> Names(const CLI::Option& option) {
  std::vector<std::string> names;
  for (const std::string& s : option.get_snames()) names.push_back("-" + s);
  for (const std::string& l : option.get_lnames()) names.push_back("--" + l);
  return names;
}

bool TakesValue(const CLI::Option& option) { return option.get_type_size_max() > 0; }

// "general super" from a type name such as "TEXT:{general,super}".
std::string Choices(const CLI::Option& option) {
  const std::string type = option.get_type_name();
  const size_t open = type.find('{'), close = type.rfind('}');
  if (open == std::string::npos || close == std::string::npos || close < open) return {};
  std::string words = type.substr(open + 1, close - open - 1);
  for (char& c : words) {
    if (c == ',') c = ' ';
  }
  return words;
}

// Every subcommand path below app, depth first: "", "logs", "bells set".
void Walk(const CLI::App& app, const std::string& path,
          const std::function<void(const CLI::App&, const std::string&)>& visit) {
  visit(app, path);
  for (const CLI::App* sub : Shown(app)) {
    Walk(*sub, path.empty() ? sub->get_name() : path + " " + sub->get_name(), visit);
  }
}

std::string Join(const std::vector<std::string>& words) {
  std::string joined;
  for (const std::string& word : words) joined += (joined.empty() ? "" : " ") + word;
  return joined;
}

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

bool IsHelp(const CLI::Option& option) {
  for (const std::string& name : option.get_lnames()) {
    if (name == "help") return true;
  }
  return false;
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

}  // namespace

void WriteBashCompletion(std::ostream& out, const CLI::App& root) {
  std::vector<std::string> valued;  // every flag that takes a value
  out << "# bash completion for tolvactl, made by `tolvactl completion bash` from its\n"
         "# command definitions.\n"
         "declare -A _tolvactl_subcommands _tolvactl_flags _tolvactl_choices\n";
  const std::string global_flags = [&] {
    std::vector<std::string> names;
    for (const CLI::Option* option : Flags(root)) {
      for (const std::string& name : Names(*option)) names.push_back(name);
    }
    return Join(names);
  }();
  Walk(root, "", [&](const CLI::App& app, const std::string& path) {
    // Keys start with the program's name: bash takes no empty key.
    const std::string key = path.empty() ? "tolvactl" : "tolvactl " + path;
    std::vector<std::string> subs;
    for (const CLI::App* sub : Shown(app)) subs.push_back(sub->get_name());
    std::vector<std::string> flags;
    for (const CLI::Option* option : Flags(app)) {
      // A subcommand's own help flag is the root's too.
      if (!path.empty() && IsHelp(*option)) continue;
      for (const std::string& name : Names(*option)) {
        flags.push_back(name);
        if (TakesValue(*option)) {
          valued.push_back(name);
          if (const std::string choices = Choices(*option); !choices.empty()) {
            out << "_tolvactl_choices[\"" << key << ':' << name << "\"]=\"" << choices << "\"\n";
          }
        }
      }
    }
    std::string words = Join(subs);
    for (const CLI::Option* positional : Positionals(app)) {
      if (const std::string choices = Choices(*positional); !choices.empty()) {
        words += (words.empty() ? "" : " ") + choices;
      }
    }
    out << "_tolvactl_subcommands[\"" << key << "\"]=\"" << words << "\"\n";
    // Target and output flags are taken at every level.
    std::string all = Join(flags);
    if (!path.empty()) all += (all.empty() ? "" : " ") + global_flags;
    out << "_tolvactl_flags[\"" << key << "\"]=\"" << all << "\"\n";
  });
  out << "_tolvactl_valued=\" " << Join(valued) << " \"\n"
      << R"(_tolvactl() {
  local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD-1]} path=tolvactl word i
  for ((i = 1; i < COMP_CWORD; i++)); do
    word=${COMP_WORDS[i]}
    if [[ $word != -* && -n ${_tolvactl_subcommands["$path $word"]+set} ]]; then
      path="$path $word"
    fi
  done
  if [[ $prev == -* && $_tolvactl_valued == *" $prev "* ]]; then
    local choices=${_tolvactl_choices["$path:$prev"]:-${_tolvactl_choices["tolvactl:$prev"]:-}}
    if [[ -n $choices ]]; then
      COMPREPLY=($(compgen -W "$choices" -- "$cur"))
    else
      COMPREPLY=($(compgen -f -- "$cur"))
    fi
    return
  fi
  if [[ $cur == -* ]]; then
    COMPREPLY=($(compgen -W "${_tolvactl_flags[$path]:-}" -- "$cur"))
  else
    COMPREPLY=($(compgen -W "${_tolvactl_subcommands[$path]:-}" -- "$cur"))
  fi
}
complete -F _tolvactl tolvactl
)";
}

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
