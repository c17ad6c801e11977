// The Radiance HDR driver's module entry: the shared image file driver,
// keeping float rows, with the RGBE writer; it reads nothing.
#include "hd_state.h"

namespace
{

constexpr LtNat32 kVersion = 0x07048326;
constexpr LtNat32 kBuildTime = 0x41669AA2;
// Writes (0x200), files (0x10).
constexpr LtNat32 kCapability = 0x210;

} // namespace

extern const RlImageFileFormat kRlHdrFormat;
const RlImageFileFormat kRlHdrFormat{"lidrvhdr", ".hdr",     RL_HDR_MODULE,    kCapability,
                                     kVersion,   kBuildTime, LiEntryDriverHdr, true,
                                     RlHdrWrite, nullptr,    nullptr};

LtStatus LiEntryDriverHdr(LtNat32 query, LtData *answer)
{
    return RlImageFileDriver<kRlHdrFormat>::Entry(query, answer);
}
