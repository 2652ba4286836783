#include "completion_scripts.h"

#include <ostream>
#include <string>
#include <vector>

#include "command_tree.h"

namespace tolvactl {
namespace {

// The flags that name a terminal of the file of terminals.
bool NamesTerminal(const std::string& flag) { return flag == "-t" || flag == "--terminal"; }

// What one subcommand path offers, as bash and zsh keep it in tables keyed
// "tolvactl logs" (bash takes no empty key).
struct PathEntry {
  std::string key;
  std::string words;   // subcommands and the choices of its arguments
  std::string flags;   // its own and, below the root, the global ones
  bool files = false;  // an argument names a file
  std::vector<std::pair<std::string, std::string>> choices;  // flag, its choices
};

std::vector<PathEntry> Entries(const CLI::App& root, std::vector<std::string>& valued) {
  std::vector<std::string> globals;
  for (const CLI::Option* option : Flags(root)) {
    for (const std::string& name : Names(*option)) globals.push_back(name);
  }
  std::vector<PathEntry> entries;
  Walk(root, "", [&](const CLI::App& app, const std::string& path) {
    PathEntry entry;
    entry.key = path.empty() ? "tolvactl" : "tolvactl " + path;
    std::vector<std::string> words, flags;
    for (const CLI::App* sub : Shown(app)) words.push_back(sub->get_name());
    for (const CLI::Option* option : Flags(app)) {
      // A subcommand's own help flag is the root's too.
      if (!path.empty() && IsHelp(*option)) continue;
      for (const std::string& name : Names(*option)) {
        flags.push_back(name);
        if (!TakesValue(*option)) continue;
        valued.push_back(name);
        if (const std::string choices = Choices(*option); !choices.empty()) {
          entry.choices.emplace_back(name, choices);
        }
      }
    }
    for (const CLI::Option* positional : Positionals(app)) {
      if (const std::string choices = Choices(*positional); !choices.empty()) {
        words.push_back(choices);
      }
      entry.files = entry.files || NamesFile(*positional);
    }
    // Target and output flags are taken at every level.
    if (!path.empty()) flags.insert(flags.end(), globals.begin(), globals.end());
    entry.words = Join(words);
    entry.flags = Join(flags);
    entries.push_back(std::move(entry));
  });
  return entries;
}

// Text in single quotes for fish: backslashes and quotes escaped.
std::string FishQuoted(const std::string& text) {
  std::string out = "'";
  for (const char c : text) {
    if (c == '\\' || c == '\'') out += '\\';
    out += c;
  }
  return out + "'";
}

// The tables bash and zsh complete from, each entry written in `form` (%s the
// table, %k the key, %v the value); returns every flag that takes a value.
std::string WriteTables(std::ostream& out, const CLI::App& root, const std::string& form) {
  const auto assign = [&](const std::string& table, const std::string& key,
                          const std::string& value) {
    std::string line = form;
    for (const auto& [mark, text] :
         {std::pair<std::string, std::string>{"%s", table}, {"%k", key}, {"%v", value}}) {
      line.replace(line.find(mark), mark.size(), text);
    }
    out << line;
  };
  std::vector<std::string> valued;
  for (const PathEntry& entry : Entries(root, valued)) {
    for (const auto& [flag, choices] : entry.choices) {
      assign("_tolvactl_choices", entry.key + ":" + flag, choices);
    }
    assign("_tolvactl_subcommands", entry.key, entry.words);
    assign("_tolvactl_flags", entry.key, entry.flags);
    if (entry.files) assign("_tolvactl_files", entry.key, "1");
  }
  return Join(valued);
}

}  // namespace

void WriteBashCompletion(std::ostream& out, const CLI::App& root) {
  out << "# bash completion for tolvactl, made by `tolvactl completion bash` from its\n"
         "# command definitions.\n"
         "declare -A _tolvactl_subcommands _tolvactl_flags _tolvactl_choices _tolvactl_files\n";
  const std::string valued = WriteTables(out, root, "%s[\"%k\"]=\"%v\"\n");
  out << "_tolvactl_valued=\" " << valued << " \"\n"
      << R"sh(_tolvactl() {
  local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD-1]} path=tolvactl word i
  for ((i = 1; i < COMP_CWORD; i++)); do
    word=${COMP_WORDS[i]}
    if [[ $word != -* && -n ${_tolvactl_subcommands["$path $word"]+set} ]]; then
      path="$path $word"
    fi
  done
  if [[ $prev == -t || $prev == --terminal ]]; then
    COMPREPLY=($(compgen -W "$("${COMP_WORDS[0]}" terminal-names 2>/dev/null)" -- "$cur"))
    return
  fi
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
    if [[ -n ${_tolvactl_files[$path]:-} ]]; then COMPREPLY+=($(compgen -f -- "$cur")); fi
  fi
}
complete -F _tolvactl tolvactl
)sh";
}

