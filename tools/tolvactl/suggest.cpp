/*
 * Explains a mistyped subcommand after CLI11 has failed to parse the command line. It finds the
 * deepest subcommand that was recognised, takes the first leftover word and looks among that
 * subcommand's children for a close name.
 */
#include "suggest.h"

#include <algorithm>
#include <vector>

namespace tolvactl {
namespace {

// Levenshtein distance with a single row: before step j, row[j] still holds the value from the
// previous row, and diagonal the one to its left. "inof" to "info" costs 2, as a swap counts as
// two substitutions.
size_t EditDistance(const std::string& a, const std::string& b) {
  std::vector<size_t> row(b.size() + 1);
  for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (size_t i = 1; i <= a.size(); ++i) {
    size_t diagonal = row[0];
    row[0] = i;
    for (size_t j = 1; j <= b.size(); ++j) {
      const size_t above = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
      diagonal = above;
    }
  }
  return row[b.size()];
}

// The deepest subcommand the command line chose.
CLI::App* Deepest(CLI::App& app) {
  CLI::App* at = &app;
  for (std::vector<CLI::App*> chosen = at->get_subcommands(); !chosen.empty();
       chosen = at->get_subcommands()) {
    at = chosen.front();
  }
  return at;
}

}  // namespace

std::string ClosestSubcommand(const CLI::App& parent, const std::string& word) {
  std::string best;
  // Starting at 3 with a strict comparison admits distances up to 2, and on a tie the first name
  // found stays.
  size_t best_distance = 3;
  for (const CLI::App* sub : parent.get_subcommands({})) {
    const std::string& name = sub->get_name();
    // A beginning of a name counts as one edit however much is missing, so "sett" would match
    // "settings", which is four edits away.
    const size_t distance =
        name.rfind(word, 0) == 0 && !word.empty() ? 1 : EditDistance(word, name);
    if (distance < best_distance) {
      best_distance = distance;
      best = name;
    }
  }
  return best;
}

std::string UnknownSubcommandWords(CLI::App& app) {
  CLI::App* parent = Deepest(app);
  const std::vector<std::string> extra = app.remaining();
  // Without subcommands to choose from, a leftover word is just a surplus argument, and one
  // starting with a dash is an option; both are left to the caller's other message.
  if (extra.empty() || parent->get_subcommands({}).empty() || extra.front().rfind('-', 0) == 0) {
    return std::string();
  }
  const std::string& word = extra.front();
  const std::string where = parent == &app ? "tolvactl" : "tolvactl " + parent->get_name();
  std::string words = "unknown subcommand '" + word + "' for " + where;
  if (const std::string meant = ClosestSubcommand(*parent, word); !meant.empty()) {
    words += "; did you mean '" + meant + "'?";
  }
  return words + " (tolvactl help" + (parent == &app ? "" : " " + parent->get_name()) +
         " lists them)";
}

}  // namespace tolvactl
