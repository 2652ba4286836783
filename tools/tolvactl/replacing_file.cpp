#include "replacing_file.h"

#include <array>
#include <random>
#include <streambuf>

#include "failure.h"
#include "file_system.h"

namespace tolvactl {

namespace fsys = file_system;

// The stream's buffer over the new file's descriptor: it keeps the first
// failure's reason, and writes nothing after it.
class ReplacingFile::Sink : public std::streambuf {
 public:
  // `crlf`: each line end is written as CR LF.
  Sink(int fd, bool crlf) : fd_(fd), crlf_(crlf) {
    setp(buffer_.data(), buffer_.data() + buffer_.size());
  }
  ~Sink() override { Close(false); }
  Sink(const Sink&) = delete;
  Sink& operator=(const Sink&) = delete;

  // Writes what is buffered and closes; the reason of the first failure,
  // empty when every byte reached the file.
  const std::string& Finish(bool sync) {
    Drain();
    if (!Close(sync) && failure_.empty()) failure_ = fsys::LastErrorWords();
    return failure_;
  }

 protected:
  int_type overflow(int_type c) override {
    if (!Drain()) return traits_type::eof();
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    *pptr() = traits_type::to_char_type(c);
    pbump(1);
    return c;
  }
  int sync() override { return Drain() ? 0 : -1; }

 private:
  bool Drain() {
    const auto size = static_cast<size_t>(pptr() - pbase());
    setp(buffer_.data(), buffer_.data() + buffer_.size());
    if (!failure_.empty()) return false;
    std::string_view bytes(buffer_.data(), size);
    std::string lines;
    if (crlf_) {
      for (const char c : bytes) {
        if (c == '\n') lines += '\r';
        lines += c;
      }
      bytes = lines;
    }
    if (!bytes.empty() && !fsys::WriteAll(fd_, bytes.data(), bytes.size())) {
      failure_ = fsys::LastErrorWords();
      return false;
    }
    return true;
  }
  bool Close(bool sync) {
    if (fd_ < 0) return true;
    const int fd = fd_;
    fd_ = -1;
    return fsys::Close(fd, sync);
  }

  int fd_;
  bool crlf_;
  std::string failure_;
  std::array<char, 64 * 1024> buffer_;
};

namespace {

// A name no file has had yet, most likely: the random part is tried again
// when a file holds it.
std::string PartName(const std::string& path, std::mt19937& random) {
  static constexpr char kLetters[] =
      "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  std::string name = path + ".";
  for (int i = 0; i < 6; ++i) name += kLetters[random() % (sizeof kLetters - 1)];
  return name + ".part";
}

Failure CannotWrite(const std::string& path, const std::string& reason) {
  return Failure("cannot write " + path + ": " + reason);
}

}  // namespace

ReplacingFile::ReplacingFile(const std::string& path, Mode mode) : path_(path), stream_(nullptr) {
#ifdef _WIN32
  const bool crlf = mode == Mode::kText;
#else
  const bool crlf = false;
  (void)mode;
#endif
  int fd = -1;
  if (fsys::IsDevice(path)) {
    written_ = path;
    fd = fsys::OpenDevice(path);
  } else {
    target_ = fsys::Resolved(path);
    std::mt19937 random(std::random_device{}());
    bool taken = true;
    for (int attempt = 0; fd < 0 && taken && attempt < 100; ++attempt) {
      written_ = PartName(target_, random);
      fd = fsys::CreateNew(written_, target_, &taken);
    }
  }
  if (fd < 0) throw CannotWrite(path_, fsys::LastErrorWords());
  sink_ = std::make_unique<Sink>(fd, crlf);
  stream_.rdbuf(sink_.get());
}

ReplacingFile::~ReplacingFile() {
  if (!committed_) Discard();
}

void ReplacingFile::Discard() {
  if (!sink_) return;
  sink_->Finish(false);
  if (written_ != path_) fsys::Remove(written_);
  sink_.reset();
}

void ReplacingFile::Commit() {
  const bool in_place = written_ == path_;
  const std::string failure = sink_->Finish(!in_place);
  if (!failure.empty()) {
    Discard();
    throw CannotWrite(path_, failure);
  }
  if (!in_place && !fsys::Replace(written_, target_)) {
    const std::string reason = fsys::LastErrorWords();
    Discard();
    throw CannotWrite(path_, reason);
  }
  committed_ = true;
  sink_.reset();
}

void WriteWholeFile(const std::string& path, std::string_view bytes, ReplacingFile::Mode mode) {
  ReplacingFile file(path, mode);
  file.Stream().write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  file.Commit();
}

}  // namespace tolvactl
