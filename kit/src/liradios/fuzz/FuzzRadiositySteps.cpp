// Random scenes through the solution steps: the bytes give a few
// triangles and quadrilaterals (degenerate, zero-area and not-a-number
// corners among them), a point light, a refinement record's criteria and
// the step settings (element sampling among them) and whether the
// primitives stand alone, in a group or in an instance (either moved by a
// transform of its own) or as what a procedural primitive makes; the target meshes
// (0x60005), shoots three steps (0x60001) under an interrupt that stops
// every few polls, converges (0x60007), takes the direct light out and
// puts it back, restarts and steps again, then resets; adaptive
// subdivision is on for some scenes. The bytes are read as
// 16-bit words, so the coordinates stay small and meshes stay bounded.
#include "../tests/RadiosityLights.h"
#include "ge_model.h"
#include "ligeom.h"
#include "ligeops.h"
#include "limemman.h"
#include "liradios.h"
#include "lishaddb.h"
#include "lishader.h"
#include "lishslte.h"
#include "liview.h"
#include "lixform.h"
#include "rp_state.h"
#include "si_light.h"
#include "si_slist.h"

#include <cmath>
#include <cstring>
#include <vector>

LI_EXPORT LtStatus LiEntryVirtualMachine(LtNat32 query, LtData *answer);
LI_EXPORT LtStatus LiEntryShader(LtNat32 query, LtData *answer);
LI_EXPORT LtStatus LiPrimitiveSetTransform(_LtPrimitive *primitive, LtTransform transform);
LI_EXPORT LtTransform LiPrimitiveGetTransform(_LtPrimitive *primitive);

