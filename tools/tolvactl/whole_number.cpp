#include "whole_number.h"

#include <charconv>

#include "credential_slots.h"
#include "failure.h"

namespace tolvactl {

std::string WholeNumberWords(int64_t low, int64_t high) {
  return "takes a whole number " + std::to_string(low) + ".." + std::to_string(high);
}

int64_t WholeNumberOf(const std::string& name, const std::string& text, int64_t low, int64_t high) {
  int64_t value = 0;
  const char* end = text.data() + text.size();
  const auto [stop, status] = std::from_chars(text.data(), end, value);
  if (text.empty() || status != std::errc() || stop != end || value < low || value > high) {
    throw UsageError(name + " " + WholeNumberWords(low, high) + ", not '" + text + "'");
  }
  return value;
}

CLI::Option* WholeNumber(CLI::Option* option, int64_t low, int64_t high) {
  // CLI11 puts "NAME: " before the words a check returns, and runs the check
  // before it converts the text; the words are thrown whole instead, so that
  // they read as a sentence and a number CLI11 cannot convert gets them too.
  const std::string name = option->get_name();
  return option->check(CLI::Validator(
      [name, low, high](const std::string& text) {
        WholeNumberOf(name, text, low, high);
        return std::string();
      },
      std::to_string(low) + ".." + std::to_string(high)));
}

CLI::Option* EnrollNumberOption(CLI::Option* option) {
  return WholeNumber(option, kEnrollNumberRange.low, kEnrollNumberRange.high);
}

}  // namespace tolvactl
