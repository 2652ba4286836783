#include "handlers/logs/log_state.h"

#include <tolvasim/state.h>

#include <fstream>
#include <iterator>
#include <stdexcept>

#include "handlers/logs/calendar.h"
#include "handlers/logs/generate.h"
#include "handlers/logs/wire.h"

namespace tolvasim::logs {

using nlohmann::json;

namespace {

// The 0 for an empty log is what the generators take to mean that there is no earlier record.
uint32_t LastTime(const auto& records) { return records.empty() ? 0 : records.back().time; }

// The callback gets the request and the time of the last record, so the new records continue the
// log in time order. The request is dropped afterwards; if it were kept, the next command would
// add as many records again and HeldRecords would count them twice.
template <typename Book>
void ApplyGenerate(Book& book, auto generate) {
  if (!book.generate) return;
  auto made = generate(*book.generate, LastTime(book.records));
  book.records.insert(book.records.end(), made.begin(), made.end());
  book.generate.reset();
}

// Times travel as "YYYY-MM-DD HH:MM:SS" text, or as the raw count.
json TimeJson(uint32_t time) { return TimeText(time); }

// A string that is not a valid calendar time is not rejected here but handed on to ReadNumber,
// like a value that is no string.
uint32_t ReadTime(const json& value) {
  if (value.is_string()) {
    if (const auto time = ParseTimeText(value.get<std::string>())) return *time;
  }
  return ReadNumber(value);
}

// Only a missing key takes the fallback; a null value goes to ReadNumber, unlike in MaybeNumber.
uint32_t Optional(const json& in, const char* key, uint32_t fallback = 0) {
  return in.contains(key) ? ReadNumber(in.at(key)) : fallback;
}

// No value is kept apart from 0: a terminal field of 0 is written out and comes back as 0, not as
// absent.
std::optional<uint32_t> MaybeNumber(const json& in, const char* key) {
  if (!in.contains(key) || in.at(key).is_null()) return std::nullopt;
  return ReadNumber(in.at(key));
}

// Leaving a zero out loses nothing as long as from_json reads the missing field as 0, so this does
// not suit a field with another default.
void PutNonZero(json& out, const char* key, uint32_t value) {
  if (value != 0) out[key] = value;
}

// The whole file is read once, at the load, so later changes to it are not seen. A file that
// cannot be opened throws, and the exception passes out through from_json.
std::vector<uint8_t> ReadRaw(const std::string& file) {
  std::ifstream stream(file, std::ios::binary);
  if (!stream) throw std::runtime_error("cannot read the raw log " + file);
  return {std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
}

// A raw file is saved by name, without its bytes, and a pending generation as its request. The
// counted flag is not saved.
template <typename Book>
void BookToJson(json& out, const Book& book) {
  out["read_position"] = book.read_position;
  out["records"] = book.records;
  if (book.generate)
    out["generate"] = {{"count", book.generate->count}, {"seed", book.generate->seed}};
  if (!book.raw_file.empty()) out["raw_file"] = book.raw_file;
}

// Expects a freshly reset book: absent keys leave their members as they are, except the read
// position, which becomes 0.
template <typename Book>
void BookFromJson(const json& in, Book& book) {
  book.encoded.Forget();
  book.read_position = Optional(in, "read_position");
  if (in.contains("records")) in.at("records").get_to(book.records);
  if (in.contains("generate")) {
    const json& generation = in.at("generate");
    book.generate = LogGeneration{Optional(generation, "count"), Optional(generation, "seed", 1)};
  }
  if (in.contains("raw_file")) {
    book.raw_file = in.at("raw_file").get<std::string>();
    book.raw = ReadRaw(book.raw_file);
  }
}

}  // namespace

// The pending generation is carried out first, so punches come after it in the log. With a period
// of 500 ms and 1750 ms gone, 3 punches are due; if 2 were added before, one more follows. An
// erase does not lower the punch count, so erased punches do not come back.
void Materialise(GeneralLogBook& book, const Identity& identity, uint32_t clock_now) {
  const GeneralLayout layout = FormatsOf(identity).general;
  ApplyGenerate(book, [&](const LogGeneration& generation, uint32_t after) {
    return GenerateGeneral(generation.count, generation.seed, layout, book.extended_verify, after);
  });
  if (book.punch_every_ms == 0) return;
  // The steady clock keeps the pace even when the system clock is set; the time in the records
  // comes from clock_now.
  const auto now = std::chrono::steady_clock::now();
  // Without an origin from a load the count starts now, so this call adds no punch.
  if (!book.punch_origin) book.punch_origin = now;
  const auto elapsed =
      std::chrono::duration_cast<std::chrono::milliseconds>(now - *book.punch_origin).count();
  const uint64_t due = static_cast<uint64_t>(elapsed) / book.punch_every_ms;
  // Punches that fell due while nobody asked all carry the time they are seen.
  for (; book.punches < due; ++book.punches) {
    book.records.push_back(Punch(book.punches, clock_now, layout, book.extended_verify));
  }
}

void Materialise(SuperLogBook& book, const Identity& identity) {
  const SuperLayout layout = FormatsOf(identity).super;
  ApplyGenerate(book, [&](const LogGeneration& generation, uint32_t after) {
    return GenerateSuper(generation.count, generation.seed, layout, after);
  });
}

// Leaves the book unchanged, so punches that fell due since the last Materialise are not counted.
// For a raw file, bytes after the last full record are ignored: 20 bytes of 8-byte records count
// as 2.
uint32_t HeldRecords(const GeneralLogBook& book, const Identity& identity) {
  if (!book.raw_file.empty())
    return static_cast<uint32_t>(book.raw.size() / FormatsOf(identity).general_size);
  return static_cast<uint32_t>(book.records.size() + (book.generate ? book.generate->count : 0));
}

uint32_t HeldRecords(const SuperLogBook& book, const Identity& identity) {
  if (!book.raw_file.empty())
    return static_cast<uint32_t>(book.raw.size() / FormatsOf(identity).super_size);
  return static_cast<uint32_t>(book.records.size() + (book.generate ? book.generate->count : 0));
}

// Clearing counted keeps a fetch after the erase from moving the read position because of an
// earlier count query. The raw file name must go along with the bytes, since the name decides
// which source is counted and served.
template <typename Book>
void EraseBook(Book& book) {
  book.records.clear();
  book.read_position = 0;
  book.generate.reset();
  book.raw_file.clear();
  book.raw.clear();
  book.counted = false;
  book.encoded.Forget();
}

void EraseLog(GeneralLogBook& book) { EraseBook(book); }
void EraseLog(SuperLogBook& book) { EraseBook(book); }

void ForgetEncoded(GeneralLogBook& book) { book.encoded.Forget(); }
void ForgetEncoded(SuperLogBook& book) { book.encoded.Forget(); }

// verify is written even when it is 0, because a missing verify is read back as 1.
void to_json(json& out, const GeneralRecord& r) {
  out = json{{"time", TimeJson(r.time)}, {"enroll", r.enroll}, {"verify", r.verify}};
  PutNonZero(out, "status", r.status);
  PutNonZero(out, "high", r.high);
  PutNonZero(out, "extension", r.extension);
  PutNonZero(out, "extension2", r.extension2);
  if (r.terminal) out["terminal"] = *r.terminal;
  if (r.enroll_terminal) out["enroll_terminal"] = *r.enroll_terminal;
}

// Every field may be left out: it is then 0 (the verify method 1), so "{}"
// is a record too.
void from_json(const json& in, GeneralRecord& r) {
  r = GeneralRecord{};
  r.time = in.contains("time") ? ReadTime(in.at("time")) : 0;
  r.enroll = Optional(in, "enroll");
  r.verify = Optional(in, "verify", 1);
  r.status = Optional(in, "status");
  r.high = Optional(in, "high");
  r.extension = Optional(in, "extension");
  r.extension2 = Optional(in, "extension2");
  r.terminal = MaybeNumber(in, "terminal");
  r.enroll_terminal = MaybeNumber(in, "enroll_terminal");
}

void to_json(json& out, const SuperRecord& r) {
  out = json{{"time", TimeJson(r.time)},
             {"manager", r.manager},
             {"target", r.target},
             {"manipulation", r.manipulation},
             {"backup", r.backup}};
  if (r.manager_terminal) out["manager_terminal"] = *r.manager_terminal;
  if (r.target_terminal) out["target_terminal"] = *r.target_terminal;
}

void from_json(const json& in, SuperRecord& r) {
  r = SuperRecord{};
  r.time = in.contains("time") ? ReadTime(in.at("time")) : 0;
  r.manager = Optional(in, "manager");
  r.target = Optional(in, "target");
  r.manipulation = Optional(in, "manipulation");
  r.backup = Optional(in, "backup");
  r.manager_terminal = MaybeNumber(in, "manager_terminal");
  r.target_terminal = MaybeNumber(in, "target_terminal");
}

void to_json(json& out, const GeneralLogBook& book) {
  out = json::object();
  BookToJson(out, book);
  out["extended_verify"] = book.extended_verify;
  if (book.punch_every_ms != 0) out["punch_every_ms"] = book.punch_every_ms;
}

// The reset comes first, so nothing of an earlier log, its punch count included, survives a load.
void from_json(const json& in, GeneralLogBook& book) {
  book = GeneralLogBook{};
  BookFromJson(in, book);
  if (in.contains("extended_verify")) book.extended_verify = in.at("extended_verify").get<bool>();
  book.punch_every_ms = Optional(in, "punch_every_ms");
  // The origin is not saved, so punching starts over at the load and the time between save and
  // load yields no punches.
  if (book.punch_every_ms != 0) book.punch_origin = std::chrono::steady_clock::now();
}

void to_json(json& out, const SuperLogBook& book) {
  out = json::object();
  BookToJson(out, book);
}

void from_json(const json& in, SuperLogBook& book) {
  book = SuperLogBook{};
  BookFromJson(in, book);
}

}  // namespace tolvasim::logs
