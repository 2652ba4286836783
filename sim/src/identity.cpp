#include <tolvasim/identity.h>

#include <array>

namespace tolvasim {
namespace {

// How one family's code is built: the fixed low bits, how many of them are
// fixed, and where the version goes. A family with version_shift 0 answers
// one exact code and carries no version.
struct CodeRule {
  int family;
  uint32_t fixed;
  uint32_t fixed_mask;
  int version_shift;
};

// Hosts test the rows in this order and a later match wins; no two rules
// overlap, so the order only matters for reading it against the host side.
constexpr std::array<CodeRule, 10> kRules = {{
    {2, 0x00000100u, 0x0000FFFFu, 16},
    {3, 0x00002960u, 0x0000FFFFu, 16},
    {4, 0x00002962u, 0x0000FFFFu, 16},
    {5, 0x00002910u, 0xFFFFFFFFu, 0},
    {6, 0x00002912u, 0xFFFFFFFFu, 0},
    {7, 0x00012910u, 0x00FFFFFFu, 24},
    {8, 0x00003600u, 0x0000FFFFu, 16},
    {9, 0x00001005u, 0x0000FFFFu, 16},
    {10, 0x0000A300u, 0x0000FFFFu, 16},
    {11, 0x0000A500u, 0x0000FFFFu, 16},
}};

const CodeRule* RuleFor(int family) {
  for (const CodeRule& rule : kRules) {
    if (rule.family == family) return &rule;
  }
  return nullptr;
}

}  // namespace

std::optional<Identity> IdentityOf(int family, uint32_t version, std::string* error) {
  auto fail = [&](std::string text) -> std::optional<Identity> {
    if (error) *error = std::move(text);
    return std::nullopt;
  };
  if (family < 0 || family >= kFamilyCount) return fail("family must be 0..11");
  const CodeRule* rule = RuleFor(family);
  if (rule == nullptr) {
    // Families 0 and 1 are the ones no code names; a version means nothing there.
    if (version != 0) return fail("families 0 and 1 carry no version");
    return Identity{family, 0, kUnclaimedCode};
  }
  if (rule->version_shift == 0) {
    if (version != 0) return fail("families 5 and 6 carry no version");
    return Identity{family, 0, rule->fixed};
  }
  const uint32_t version_limit = 1u << (32 - rule->version_shift);
  if (version >= version_limit) {
    return fail("family " + std::to_string(family) + " carries a version below " +
                std::to_string(version_limit));
  }
  return Identity{family, version, rule->fixed | (version << rule->version_shift)};
}

Identity IdentityFromCode(uint32_t code) {
  Identity identity{0, 0, code};
  for (const CodeRule& rule : kRules) {
    if ((code & rule.fixed_mask) != rule.fixed) continue;
    identity.family = rule.family;
    identity.version = rule.version_shift == 0 ? 0 : code >> rule.version_shift;
  }
  return identity;
}

}  // namespace tolvasim
