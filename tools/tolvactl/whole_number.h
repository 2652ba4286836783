// The one check of a number given on the command line: a whole number within
// a range, refused before anything is sent with words that name the flag (or
// argument) and the range ("--machine takes a whole number 1..255, not '0'").
#pragma once

#include <CLI/CLI.hpp>
#include <cstdint>
#include <string>

namespace tolvactl {

// "takes a whole number 1..255": the words a description can reuse.
std::string WholeNumberWords(int64_t low, int64_t high);

// `text` as a number in low..high; else a UsageError naming `name` (a flag,
// an argument or a field of a file) and the range.
int64_t WholeNumberOf(const std::string& name, const std::string& text, int64_t low, int64_t high);

// Adds that check to `option` and returns it, for chaining.
CLI::Option* WholeNumber(CLI::Option* option, int64_t low, int64_t high);

// An enroll number: the widest of the families' ranges (credential_slots.h).
CLI::Option* EnrollNumberOption(CLI::Option* option);

}  // namespace tolvactl
