// Texture generation over scenes of 16, 32 and 64 flat quads (each its own
// primitive, so each its own texture file of 10 x 10 texels through the
// TIFF driver): one generate and one restore an iteration, into a folder
// in /tmp emptied after every run. The time should grow with the number
// of primitives, no faster, also with the quads four to a group.
#include "dr_drivr.h"
#include "liitface.h"
#include "ligeom.h"
#include "limultit.h"
#include "lidrvtif.h"
#include "lipoly.h"
#include "lirenadv.h"
#include "lishaddb.h"
#include "lishader.h"
#include "lishslte.h"
#include "litexgen.h"
#include "liview.h"
#include "si_entry.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

LI_EXPORT LtStatus LiEntryTransforms(LtNat32 query, LtData *answer);
LI_EXPORT LtStatus LiEntryStandardRenderer(LtNat32 query, LtData *answer);
LI_EXPORT LtStatus LiEntryRLAIO(LtNat32 query, LtData *answer);

namespace
{

struct Kit
{
    Kit()
    {
        LiSystemInitialise();
        for (LtEntryFunc entry :
             {LiEntryMultiThread, LiEntryRLAIO, LiEntryShaderDatabase, LiEntryView, LiEntryGeometry,
              LiEntryTransforms, LiEntryPolygons, LiEntryShader, LiEntryInterfaces, LiEntryStandardRenderer,
              LiEntryAdvancedRenderer, LiEntryDriver, LiEntryDriverTif, LiEntryTexGen})
            ok = ok && LiInstallModule(entry) == 0;
        ok = ok && LiSystemStart() == 0 && LiModuleIsInitialised(5, 0) == 0;
        rls_shader_arguments_dictionary();
        rls_plain_colour();
        rls_matte_reflectance();
        rls_wrapped_image_colour();
        rls_constant_reflectance();
        char pattern[] = "/tmp/benchtexgenXXXXXX";
        ok = ok && mkdtemp(pattern);
        folder = pattern;
        const std::string base = folder + "/text";
        const LtData name = RlDataText(base.c_str());
        ok = ok && LiControlSet(kRlTexGenBaseName, &name) == 0;
        _LtDriver *tif = LiDriverFindFromName("lidrvtif");
        const LtData driver = RlDataPointer(tif);
        ok = ok && tif && LiControlSet(kRlTexGenDriver, &driver) == 0;
    }
    ~Kit() { std::filesystem::remove_all(folder); }
    bool ok = true;
    std::string folder;
};

Kit &TheKit()
{
    static Kit kit;
    return kit;
}

// Bakes and restores range(0) quads, each a primitive of the list or,
// with grouped, four to a group (each group then one entry whose members
// are baked through its expansion).
void BakeAndRestore(benchmark::State &state, bool grouped)
{
    Kit &kit = TheKit();
    if (!kit.ok) {
        state.SkipWithError("the kit could not be set up");
        return;
    }
    std::vector<LtPrimitive> quads, groups;
    for (int i = 0; i < state.range(0); ++i) {
        const double x = 2.0 * i;
        const double positions[12] = {x, 0, 0, x + 1, 0, 0, x + 1, 1, 0, x, 1, 0};
        const LtNat32 ids[1] = {LI_PROP_VERT_WORLD};
        const double *data[1] = {positions};
        if (LtPrimitive p = LiPrimitiveCreatePolygon(4, 1, ids, data))
            quads.push_back(p);
    }
    for (size_t i = 0; grouped && i < quads.size(); i += 4) {
        LtReference *members =
            LiPrimitiveListCreate(LtNat32(std::min<size_t>(4, quads.size() - i)), &quads[i]);
        if (LtPrimitive g = members ? LiPrimitiveCreateGroup(members) : nullptr)
            groups.push_back(g);
        if (members)
            LiPrimitiveReferenceDestroy(members, 0);
    }
    const std::vector<LtPrimitive> &entries = grouped ? groups : quads;
    LtReference *list =
        LiPrimitiveListCreate(LtNat32(entries.size()), const_cast<LtPrimitive *>(entries.data()));
    LiPrimitiveListSet(list);
    for (auto _ : state) {
        if (LiExecute(kRlTexGenGenerate) != 0 || LiExecute(kRlTexGenRestore) != 0) {
            state.SkipWithError("a pass failed");
            break;
        }
        state.PauseTiming();
        for (const auto &entry : std::filesystem::directory_iterator(kit.folder))
            std::filesystem::remove(entry.path());
        state.ResumeTiming();
    }
    LiPrimitiveListSet(nullptr);
    LiPrimitiveReferenceDestroy(list, 0);
    for (LtPrimitive g : groups)
        LiPrimitiveDestroy(g);
    for (LtPrimitive p : quads)
        LiPrimitiveDestroy(p);
    state.counters["primitives"] = double(state.range(0));
}

void BM_BakeAndRestore(benchmark::State &state)
{
    BakeAndRestore(state, false);
}
BENCHMARK(BM_BakeAndRestore)->Arg(16)->Arg(32)->Arg(64)->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_BakeGroupsAndRestore(benchmark::State &state)
{
    BakeAndRestore(state, true);
}
BENCHMARK(BM_BakeGroupsAndRestore)->Arg(16)->Arg(32)->Arg(64)->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
