#include <tolvasim/capture_file.h>

#include <chrono>
#include <stdexcept>
#include <vector>

namespace tolvasim {
// Named, not anonymous: the simulator compiles in unity batches.
namespace capture_file_detail {

constexpr uint32_t kLinkTypeRaw = 101;
constexpr uint32_t kSnapLength = 262144;
constexpr size_t kIpHeader = 20;
constexpr size_t kTcpHeader = 20;
constexpr uint32_t kLoopback = 0x7F000001;  // 127.0.0.1

void PutLe32(std::vector<uint8_t>& out, uint32_t value) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}
void PutBe16(uint8_t* out, uint32_t value) {
  out[0] = static_cast<uint8_t>(value >> 8);
  out[1] = static_cast<uint8_t>(value);
}
void PutBe32(uint8_t* out, uint32_t value) {
  PutBe16(out, value >> 16);
  PutBe16(out + 2, value & 0xFFFF);
}

// The Internet checksum's running sum of 16-bit big-endian words.
uint32_t Sum(std::span<const uint8_t> bytes, uint32_t sum = 0) {
  size_t i = 0;
  for (; i + 1 < bytes.size(); i += 2) sum += (uint32_t{bytes[i]} << 8) | bytes[i + 1];
  if (i < bytes.size()) sum += uint32_t{bytes[i]} << 8;
  return sum;
}
uint16_t Fold(uint32_t sum) {
  while (sum >> 16) sum = (sum & 0xFFFF) + (sum >> 16);
  return static_cast<uint16_t>(~sum);
}

}  // namespace capture_file_detail

namespace cf = capture_file_detail;

std::shared_ptr<CaptureFile> CaptureFile::Create(const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) throw std::runtime_error("--pcap: cannot write " + path);
  std::shared_ptr<CaptureFile> capture(new CaptureFile(file));
  std::vector<uint8_t> header;
  cf::PutLe32(header, 0xA1B2C3D4);      // microsecond timestamps
  cf::PutLe32(header, 2 | (4u << 16));  // version 2.4
  cf::PutLe32(header, 0);               // time zone
  cf::PutLe32(header, 0);               // accuracy
  cf::PutLe32(header, cf::kSnapLength);
  cf::PutLe32(header, cf::kLinkTypeRaw);
  if (std::fwrite(header.data(), 1, header.size(), file) != header.size() || std::fflush(file)) {
    throw std::runtime_error("--pcap: cannot write " + path);
  }
  return capture;
}

CaptureFile::~CaptureFile() { std::fclose(file_); }

uint16_t CaptureFile::NextClientPort() {
  std::lock_guard lock(mutex_);
  return static_cast<uint16_t>(49152 + (streams_++ % 16384));
}

void CaptureFile::Write(const Segment& segment, std::span<const uint8_t> bytes) {
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(now).count();
  const size_t total = cf::kIpHeader + cf::kTcpHeader + bytes.size();

  std::vector<uint8_t> record;
  record.reserve(16 + total);
  cf::PutLe32(record, static_cast<uint32_t>(micros / 1000000));
  cf::PutLe32(record, static_cast<uint32_t>(micros % 1000000));
  cf::PutLe32(record, static_cast<uint32_t>(total));
  cf::PutLe32(record, static_cast<uint32_t>(total));
  record.resize(16 + cf::kIpHeader + cf::kTcpHeader);

  std::lock_guard lock(mutex_);
  uint8_t* ip = record.data() + 16;
  ip[0] = 0x45;  // IPv4, 5 words of header
  cf::PutBe16(ip + 2, static_cast<uint32_t>(total));
  cf::PutBe16(ip + 4, ip_id_++);
  cf::PutBe16(ip + 6, 0x4000);  // don't fragment
  ip[8] = 64;                   // time to live
  ip[9] = 6;                    // TCP
  cf::PutBe32(ip + 12, cf::kLoopback);
  cf::PutBe32(ip + 16, cf::kLoopback);
  cf::PutBe16(ip + 10, cf::Fold(cf::Sum({ip, cf::kIpHeader})));

  uint8_t* tcp = ip + cf::kIpHeader;
  cf::PutBe16(tcp, segment.source_port);
  cf::PutBe16(tcp + 2, segment.destination_port);
  cf::PutBe32(tcp + 4, segment.sequence);
  cf::PutBe32(tcp + 8, segment.acknowledgement);
  tcp[12] = (cf::kTcpHeader / 4) << 4;
  tcp[13] = segment.flags;
  cf::PutBe16(tcp + 14, 65535);  // window
  // The pseudo-header: both addresses, the protocol and the TCP length.
  uint32_t sum = cf::Sum({ip + 12, 8}) + 6 + static_cast<uint32_t>(cf::kTcpHeader + bytes.size());
  sum = cf::Sum({tcp, cf::kTcpHeader}, sum);
  sum = cf::Sum(bytes, sum);
  cf::PutBe16(tcp + 16, cf::Fold(sum));

  std::fwrite(record.data(), 1, record.size(), file_);
  if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), file_);
  std::fflush(file_);  // whole records even if the simulator is killed
}

}  // namespace tolvasim
