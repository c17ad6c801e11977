// The "add displacement" pipeline shader: its definition in the shader
// database and the pipeline function that runs for every shaded point.
#include "sn_dpipe.h"

#include "limemman.h"

#include <cmath>
#include <cstring>
#include <initializer_list>

namespace
{

constexpr LtNat32 kPipelineClass = 0x5000E;
constexpr LtNat32 kVersion = 0x07040300;
constexpr char kName[] = "add displacement";
constexpr LtStatus kNoMemory = 0x20000006;
constexpr LtStatus kMissing = 0x20000012;
// Below this |N0 . L| the normal is taken as perpendicular to the light and
// the correction is not divided by it.
constexpr double kPerpendicular = 0.00001;

// The history element: a collectible element of the versioned kind, laid
// out as a parameter's first fields.
struct HistoryRecord
{
    uint32_t kind;
    uint32_t id;
    char *name;
    uint32_t version;
};

// The eight flag words the database gives every shader of the prototype.
const LtNat32 kDefaultFlags[8] = {3, 3, 4, 0x440023, 0, 0, 0, 0};

double Dot(const double *a, const double *b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

void Clear(double *v)
{
    v[0] = v[1] = v[2] = 0;
}

void Scale(double *v, double s)
{
    v[0] *= s, v[1] *= s, v[2] *= s;
}

double Correction(const double *n0, const double *n1)
{
    const double towards = Dot(n0, kRlDisplacementLight);
    const double r = std::fabs(towards) >= kPerpendicular ? 1.0 / towards : 1.0;
    return Dot(n0, n1) * Dot(n1, kRlDisplacementLight) * r;
}

void ShadeSurface(RlShaderGlobals *g)
{
    LiPipelineExecuteColour(g);
    LiPipelineExecuteReflectance(g);
    LiPipelineExecuteForeground(g);
}

// The standard order with the displacement's correction: only the end's
// status is answered, as for every pipeline of the database. The globals
// it works on are the normal "N", the coverage "alpha", the output colour
// "Co", the opacity colour "To" and the transparency colour "Ti" points at.
LtStatus AddDisplacement(LtShaderPrototype, RlShaderGlobals *g, void *)
{
    static const bool linked = LiPipelineBegin && LiPipelineEnd && LiPipelineExecuteTextureSpace &&
                               LiPipelineExecuteMaterialTextureSpace && LiPipelineExecuteDisplacement &&
                               LiPipelineInitialiseTransparency && LiPipelineHasTransparency &&
                               LiPipelineExecuteTransparency && LiPipelineExecuteColour &&
                               LiPipelineExecuteReflectance && LiPipelineExecuteForeground;
    if (!g || !g->N || !linked)
        return kMissing;
    double saved[kRlPipelineSavedCount] = {};
    LiPipelineBegin(g, saved);
    LiPipelineExecuteTextureSpace(g);
    LiPipelineExecuteMaterialTextureSpace(g);
    const double n0[3] = {g->N[0], g->N[1], g->N[2]};
    LiPipelineExecuteDisplacement(g);
    // A displacement may point "N" elsewhere; one that leaves none keeps N0.
    const double k = Correction(n0, g->N ? g->N : n0);
    LiPipelineInitialiseTransparency(g);
    if (LiPipelineHasTransparency(g)) {
        LiPipelineExecuteTransparency(g);
        const double c = g->alpha;
        if (c >= 1) {
            ShadeSurface(g);
        } else if (c > 0) {
            ShadeSurface(g);
            Scale(g->Co, c);
            Scale(g->To, c);
        } else {
            Clear(g->Co);
            Clear(g->To);
            LiPipelineExecuteForeground(g);
            Clear(g->Co);
        }
    } else {
        if (g->Ti)
            Clear(g->Ti);
        Clear(g->To);
        ShadeSurface(g);
    }
    Scale(g->Co, k);
    return LiPipelineEnd(g, saved);
}

// Entry 4, the reset, is called with the instance data alone.
LtStatus Nothing(void *)
{
    return 0;
}

LtData Function(LtFunc f)
{
    LtData d{};
    d.type = LtTypeFunc;
    d.value.func = f;
    return d;
}

LtStatus FreeRecord(void *element, int)
{
    auto *record = static_cast<HistoryRecord *>(element);
    LiDeallocate(record->name);
    LiDeallocate(record);
    return 0;
}

// A history of one element naming the prototype, or none when memory runs
// out (nothing is left allocated then).
RlCollection *MakeHistory()
{
    auto *record = static_cast<HistoryRecord *>(LiAllocate(sizeof(HistoryRecord)));
    if (!record)
        return nullptr;
    record->name = static_cast<char *>(LiAllocate(sizeof kName));
    if (!record->name) {
        LiDeallocate(record);
        return nullptr;
    }
    std::memcpy(record->name, kName, sizeof kName);
    record->kind = 0x1120;
    record->id = kPipelineClass;
    record->version = kVersion;
    RlCollection *history = LiHistoryCreate();
    if (!history) {
        FreeRecord(record, 0);
        return nullptr;
    }
    if (LiHistoryAddElement(history, record) & 2) {
        FreeRecord(record, 0);
        LiHistoryDestroy(history, nullptr);
        return nullptr;
    }
    return history;
}

} // namespace

LtStatus rls_add_displacement_pipeline(void)
{
    if (!LiShaderPrototypeCreate || !LiShaderPrototypeCommit || !LiShaderUseGlobal || !LiShaderSetEntry ||
        !LiShaderPrototypeSetArg || !RlShaderPrototypeGetPending)
        return kMissing;
    RlCollection *history = MakeHistory();
    if (!history)
        return kNoMemory;
    LtStatus status = LiShaderPrototypeCreate(kPipelineClass, history, nullptr, nullptr, nullptr);
    for (const char *global : {"Co", "Ti", "To", "N", "alpha"})
        status |= LiShaderUseGlobal(global);
    LtData flags{};
    flags.type = LtTypeGenericPtr;
    flags.value.ptr = const_cast<LtNat32 *>(kDefaultFlags);
    status |= LiShaderPrototypeSetArg(RlShaderPrototypeGetPending(), "RLD:default flags", nullptr, &flags);
    const LtData pipeline = Function(reinterpret_cast<LtFunc>(static_cast<RlPipelineFunc>(AddDisplacement))),
                 nothing = Function(reinterpret_cast<LtFunc>(Nothing)), none = Function(nullptr);
    status |= LiShaderSetEntry(2, &pipeline);
    status |= LiShaderSetEntry(3, &pipeline);
    status |= LiShaderSetEntry(4, &nothing);
    for (LtNat32 entry : {5u, 6u, 11u, 13u, 14u, 15u})
        status |= LiShaderSetEntry(entry, &none);
    return LiShaderPrototypeCommit(status);
}
