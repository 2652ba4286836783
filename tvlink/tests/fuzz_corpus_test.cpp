// The transport's kept fuzz corpora through their runners, and a few
// mutations of each input: every build (the sanitizer ones too) runs what
// the fuzzer keeps, so that a crasher added to a corpus stays found. Nothing
// here may crash, hang, leak or race.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "decoder_input.h"
#include "exchange_input.h"
#include "handshake_input.h"
#include "relay_input.h"

namespace tvlink {
namespace {

using Bytes = std::vector<uint8_t>;
using Runner = void (*)(std::span<const uint8_t>);

std::vector<Bytes> Corpus(const std::string& name) {
  std::vector<Bytes> inputs;
  for (const auto& entry :
       std::filesystem::directory_iterator(std::filesystem::path(TVLINK_FUZZ_CORPUS) / name)) {
    std::ifstream file(entry.path(), std::ios::binary);
    inputs.emplace_back(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  }
  return inputs;
}

struct Target {
  const char* corpus;
  Runner run;
};

class FuzzCorpus : public ::testing::TestWithParam<Target> {};

TEST_P(FuzzCorpus, KeptInputsAndTheirMutationsEndCleanly) {
  const std::vector<Bytes> inputs = Corpus(GetParam().corpus);
  ASSERT_GE(inputs.size(), 3u) << "the kept corpus is missing";
  for (const Bytes& input : inputs) GetParam().run(input);
  std::mt19937 random(14);
  for (int i = 0; i < 40; ++i) {
    Bytes input = inputs[random() % inputs.size()];
    for (int change = 0; change < 3 && !input.empty(); ++change) {
      input[random() % input.size()] = static_cast<uint8_t>(random());
    }
    GetParam().run(input);
  }
}

INSTANTIATE_TEST_SUITE_P(Transport, FuzzCorpus,
                         ::testing::Values(Target{"handshake", fuzz::RunHandshakeInput},
                                           Target{"decoder", fuzz::RunDecoderInput},
                                           Target{"exchange", fuzz::RunExchangeInput},
                                           Target{"relay", fuzz::RunRelayInput}),
                         [](const auto& param) { return std::string(param.param.corpus); });

}  // namespace
}  // namespace tvlink
