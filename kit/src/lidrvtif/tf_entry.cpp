// The TIFF driver's module entry: the shared image file driver with the
// TIFF writer and reader.
#include "tf_state.h"

namespace
{

constexpr LtNat32 kVersion = 0x07041319;
constexpr LtNat32 kBuildTime = 0x4017D78A;
// Reads and writes (0x100, 0x200), files (0x10).
constexpr LtNat32 kCapability = 0x310;

} // namespace

extern const RlImageFileFormat kRlTifFormat;
const RlImageFileFormat kRlTifFormat{
    "lidrvtif", ".tif",     RL_TIF_MODULE,        kCapability,         kVersion, kBuildTime, LiEntryDriverTif,
    false,      RlTifWrite, LiDriverTifInputTest, LiDriverTifInputData};

LtStatus LiEntryDriverTif(LtNat32 query, LtData *answer)
{
    return RlImageFileDriver<kRlTifFormat>::Entry(query, answer);
}