void WriteZshCompletion(std::ostream& out, const CLI::App& root) {
  out << "#compdef tolvactl\n"
         "# zsh completion for tolvactl, made by `tolvactl completion zsh` from its command\n"
         "# definitions. Installed in a folder of $fpath as _tolvactl, or sourced.\n"
         "typeset -gA _tolvactl_subcommands _tolvactl_flags _tolvactl_choices _tolvactl_files\n";
  const std::string valued = WriteTables(out, root, "%s+=(\"%k\" \"%v\")\n");
  out << "typeset -g _tolvactl_valued=\" " << valued << " \"\n"
      << R"sh(# The words to offer after the words typed before the current one ($@, the
# program first): in reply, and _tolvactl_want files, terminals or nothing.
_tolvactl_words() {
  local path=tolvactl word prev=${@[-1]}
  for word in "${@[2,-1]}"; do
    if [[ $word != -* && -n ${_tolvactl_subcommands[$path $word]+set} ]]; then
      path="$path $word"
    fi
  done
  reply=() _tolvactl_want=
  if [[ $prev == -t || $prev == --terminal ]]; then
    _tolvactl_want=terminals
  elif [[ $prev == -* && $_tolvactl_valued == *" $prev "* ]]; then
    local choices=${_tolvactl_choices[$path:$prev]:-${_tolvactl_choices[tolvactl:$prev]:-}}
    if [[ -n $choices ]]; then reply=(${=choices}); else _tolvactl_want=files; fi
  else
    reply=(${=_tolvactl_subcommands[$path]} ${=_tolvactl_flags[$path]})
    [[ -n ${_tolvactl_files[$path]:-} ]] && _tolvactl_want=files
  fi
}
_tolvactl() {
  local -a reply
  local _tolvactl_want
  _tolvactl_words "${(@)words[1,CURRENT-1]}"
  case $_tolvactl_want in
    terminals) reply=(${(f)"$($words[1] terminal-names 2>/dev/null)"}) ;;
    files) _files ;;
  esac
  (( ${#reply} )) && compadd -a reply
}
if [[ ${zsh_eval_context[-1]} == loadautofunc ]]; then
  _tolvactl "$@"
else
  compdef _tolvactl tolvactl
fi
)sh";
}

void WriteFishCompletion(std::ostream& out, const CLI::App& root) {
  out << "# fish completion for tolvactl, made by `tolvactl completion fish` from its\n"
         "# command definitions.\n"
         "complete -c tolvactl -f\n"
         "set -g __tolvactl_paths";
  Walk(root, "", [&](const CLI::App&, const std::string& path) {
    if (!path.empty()) out << ' ' << FishQuoted("tolvactl " + path);
  });
  out << R"sh(
# The subcommand path the words typed so far name ("tolvactl bells set").
function __tolvactl_path
    set -l path tolvactl
    for word in (commandline -opc)[2..-1]
        if not string match -q -- '-*' $word; and contains -- "$path $word" $__tolvactl_paths
            set path "$path $word"
        end
    end
    echo $path
end
function __tolvactl_at
    test (__tolvactl_path) = "$argv[1]"
end
)sh";
  // One option's line: its names, its value (choices, terminals or a file).
  const auto option_line = [&](const std::string& condition, const CLI::Option& option) {
    out << "complete -c tolvactl" << condition;
    bool terminal = false;
    for (const std::string& name : Names(option)) {
      out << (name.size() == 2 ? " -s " + name.substr(1) : " -l " + name.substr(2));
      terminal = terminal || NamesTerminal(name);
    }
    if (terminal) {
      out << " -x -a '(tolvactl terminal-names 2>/dev/null)'";
    } else if (const std::string choices = Choices(option); !choices.empty()) {
      out << " -x -a " << FishQuoted(choices);
    } else if (TakesValue(option)) {
      out << " -r -F";
    }
    out << " -d " << FishQuoted(option.get_description()) << '\n';
  };
  // Target and output flags are taken at every level: no condition.
  for (const CLI::Option* option : Flags(root)) option_line("", *option);
  Walk(root, "", [&](const CLI::App& app, const std::string& path) {
    const std::string key = path.empty() ? "tolvactl" : "tolvactl " + path;
    const std::string condition = " -n " + FishQuoted("__tolvactl_at " + FishQuoted(key));
    for (const CLI::App* sub : Shown(app)) {
      out << "complete -c tolvactl" << condition << " -a " << FishQuoted(sub->get_name()) << " -d "
          << FishQuoted(sub->get_description()) << '\n';
    }
    for (const CLI::Option* positional : Positionals(app)) {
      if (const std::string choices = Choices(*positional); !choices.empty()) {
        out << "complete -c tolvactl" << condition << " -a " << FishQuoted(choices) << '\n';
      }
      if (NamesFile(*positional)) out << "complete -c tolvactl" << condition << " -F\n";
    }
    if (path.empty()) return;
    for (const CLI::Option* option : Flags(app)) {
      if (!IsHelp(*option)) option_line(condition, *option);
    }
  });
}

}  // namespace tolvactl
