// Orientations of any bytes. An input whose first byte is 'B' holds an
// object stream read directly by the orientation reader into a fresh
// orientation, which then gives its transform; any other input is a stored
// light-studio tree read through LiEntityRead in either back end, whose
// studio element holds the "Orientation" element. Every input ends in a
// value or a clean failure, with no entity or transform left behind.
//
// With ORIENTATION_SEEDS set to a folder, the first run writes the seeds
// there: an orientation with every group of the stored form, bare and in a
// studio's tree of both forms.
#include "FakeGeometry.h"
#include "../tests/ShadingModuleEntries.h"
#include "liview.h"
#include "dr_drivr.h"
#include "lidrvjpg.h"
#include "FuzzByteStream.h"
#include "licrypto.h"
#include "lishaddb.h"
#include "liiomgr.h"
#include "liobject.h"
#include "lipoly.h"
#include "lirlaio.h"
#include "lixform.h"
#include "sn_api.h"
#include "sn_entty.h"
#include "sn_light.h"
#include "sn_orien.h"
#include "sn_store.h"
#include "ss_entry.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{

constexpr uint8_t kBareStream = 'B';

// Every group of the stored form: fixed bounds and frame, user scale,
// rotation and offset.
void Fill(RlOrientation *o)
{
    const double box[6] = {-1, 3, 0, 2, -2, 2};
    RlOrientationInitialise(o, 3, 1);
    if (RlOrientationSetBounds(o, box, 1, nullptr) != 0)
        std::abort();
    for (int i = 0; i < 3; ++i) {
        o->user_scale[i] = 1.5 + i;
        o->user_rotation[i] = 10.0 * (i + 1);
        o->user_offset[i] = -0.5 * i;
    }
    o->flags |= kRlOrientUserScale | kRlOrientRotation | kRlOrientUserOffset | kRlOrientBaseAligned;
}

void WriteSeeds(const char *folder)
{
    RlOrientation o{};
    Fill(&o);
    if (RlEntityWriteVersionApply(0x07010300) != 0)
        std::abort();
    RlObjectStream *w = RlObjectStreamCreate(kObjectStreamWrite);
    if (!w || RlObjectStreamHeader(w) != 0 || RlOrientationWrite(&o, w) != 0 ||
        RlObjectStreamWriteEnd(w) != 0)
        std::abort();
    std::vector<uint8_t> bare{kBareStream};
    bare.insert(bare.end(), RlObjectStreamBuffer(w), RlObjectStreamBuffer(w) + RlObjectStreamLength(w));
    RlObjectStreamClose(w, true);
    FuzzSaveSeed(folder, "bare", bare);
    LtEntity studio = LiEntityCreateLightStudio("studio");
    if (!studio)
        std::abort();
    Fill(RlLightStudioGetData(RlLightDataOf<RlLightStudioRecord>(studio)));
    for (const auto &[version, name] :
         {std::pair{0x07010300u, "stream-studio"}, std::pair{0x07040300u, "archive-studio"}}) {
        FuzzSetWriteVersion(version);
        std::vector<uint8_t> bytes;
        if (LiEntityWrite(studio, &bytes, FuzzOutputWrite, 0) != 0)
            std::abort();
        FuzzSaveSeed(folder, name, bytes);
    }
    LiEntityDestroy(studio);
}

bool Start()
{
    if (LiSystemInitialise() != 0)
        return false;
    for (LtEntryFunc entry :
         {LiEntryMemory, LiEntryShaderDatabase, LiEntryCrypto, LiEntryRLAIO, LiEntryObject, LiEntryIOManager,
          LiEntryView, LiEntryDriver, LiEntryDriverJPG, LiEntryGeometry, LiEntryTransforms, LiEntryPolygons,
          FakeNeighbourModulesEntry, LiEntryVirtualMachine, LiEntryShader, LiEntrySuperLiteShaders,
          LiEntryInterfaces, LiEntrySessionManager})
        if (LiInstallModule(entry) != 0)
            return false;
    if (LiSystemStart() != 0)
        return false;
    if (const char *folder = std::getenv("ORIENTATION_SEEDS"))
        WriteSeeds(folder);
    return true;
}

void ReadBare(const uint8_t *data, size_t size)
{
    FuzzReadBareStream(data, size, 1, [&](RlObjectStream *r) {
        RlOrientation o{};
        RlOrientationInitialise(&o, 0, 0);
        if (!(RlOrientationRead(&o, r) & 2)) {
            // Whatever was read gives a transform or none, never a fault.
            const double box[6] = {0, 1, 0, 1, 0, 1};
            if (LtTransform t = RlOrientationGetTransform(&o, box, nullptr))
                LiTransformDestroy(t);
        }
    });
}

} // namespace

// The kit lives for the whole run, made before the first input so that
// nothing of its own counts as an input's leak.
extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    if (!Start())
        std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const LtNat32 live = RlEntityLiveCount();
    const int transforms = FakeTransformsLive();
    if (size >= 1 && data[0] == kBareStream) {
        ReadBare(data, size);
    } else {
        FuzzInput in{data, size, 0};
        if (LtEntity e = LiEntityRead(&in, FuzzInputRead, 0))
            LiEntityDestroy(e);
    }
    if (RlEntityLiveCount() != live || FakeTransformsLive() != transforms)
        std::abort();
    return 0;
}
