// The PostScript driver's module entry: the shared image file driver with
// the PostScript writer; it reads nothing.
#include "ps_state.h"

namespace
{

constexpr LtNat32 kVersion = 0x07041319;
constexpr LtNat32 kBuildTime = 0x4017D78B;
// Writes (0x200), files (0x10).
constexpr LtNat32 kCapability = 0x210;

} // namespace

extern const RlImageFileFormat kRlPsFormat;
const RlImageFileFormat kRlPsFormat{"lidrvps",       ".ps", RL_PS_MODULE, kCapability, kVersion, kBuildTime,
                                    LiEntryDriverPS, false, RlPsWrite,    nullptr,     nullptr};

LtStatus LiEntryDriverPS(LtNat32 query, LtData *answer)
{
    return RlImageFileDriver<kRlPsFormat>::Entry(query, answer);
}
