// The bitmap driver's module entry: the shared image file driver with the
// bitmap writer and reader.
#include "bm_state.h"

namespace
{

constexpr LtNat32 kVersion = 0x07041319;
constexpr LtNat32 kBuildTime = 0x4017D787;
constexpr LtNat32 kCapability = 0x310;

} // namespace

extern const RlImageFileFormat kRlBmpFormat;
const RlImageFileFormat kRlBmpFormat{"lidrvbmp", ".bmp",         RL_BMP_MODULE,    kCapability,
                                     kVersion,   kBuildTime,     LiEntryDriverBmp, false,
                                     RlBmpWrite, RlBmpInputTest, RlBmpInputData};

LtStatus LiEntryDriverBmp(LtNat32 query, LtData *answer)
{
    return RlImageFileDriver<kRlBmpFormat>::Entry(query, answer);
}
