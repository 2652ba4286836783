// tolvactl xml send|get|add: tagged-text requests to a terminal, and one
// field of a text read or appended, for scripts.
#include <algorithm>
#include <iostream>

#include "admin_call.h"
#include "command.h"
#include "name_text.h"
#include "tagged_text.h"
#include "whole_number.h"

namespace {

using tolvactl::Failure;
using tolvactl::TaggedText;
using tolvactl::TextBstr;
using tolvactl::UsageError;

// Kinds of values, as the helpers name them.
const std::vector<std::string> kKinds = {"int", "bool", "string", "binary", "unicode", "multi"};

// Writes two upper-case digits per byte, high half first: the byte 0x3F gives "3F".
std::string HexOf(const std::vector<uint8_t>& bytes) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string digits;
  for (const uint8_t byte : bytes) {
    digits += kDigits[byte >> 4];
    digits += kDigits[byte & 15];
  }
  return digits;
}

std::vector<uint8_t> BytesOf(const std::string& hex) {
  std::vector<uint8_t> bytes;
  if (hex.size() % 2 != 0) throw UsageError("binary values are pairs of hexadecimal digits");
  for (size_t i = 0; i < hex.size(); i += 2) {
    try {
      size_t used = 0;
      bytes.push_back(static_cast<uint8_t>(std::stoul(hex.substr(i, 2), &used, 16)));
      if (used != 2) throw std::invalid_argument(hex);
    } catch (const std::exception&) {
      throw UsageError("'" + hex + "' is not hexadecimal");
    }
  }
  return bytes;
}

// The field's value as text, or nothing when the text does not hold it.
std::optional<std::string> Get(TaggedText& text, const std::string& tag, const std::string& kind,
                               int32_t length) {
  TextBstr name(tag);
  BSTR value = nullptr;
  std::optional<int32_t> read;
  if (kind == "int" || kind == "bool") {
    read = tolvactl::ReadField([&] {
      return kind == "int" ? _XML_ParseInt(text.get(), *name.get())
                           : _XML_ParseBoolean(text.get(), *name.get());
    });
    if (!read) return std::nullopt;
    return std::to_string(*read);
  }
  if (kind == "binary") {
    // The reader says nothing of how many bytes it decoded, and leaves the
    // rest of the buffer alone: decoded into one buffer of 0x00 and one of
    // 0xFF, the decoded bytes are where the two agree.
    std::vector<uint8_t> zeros(static_cast<size_t>(length), 0x00);
    std::vector<uint8_t> ones(static_cast<size_t>(length), 0xFF);
    for (std::vector<uint8_t>* bytes : {&zeros, &ones}) {
      read = tolvactl::ReadField(
          [&] { return _XML_ParseBinaryByte(text.get(), *name.get(), bytes->data(), length); });
      if (!read) return std::nullopt;
    }
    const auto decoded = std::mismatch(zeros.begin(), zeros.end(), ones.begin()).first;
    zeros.erase(decoded, zeros.end());
    return HexOf(zeros);
  }
  read = tolvactl::ReadField([&] {
    if (kind == "string") return _XML_ParseString(text.get(), *name.get(), &value);
    if (kind == "unicode") return _XML_ParseBinaryUnicode(text.get(), *name.get(), &value, length);
    return _XML_ParseMultiUnicode(text.get(), *name.get(), &value, length);
  });
  if (!read || *read == 0) return std::nullopt;
  return tolvactl::TakeText(value);
}

