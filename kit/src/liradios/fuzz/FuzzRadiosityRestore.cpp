// Saved solutions restored onto a fixed scene (two facing unit squares lit
// by a point light between them): any bytes go to the restore through the
// mesh reader, and a restored solution takes one more step and is reset,
// so that whatever a restore accepts the solver can run on. Seeds are the
// writer's saves of that scene: stepless, during meshing, after a step,
// with a pending batch, and the pending batch under every older version
// number. With TK_RESTORE_SEEDS naming a folder, the target writes them
// there and stops.
#include "../tests/RadiosityLights.h"
#include "ge_model.h"
#include "ligeom.h"
#include "ligeops.h"
#include "liiomgr.h"
#include "limemman.h"
#include "limeshio.h"
#include "liobject.h"
#include "liradios.h"
#include "lishaddb.h"
#include "lishader.h"
#include "lishslte.h"
#include "liview.h"
#include "rp_sarch.h"
#include "rp_entity.h"
#include "rp_shoot.h"
#include "rp_state.h"
#include "rp_swords.h"
#include "si_light.h"
#include "si_slist.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

LI_EXPORT LtStatus LiEntryVirtualMachine(LtNat32 query, LtData *answer);
LI_EXPORT LtStatus LiEntryShader(LtNat32 query, LtData *answer);
LI_EXPORT LtStatus LiEntryMeshIO(LtNat32 query, LtData *answer);

