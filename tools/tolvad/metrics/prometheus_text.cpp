/*
 * Builds a metrics page in one growing string: Family appends a family's two header lines and
 * Sample appends one line per value, so a family's samples must follow its own Family call.
 */
#include "metrics/prometheus_text.h"

#include <cmath>
#include <cstdio>

namespace tolvad {
namespace {

// A double quote ends a label value but means nothing in help text, so only labels ask for it to
// be escaped.
std::string Escaped(const std::string& text, bool quote) {
  std::string out;
  for (const char c : text) {
    if (c == '\\') {
      out += "\\\\";
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '"' && quote) {
      out += "\\\"";
    } else {
      out += c;
    }
  }
  return out;
}

// Seventeen digits let a reader get the same double back: 0.1 is written 0.10000000000000001.
std::string Number(double value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "+Inf" : "-Inf";
  char text[64];
  std::snprintf(text, sizeof text, "%.17g", value);
  return text;
}

}  // namespace

void PrometheusText::Family(const std::string& name, const std::string& type,
                            const std::string& help) {
  text_ += "# HELP " + name + " " + Escaped(help, false) + "\n# TYPE " + name + " " + type + "\n";
}

void PrometheusText::Sample(const std::string& name, const Labels& labels, double value) {
  text_ += name;
  if (!labels.empty()) {
    text_ += "{";
    for (size_t i = 0; i < labels.size(); ++i) {
      if (i > 0) text_ += ",";
      text_ += labels[i].first + "=\"" + Escaped(labels[i].second, true) + "\"";
    }
    text_ += "}";
  }
  text_ += " " + Number(value) + "\n";
}

}  // namespace tolvad