int32_t Add(TaggedText& text, const std::string& tag, const std::string& kind,
            const std::string& value) {
  TextBstr name(tag);
  if (kind == "int" || kind == "bool") {
    int32_t number = 0;
    try {
      number = static_cast<int32_t>(std::stol(value, nullptr, 0));
    } catch (const std::exception&) {
      throw UsageError("'" + value + "' is not a number");
    }
    return kind == "int" ? _XML_AddInt(text.get(), *name.get(), number)
                         : _XML_AddBoolean(text.get(), *name.get(), number);
  }
  if (kind == "binary") {
    std::vector<uint8_t> bytes = BytesOf(value);
    return _XML_AddBinaryByte(text.get(), *name.get(), bytes.data(),
                              static_cast<int32_t>(bytes.size()));
  }
  TextBstr content(value);
  if (kind == "unicode") return _XML_AddBinaryUnicode(text.get(), *name.get(), content.get());
  if (kind == "string") return _XML_AddString(text.get(), *name.get(), *content.get());
  throw UsageError("multi-byte fields come from terminals: there is no Add for them");
}

}  // namespace

TOLVACTL_COMMAND(xml) {
  auto* command = app.add_subcommand("xml", "tagged-text requests and fields");
  command->require_subcommand(1);
  static std::string file, tag, kind = "string", value;
  static int32_t length = 1024;

  auto* send = command->add_subcommand("send", "send a tagged-text request, print the response");
  send->add_option("file", file, "the request, - for standard input")->required();
  send->callback([&globals] {
    const auto connection = tolvactl::Connection::Open(globals.target, tolvactl::Effect::kChanges);
    std::string request = tolvactl::ReadTextFile(file);
    TaggedText text(request);
    // A request names the connection it travels on; one that names none
    // goes to the terminal tolvactl connected.
    if (!tolvactl::ReadField(
            [&] { return _XML_ParseInt(text.get(), *TextBstr("MachineID").get()); })) {
      tolvactl::Require(
          _XML_AddInt(text.get(), *TextBstr("MachineID").get(), connection->Machine()) == 1,
          connection->Machine(), "adding MachineID");
    }
    const std::optional<int32_t> sent = tolvactl::ReadField(
        [&] { return _GeneralOperationXML(connection->Machine(), text.get()); });
    if (!sent) throw Failure("the request lacks a field this terminal needs (REQUEST or UserName)");
    tolvactl::Require(*sent == 1, connection->Machine(), "the request");
    if (globals.json) {
      tolvactl::Report report;
      report.Add("response", text.Utf8());
      report.Print(std::cout, true);
    } else {
      std::cout << text.Utf8();
    }
  });

  auto* get = command->add_subcommand("get", "print one field of a tagged text");
  get->add_option("file", file, "the text, - for standard input")->required();
  get->add_option("tag", tag, "the field's name")->required();
  get->add_option("--kind", kind, "int, bool, string (default), binary, unicode or multi")
      ->check(CLI::IsMember(kKinds));
  tolvactl::WholeNumber(
      get->add_option("--length", length, "bytes to decode of a binary, unicode or multi field"), 0,
      1 << 20);
  get->callback([&globals] {
    TaggedText text(tolvactl::ReadTextFile(file));
    const std::optional<std::string> found = Get(text, tag, kind, length);
    if (!found) throw Failure("no valid " + tag + " field in the text");
    if (globals.json) {
      // Keyed by the tag as it is: a dot in it nests nothing.
      std::cout << tolvactl::JsonText({{tag, *found}}, 2) << '\n';
    } else {
      std::cout << *found << "\n";
    }
  });

  auto* add = command->add_subcommand("add", "append one field to a tagged text, print it");
  add->add_option("file", file, "the text, - for standard input")->required();
  add->add_option("tag", tag, "the field's name")->required();
  add->add_option("value", value, "the value (binary: hexadecimal digits)")->required();
  add->add_option("--kind", kind, "int, bool, string (default), binary or unicode")
      ->check(CLI::IsMember(kKinds));
  add->callback([&globals] {
    TaggedText text(tolvactl::ReadTextFile(file));
    if (Add(text, tag, kind, value) != 1) throw Failure("the text is full (524288 bytes)");
    if (globals.json) {
      tolvactl::Report report;
      report.Add("text", text.Utf8());
      report.Print(std::cout, true);
    } else {
      std::cout << text.Utf8();
    }
  });
}