namespace
{

int g_polls = 0, g_period = 0;
LtStatus Poll()
{
    ++g_polls;
    return g_period && g_polls == g_period ? 1 : 0;
}

LtPrimitive Square(double z, bool up, LtMaterial material)
{
    static const LtNat32 kIds[] = {LI_PROP_PRIM_POLYS, LI_PROP_PRIM_VERTS, LI_PROP_PRIM_MATERIAL,
                                   LI_PROP_POLY_VREFS, LI_PROP_POLY_NEXT,  LI_PROP_VERT_WORLD,
                                   LI_PROP_VERT_NEXT};
    LtContents contents = LiContentsMatch(static_cast<LtNat32>(std::size(kIds)), kIds);
    LtPrimitive p = contents ? LiPrimitiveCreate(contents, LI_PRIM_TYPE_MESH) : nullptr;
    if (!p)
        std::abort();
    const double corners[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    RlGenericReference *ring = nullptr;
    for (int k = 0; k < 4; ++k) {
        const double *c = corners[up ? k : 3 - k];
        void *v = LiVertexCreate(p);
        double *at = RlModelDoubles(p, v, LI_PROP_VERT_WORLD);
        at[0] = c[0];
        at[1] = c[1];
        at[2] = z;
        RlVertexRingInsert(p, v);
        ring = LiGenericReferenceAppend(ring, LiGenericReferenceCreate(v));
    }
    void *polygon = LiPolygonCreate(p);
    RlModelSetLink(p, polygon, LI_PROP_POLY_VREFS, ring);
    RlPolygonRingInsert(p, polygon, nullptr);
    LiPrimitiveSetMaterial(p, material);
    return p;
}

// What a reset puts back that the scene's solves rely on.
void Settings()
{
    RlRadiosityState *s = RlRadiosityStateGet();
    const LtData off = RlDataNat32(0, LtTypeBoolean);
    LiControlSet(0x60002, &off);
    LiRadiosityRefinementSetCriterion(s->global, LI_RP_CRIT_ADAP_MESHING, &off);
    // Coarse patches, so that the saves stay some kilobytes.
    const LtData large = RlDataReal(1e30, LtTypeFloat);
    LiRadiosityRefinementSetCriterion(s->global, LI_RP_CRIT_MAX_AREA, &large);
    s->interrupt = reinterpret_cast<LtFunc>(Poll);
    s->updateBudget = 0;
    g_polls = g_period = 0;
}

LtStatus Solve(double percent, int period)
{
    const LtData target = RlDataReal(percent, LtTypeFloat);
    LiControlSet(0x60026, &target);
    g_polls = 0;
    g_period = period;
    const LtStatus status = LiExecute(0x60007);
    g_period = 0;
    return status;
}

void Write(const std::string &path, const std::vector<unsigned char> &bytes)
{
    FILE *f = std::fopen(path.c_str(), "wb");
    if (!f || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size() || std::fclose(f) != 0)
        std::abort();
}

std::vector<unsigned char> Save()
{
    std::vector<unsigned char> bytes;
    if (RlRadiositySaveToMemory(&bytes) != 0)
        std::abort();
    return bytes;
}

// The writer's saves of the scene at each stage, and the pending batch's
// under versions 1 to 6.
void WriteSeeds(const std::string &folder)
{
    Write(folder + "/stepless", Save());
    // The first poll that stops meshing, and one that stops a batch after
    // the first step.
    bool meshing = false;
    for (int period = 1; period < 50 && !meshing; ++period) {
        meshing = Solve(50, period) == 64 && RlRadiosityStateGet()->meshingStage < 6;
        if (meshing)
            Write(folder + "/meshing", Save());
        LiExecute(0x60003);
        Settings();
    }
    if (!meshing)
        std::abort();
    if (Solve(30, 0) != 0)
        std::abort();
    Write(folder + "/solved", Save());
    bool batch = false;
    for (int period = 1; period < 200 && !batch; ++period) {
        LiExecute(0x60003);
        Settings();
        batch = Solve(30, 0) == 0 && Solve(95, period) == 64 && RlRadiosityShootPendingBatch() &&
                RlRadiosityShootResumeEntity() != RlRadiosityEntitiesFirst();
    }
    if (!batch)
        std::abort();
    std::vector<unsigned char> pending = Save();
    Write(folder + "/pending", pending);
    LtInt32 words[kRlStateWords];
    RlRadiosityStateWordsFill(words);
    size_t at = 0;
    while (at + sizeof words <= pending.size() && std::memcmp(pending.data() + at, words, sizeof words) != 0)
        ++at;
    if (at + sizeof words > pending.size())
        std::abort();
    for (LtInt32 version = 1; version < kRlStateWordsVersion; ++version) {
        std::memcpy(pending.data() + at, &version, sizeof version);
        Write(folder + "/version-" + std::to_string(version), pending);
    }
    LiExecute(0x60003);
}

bool Start()
{
    LiSystemInitialise();
    for (LtStatus (*entry)(LtNat32, LtData *) :
         {LiEntryMemory, LiEntryObject, LiEntryIOManager, LiEntryMeshIO, LiEntryShaderDatabase,
          LiEntryVirtualMachine, LiEntryGeometry, LiEntryGeometryOperators, LiEntryView, LiEntryShader,
          LiEntrySuperLiteShaders, LiEntryRadiosity, RadiosityLightsEntry})
        LiInstallModule(entry);
    LiSystemStart();
    LtMaterial material = LiMaterialCreate();
    LiMaterialSetShaderByPrototype(material, 0x50001, "plain");
    LiMaterialSetShaderByPrototype(material, 0x50002, "matte");
    LtData grey{};
    grey.type = LtTypeColour;
    grey.value.v[0] = grey.value.v[1] = grey.value.v[2] = 0.6;
    LiShaderSetArg(LiMaterialGetShader(material, 0x50001), "colour", &grey);
    LtReference *list = nullptr;
    for (LtPrimitive p : {Square(0, true, material), Square(1, false, material)})
        list = LiPrimitiveReferenceAppend(list, LiPrimitiveReferenceCreate(p));
    LiPrimitiveListSet(list);
    LtShader light = LiShaderCreate(0x50008, "point");
    LtData place{};
    place.type = LtTypePoint;
    place.value.v[0] = place.value.v[1] = place.value.v[2] = 0.5;
    LiShaderSetArg(light, "location", &place);
    LiLightListSet(LiShaderReferenceAppend(nullptr, LiShaderReferenceCreate(light)));
    Settings();
    if (const char *folder = std::getenv("TK_RESTORE_SEEDS")) {
        WriteSeeds(folder);
        // Not through exit: the fuzzer would take that for a crash.
        std::_Exit(0);
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const bool started = Start();
    if (!started || size > (1u << 20))
        return 0;
    if (RlRadiosityRestoreFromMemory(data, size) == 0) {
        // Whatever was accepted runs on: one step, then the reset.
        Solve(95, 5);
        LiRadiosityGetSolution();
    }
    LiExecute(0x60003);
    Settings();
    return 0;
}
