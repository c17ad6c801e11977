// The Targa driver's module entry: the shared image file driver with the
// Targa writer; it reads nothing.
#include "tg_state.h"

namespace
{

constexpr LtNat32 kVersion = 0x07041319;
constexpr LtNat32 kBuildTime = 0x4017D788;
// Writes (0x200), files (0x10).
constexpr LtNat32 kCapability = 0x210;

} // namespace

extern const RlImageFileFormat kRlTgaFormat;
const RlImageFileFormat kRlTgaFormat{"lidrvtga", ".tga",     RL_TGA_MODULE,    kCapability,
                                     kVersion,   kBuildTime, LiEntryDriverTga, false,
                                     RlTgaWrite, nullptr,    nullptr};

LtStatus LiEntryDriverTga(LtNat32 query, LtData *answer)
{
    return RlImageFileDriver<kRlTgaFormat>::Entry(query, answer);
}
