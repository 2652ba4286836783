/*
 * Maps a terminal's family and version to one row that holds the record size, transfer form and
 * decoder for both logs. A read finds its row by index, receives the records with that row's
 * variant and, once it closes, leaves the index in the log list; later gets turn the index back
 * into a decoder and stride. The rows are searched in order, so narrow version rows must stand
 * before wider rows of the same family, and the catch-all must stay last.
 */
#include "logs/log_dispatch.h"

#include <array>

#include "logs/general_decoders.h"
#include "logs/super_decoders.h"

namespace tolva::logs {
namespace {

// The read variants: record size, acknowledgement, blocks.
constexpr ReadVariant kBaselineGeneral{8, true, false};
constexpr ReadVariant kBaselineSuper{12, true, false};
// Without acknowledgement the reader goes straight from the records to the closing reply and sends
// no count.
constexpr ReadVariant kFamily1General{8, false, false};
constexpr ReadVariant kFamily1Super{12, false, false};
// The size is the distance between records in the area, not the span the decoder uses: DecodeS16M
// reads nothing past byte 10, yet the next record starts at 16.
constexpr ReadVariant kFamily5Super{16, true, false};
constexpr ReadVariant k9ByteGeneral{9, true, false};
constexpr ReadVariant k12ByteGeneral{12, true, false};
constexpr ReadVariant k13ByteGeneral{13, true, false};
constexpr ReadVariant k20ByteSuper{20, true, false};
// With two blocks the reader first takes 8 bytes holding two counts, whose sum must equal the
// number of records announced.
constexpr ReadVariant kFamily7GeneralShort{12, true, true};
constexpr ReadVariant kFamily7GeneralLong{16, true, true};
constexpr ReadVariant kFamily7SuperShort{16, true, true};
constexpr ReadVariant kFamily7SuperLong{20, true, true};
constexpr ReadVariant kFamily8GeneralVersion1{16, true, true};
constexpr ReadVariant kFamily8General{12, true, true};
constexpr ReadVariant kFamily8SuperVersion1{24, true, true};
constexpr ReadVariant kFamily8Super{16, true, true};

using enum VersionTest;

// Tried in order. Within a family the version tests run as listed; the
// family 3 row for version 0x221 differs from the one for 0x200 and above
// only in the general log.
constexpr std::array<LogDispatchRow, 19> kRows{{
    {FamilyMatch::Of(1), {kFamily1General, DecodeG8F1}, {kFamily1Super, DecodeS12}},
    {FamilyMatch::OfVersion(2, Is, 0x12),
     {k13ByteGeneral, DecodeG13EWithVG16},
     {k20ByteSuper, DecodeS20WWithT16}},
    {FamilyMatch::Of(2), {k9ByteGeneral, DecodeG9N}, {kBaselineSuper, DecodeS1227WithT16}},
    {FamilyMatch::OfVersion(3, Is, 0x312),
     {k13ByteGeneral, DecodeG13EWithVG19},
     {k20ByteSuper, DecodeS20WWithT20}},
    {FamilyMatch::OfVersion(3, Is, 0x221),
     {k12ByteGeneral, DecodeG12M},
     {kBaselineSuper, DecodeS1227WithT24}},
    {FamilyMatch::OfVersion(3, AtLeast, 0x200),
     {k13ByteGeneral, DecodeG13TFormN},
     {kBaselineSuper, DecodeS1227WithT24}},
    {FamilyMatch::Of(3), {k9ByteGeneral, DecodeG9T}, {kBaselineSuper, DecodeS1227WithT20}},
    {FamilyMatch::Of(4), {k9ByteGeneral, DecodeG9L}, {kBaselineSuper, DecodeS1227M}},
    {FamilyMatch::Of(5), {kBaselineGeneral, DecodeG8L}, {kFamily5Super, DecodeS16M}},
    {FamilyMatch::Of(6), {kBaselineGeneral, DecodeG8L}, {kBaselineSuper, DecodeS12M}},
    {FamilyMatch::OfVersion(7, Below, 0x10),
     {kFamily7GeneralShort, DecodeGF7Short},
     {kFamily7SuperShort, DecodeSF7Short}},
    {FamilyMatch::Of(7), {kFamily7GeneralLong, DecodeGF7Long}, {kFamily7SuperLong, DecodeSF7Long}},
    {FamilyMatch::OfVersion(8, Is, 1),
     {kFamily8GeneralVersion1, DecodeGF8Version1},
     {kFamily8SuperVersion1, DecodeSF8Version1}},
    {FamilyMatch::Of(8), {kFamily8General, DecodeGF8}, {kFamily8Super, DecodeSF8}},
    {FamilyMatch::Of(9), {k12ByteGeneral, DecodeG12B}, {kBaselineSuper, DecodeS1220}},
    {FamilyMatch::OfVersion(10, AtLeast, 0x800),
     {k9ByteGeneral, DecodeG9TType10},
     {kBaselineSuper, DecodeS1227WithT20}},
    {FamilyMatch::Of(10), {k9ByteGeneral, DecodeG9X}, {kBaselineSuper, DecodeS1227WithT20}},
    {FamilyMatch::Of(11), {k13ByteGeneral, DecodeG13TFormX}, {kBaselineSuper, DecodeS1227WithT24}},
    // Family 0 and any family code from 12 up.
    {FamilyMatch::Any(), {kBaselineGeneral, DecodeG8}, {kBaselineSuper, DecodeS12}},
}};

}  // namespace

std::span<const LogDispatchRow> LogDispatchTable() { return kRows; }

// Family 3 with version 0x221 also satisfies the 0x200-and-above test, and gets DecodeG12M only
// because its own row comes first. Version 0x250 passes over that row and lands on
// DecodeG13TFormN.
const LogDispatchRow& FindLogDispatch(int32_t device_type, int32_t device_version) {
  const LogDispatchRow* row = FirstMatch(kRows, device_type, device_version);
  // The last row doubles as the fallback, so callers get a valid reference for any input.
  return row != nullptr ? *row : kRows.back();
}

uint32_t LogDispatchRowOf(const MachineContext& context) {
  // The subtraction holds only because FindLogDispatch returns a reference into kRows itself,
  // never to a copy. Family 1 gives 0 and the catch-all gives 18.
  return static_cast<uint32_t>(&FindLogDispatch(context.DeviceType, context.DeviceVersion) -
                               kRows.data());
}

}  // namespace tolva::logs