namespace
{

// The procedural class's members: its expansion makes a copy of each,
// carrying the procedural primitive's transform and the mark of what an
// expansion made, as a host's procedural geometry does.
std::vector<LtPrimitive> *g_members = nullptr;
LtReference *ExpandMembers(LtPrimitive procedural, void *, LtContents, LtNat32)
{
    LtReference *out = nullptr;
    for (LtPrimitive member : *g_members) {
        LtPrimitive copy = LiPrimitiveCopy(member, nullptr);
        if (!copy)
            break;
        LiPrimitiveSetTransform(copy, LiPrimitiveGetTransform(procedural));
        LiPrimitiveSetFlags(copy, LiPrimitiveGetFlags(copy) | 0x400);
        out = LiPrimitiveReferenceAppend(out, LiPrimitiveReferenceCreate(copy));
    }
    return out;
}

bool Start()
{
    LiSystemInitialise();
    for (LtStatus (*entry)(LtNat32, LtData *) :
         {LiEntryMemory, LiEntryShaderDatabase, LiEntryVirtualMachine, LiEntryGeometry, LiEntryTransforms,
          LiEntryGeometryOperators, LiEntryView, LiEntryShader, LiEntrySuperLiteShaders, LiEntryRadiosity,
          RadiosityLightsEntry})
        LiInstallModule(entry);
    LiSystemStart();
    // Groups hold transforms of their own.
    const LtData own = RlDataNat32(1, LtTypeBoolean);
    LiControlSet(0xF0001, &own);
    return true;
}

struct Reader
{
    const uint8_t *data;
    size_t size, at = 0;
    unsigned Word()
    {
        unsigned w = 0;
        if (at + 2 <= size)
            w = data[at] | (data[at + 1] << 8);
        at += 2;
        return w;
    }
    // A coordinate in -4..4, or not a number for the word 0xFFFF.
    double Coordinate()
    {
        const unsigned w = Word();
        return w == 0xFFFF ? std::nan("") : (double(w) / 65535.0 - 0.5) * 8.0;
    }
};

int g_polls = 0, g_period = 0;
LtStatus Poll()
{
    ++g_polls;
    return g_period && g_polls % g_period == 0 ? 1 : 0;
}

LtPrimitive Polygon(Reader &in, int corners, LtMaterial material)
{
    static const LtNat32 kIds[] = {LI_PROP_PRIM_POLYS, LI_PROP_PRIM_VERTS, LI_PROP_PRIM_MATERIAL,
                                   LI_PROP_POLY_VREFS, LI_PROP_POLY_NEXT,  LI_PROP_VERT_WORLD,
                                   LI_PROP_VERT_NEXT};
    LtContents contents = LiContentsMatch(static_cast<LtNat32>(std::size(kIds)), kIds);
    LtPrimitive p = contents ? LiPrimitiveCreate(contents, LI_PRIM_TYPE_MESH) : nullptr;
    if (!p)
        return nullptr;
    RlGenericReference *ring = nullptr;
    for (int k = 0; k < corners; ++k) {
        void *v = LiVertexCreate(p);
        if (!v)
            break;
        double *at = RlModelDoubles(p, v, LI_PROP_VERT_WORLD);
        for (int i = 0; i < 3; ++i)
            at[i] = in.Coordinate();
        RlVertexRingInsert(p, v);
        ring = LiGenericReferenceAppend(ring, LiGenericReferenceCreate(v));
    }
    void *polygon = LiPolygonCreate(p);
    if (polygon && RlModelSetLink(p, polygon, LI_PROP_POLY_VREFS, ring))
        RlPolygonRingInsert(p, polygon, nullptr);
    LiPrimitiveSetMaterial(p, material);
    return p;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const bool started = Start();
    (void)started;
    Reader in{data, size};
    RlRadiosityState *s = RlRadiosityStateGet();
    if (!s)
        return 0;

    LtMaterial material = LiMaterialCreate();
    LiMaterialSetShaderByPrototype(material, 0x50001, "plain");
    LiMaterialSetShaderByPrototype(material, 0x50002, "matte");

    std::vector<LtPrimitive> primitives;
    LtReference *list = nullptr;
    const int count = 1 + in.Word() % 6;
    for (int n = 0; n < count; ++n)
        if (LtPrimitive p = Polygon(in, 3 + in.Word() % 2, material)) {
            primitives.push_back(p);
            list = LiPrimitiveReferenceAppend(list, LiPrimitiveReferenceCreate(p));
        }
    LiPrimitiveListSet(list);

    LtShader light = LiShaderCreate(0x50008, "point");
    LtShaderReference *lights = nullptr;
    if (light && (in.Word() & 1)) {
        LtData place{};
        place.type = LtTypePoint;
        for (double &c : place.value.v)
            c = in.Coordinate();
        LiShaderSetArg(light, "location", &place);
        LtData fall = RlDataNat32(in.Word() % 6, LtTypeEnum);
        LiShaderSetArg(light, "fall off", &fall);
        lights = LiShaderReferenceAppend(lights, LiShaderReferenceCreate(light));
    }
    LiLightListSet(lights);

    // Criteria of the global record from the words: accuracies up to
    // 1e30, areas no smaller than a hundredth of the scene and counts
    // below 3 (the initial elements grow four times a level), so that the meshes stay small enough for a run (a
    // converging solve shoots about as many batches as there are patches,
    // each into every vertex).
    const unsigned criteria = in.Word() % 8;
    for (unsigned k = 0; k < criteria; ++k) {
        const LtNat32 criterion = in.Word() % 19;
        const unsigned w = in.Word();
        LtData value = RlDataNat32(w % 3, LtTypeNat32);
        if (criterion == 2 || criterion == 14)
            value = RlDataReal(w % 7 == 0 ? 1e30 : double(w) / 1000.0, LtTypeFloat);
        else if (criterion == 3 || criterion == 4 || criterion == 13)
            value = RlDataReal(w % 7 == 0 ? 1e30 : 0.01 + double(w) / 1000.0, LtTypeFloat);
        else if (criterion == 0 || criterion == 1 || criterion >= 15)
            value = RlDataNat32(w & 1, LtTypeBoolean);
        else if (criterion == 10 || criterion == 11)
            value = RlDataNat32(w % 4, LtTypeEnum);
        LiRadiosityRefinementSetCriterion(s->global, criterion, &value);
    }
    // Shadows need a ray tracer this kit does not start.
    const LtData off = RlDataNat32(0, LtTypeBoolean);
    LiControlSet(0x60002, &off);
    LiRadiosityRefinementSetCriterion(s->global, LI_RP_CRIT_ADAP_MESHING, &off);
    LtData shooters = RlDataNat32(in.Word() % 5, LtTypeNat32);
    LiControlSet(0x60027, &shooters);
    // Targets up to 90 %: the last per cent of a converging solve takes
    // more batches than a run should.
    LtData target = RlDataReal(double(in.Word() % 91), LtTypeFloat);
    LiControlSet(0x60026, &target);
    s->interrupt = reinterpret_cast<LtFunc>(Poll);
    s->updateBudget = 10;
    g_polls = 0;
    g_period = static_cast<int>(in.Word() % 8);
    // Element sampling or vertex receiving, chosen before the scene is made.
    const unsigned form = in.Word();
    const LtData sampling = RlDataNat32(form & 1, LtTypeBoolean);
    LiControlSet(0x6002B, &sampling);
    // Adaptive subdivision in either storage mode for some scenes, under an
    // element limit that keeps a run short.
    if (form & 16) {
        const LtData on = RlDataNat32(1, LtTypeBoolean), limit = RlDataNat32(3000, LtTypeNat32);
        LiRadiosityRefinementSetCriterion(s->global, LI_RP_CRIT_ADAP_MESHING, &on);
        LiRadiosityRefinementSetCriterion(s->global, LI_RP_CRIT_MAX_ELEMENTS, &limit);
    }
    // The primitives as they are, in a group, as an instance's members or
    // as what a procedural primitive makes; the compound moved by a
    // transform of its own when asked.
    LtPrimitive compound = nullptr;
    LtReference *compoundList = nullptr;
    LtTransform moved = nullptr;
    static LtProceduralClass procedural = nullptr;
    if (!procedural && (procedural = LiProceduralClassCreate()))
        LiProceduralClassSetCallBack(procedural, 3, reinterpret_cast<LtFunc>(ExpandMembers));
    g_members = &primitives;
    if ((form & 6) && list) {
        compound = (form & 6) == 6 && procedural ? LiPrimitiveCreateProcedural(procedural, nullptr)
                   : (form & 2)                  ? LiPrimitiveCreateGroup(list)
                                                 : LiPrimitiveCreateInstance(list);
        if (compound && (form & 8) && (moved = LiTransformCreate())) {
            const LtFloat by[3] = {double(in.Word() % 9) - 4, 0.5, -1};
            LiTransformTranslate(moved, by);
            LiPrimitiveSetTransform(compound, moved);
        }
        if (compound) {
            compoundList = LiPrimitiveReferenceCreate(compound);
            LiPrimitiveListSet(compoundList);
        }
    }
    LtReference *shown = compoundList ? compoundList : list;

    LtData few = RlDataNat32(2, LtTypeNat32);
    LiControlSet(0x60001, &few);
    LiExecute(0x60005);
    for (int k = 0; k < 3; ++k)
        LiExecute(0x60001);
    // A converging solve shoots about one batch per patch into every
    // vertex: only a small mesh converges within a run. A bounded number
    // of calls, each interrupted one resuming.
    for (int k = 0; k < 10 && s->elements <= 2000; ++k)
        if (LiExecute(0x60007) != 64)
            break;
    // Direct light out of the solution and back in, over the solution's
    // list as an application shows it.
    if (auto *solution = static_cast<LtReference *>(LiRadiosityGetSolution())) {
        LiPrimitiveListSet(solution);
        LiExecute(0x6000A);
        LiExecute(0x6000B);
        LiPrimitiveListSet(shown);
    }
    LiExecute(0x60004);
    LiExecute(0x60009);
    LiExecute(0x60003);

    s->interrupt = nullptr;
    LiLightListSet(nullptr);
    if (lights)
        LiShaderReferenceDestroy(lights, 0);
    if (light)
        LiShaderDestroy(light);
    LiPrimitiveListSet(nullptr);
    if (compoundList)
        LiPrimitiveReferenceDestroy(compoundList, 0);
    if (compound)
        LiPrimitiveDestroy(compound);
    if (moved)
        LiTransformDestroy(moved);
    g_members = nullptr;
    if (list)
        LiPrimitiveReferenceDestroy(list, 0);
    for (LtPrimitive p : primitives)
        LiPrimitiveDestroy(p);
    LiMaterialDestroy(material);
    return 0;
}
