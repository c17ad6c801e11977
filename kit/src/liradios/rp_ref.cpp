// Refinement records: their criteria, sharing by reference count, the
// quality presets through criterion 11, and resolving their area criteria
// against the scene size.
#include "rp_state.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_set>

namespace
{

// 4 / sqrt(3): sqrt(k a) is the side of an equilateral triangle of area a.
constexpr double kEquilateral = 2.309401076758503;

// The same criteria as quality level 2 in kPresets, already turned from percent into fractions:
// 3.18 percent is 0.0318. No criterion is marked as set, and -1 stands for a length or area not
// yet resolved against the scene.
constexpr RlRadiosityRefinement kDefault = {
    .bits = 0x315,
    .setbits = 0,
    .meshAccuracy = 0.3,
    .minArea = 0.0001,
    .minAreaEps = -1.0,
    .maxArea = 0.0318,
    .maxEdgeLength = -1.0,
    .maxElementArea = 0.0318,
    .maxElementEdgeLength = -1.0,
    .patches = 0,
    .initialElements = 0,
    .maxElements = 0,
    .minSamples = 1,
    .maxSamples = 1,
    .quality = 2,
    .references = 1,
    .minSamplesIndex = 0,
    .formFactorAccuracy = 0,
};

// The quality levels' criteria: adaptive meshing, mesh accuracy, minimum
// area and maximum (element) area in percent, samples and form-factor
// accuracy.
struct Preset
{
    // The values are in the caller's units, percent for the real ones, because
    // RlRadiosityRefinementPreset passes them through the public setter, which converts them.
    bool adaptive;
    double accuracy, minArea, maxArea;
    LtNat32 minSamples, maxSamples, formFactor;
};
constexpr Preset kPresets[10] = {
    {false, 0, 0.05, 7, 1, 1, 0},       {true, 20, 0.025, 4.72, 1, 1, 0},   {true, 30, 0.01, 3.18, 1, 1, 0},
    {true, 35, 0.005, 2.14, 1, 3, 1},   {true, 40, 0.0035, 1.44, 1, 3, 1},  {true, 45, 0.002, 0.97, 3, 3, 1},
    {true, 50, 0.001, 0.65, 3, 6, 2},   {true, 55, 0.00075, 0.44, 3, 6, 2}, {true, 60, 0.0005, 0.3, 3, 9, 2},
    {true, 65, 0.00025, 0.2, 3, 10, 2},
};

constexpr double kSampleThresholds[] = {2.5, 4, 5.5, 8, 10, 13, 16, 19, 23.5, 27, 32.5, 41, 47.5, 52.5, 60};

// Doubles as the sign that the module is initialised: while it is null no record can be allocated.
RlFreeList *g_list = nullptr;
// Records handed out and not yet returned: a pointer not in the set is
// refused, never read.
std::unordered_set<const RlRadiosityRefinement *> g_live;

// Indexed by criterion number, so the order must follow the numbering: kNames[5] names criterion
// 5.
const char *const kNames[] = {
    "LI_RP_CRIT_ADAP_MESHING",  "LI_RP_CRIT_KEEP_EDGES",   "LI_RP_CRIT_MESH_ACCURACY",
    "LI_RP_CRIT_MIN_AREA",      "LI_RP_CRIT_MAX_AREA",     "LI_RP_CRIT_NUM_PATCHES",
    "LI_RP_CRIT_INIT_ELEMENTS", "LI_RP_CRIT_MAX_ELEMENTS",
};

// Gives null before initialisation or when the list has no record to hand out. The record takes
// over the reference count of its template, which therefore has to be 1 for a new owner.
RlRadiosityRefinement *Allocate(const RlRadiosityRefinement &from)
{
    if (!g_list)
        return nullptr;
    auto *record = static_cast<RlRadiosityRefinement *>(LiFreeListAllocate(g_list));
    if (!record)
        return nullptr;
    *record = from;
    g_live.insert(record);
    return record;
}

LtStatus Free(RlRadiosityRefinement *record)
{
    // Leaves the set first, so from here on the pointer is refused by every entry point that tests
    // for live records.
    g_live.erase(record);
    return g_list ? LiFreeListDeallocate(g_list, record) : 0;
}

bool SizeKnown()
{
    const RlRadiosityState *s = RlRadiosityStateGet();
    return s && s->sceneSizeKnown;
}

// Reads the state without a null test, so it may be called only after SizeKnown has returned true.
double FaceArea()
{
    return RlRadiosityStateGet()->sceneFaceArea;
}

// The area criteria are kept as fractions of the scene's face area. With a face area of 100 the
// default 0.0001 becomes 0.01; without a known size the bit is cleared, so that
// RlRadiosityRefinementResolve fills the value in later.
void ResolveMinArea(RlRadiosityRefinement *r)
{
    if (SizeKnown()) {
        r->minAreaEps = r->minArea * FaceArea();
        r->bits |= kRlRefMinAreaResolved;
    } else {
        r->minAreaEps = -1.0;
        r->bits &= ~kRlRefMinAreaResolved;
    }
}

void ResolveEdge(RlRadiosityRefinement *r)
{
    if (SizeKnown()) {
        // The length is the side of an equilateral triangle of the allowed area: 0.0318 of a face
        // area of 100 is 3.18, and sqrt(3.18 * 2.3094) is about 2.71.
        r->maxEdgeLength = std::sqrt(r->maxArea * FaceArea() * kEquilateral);
        r->bits |= kRlRefEdgeResolved;
    } else {
        r->maxEdgeLength = -1.0;
        r->bits &= ~kRlRefEdgeResolved;
    }
}

void ResolveElementEdge(RlRadiosityRefinement *r)
{
    if (SizeKnown()) {
        r->maxElementEdgeLength = std::sqrt(r->maxElementArea * FaceArea() * kEquilateral);
        r->bits |= kRlRefElementEdgeResolved;
    } else {
        r->maxElementEdgeLength = -1.0;
        r->bits &= ~kRlRefElementEdgeResolved;
    }
}

// A percentage brought into 0..100 (a NaN as 0), as a fraction.
double Fraction(double percent)
{
    // Written as a negated comparison so that a NaN lands here too. 3.18 becomes 0.0318, and 250
    // becomes 1.
    if (!(percent > 0))
        return 0;
    return percent >= 100 ? 1.0 : percent / 100;
}

// Zero is raised to 1, so a record set through here asks for at least one sample.
LtNat32 Samples(LtNat32 value)
{
    return std::clamp<LtNat32>(value, 1, 64);
}

bool IsScene(const RlRadiosityRefinement *r)
{
    const RlRadiosityState *s = RlRadiosityStateGet();
    return s && s->scene == r;
}

// Only reports, with the status 0x20000000; the setter that calls it has already stored the value
// and still returns 0.
void Conflict(RlRadiosityRefinement *r, const char *criterion, const char *how, const char *against)
{
    LiDiagnosticBegin(0x20000000, 1321, kRlRadiosityModule);
    LiDiagnosticGenericPtr(r);
    LiDiagnosticString(criterion);
    LiDiagnosticString(how);
    LiDiagnosticString(against);
    LiDiagnosticEnd();
}

// Tells a criterion that was given from one that merely holds its default; overlaying records
// depends on this difference.
bool IsSet(const RlRadiosityRefinement *r, LtNat32 n)
{
    return (r->setbits & RlRadiosityCriterionBit(n)) != 0;
}

void Refused(LtNat32 message, LtNat32 number)
{
    LiDiagnosticBegin(0x40000012, message, kRlRadiosityModule);
    LiDiagnosticNat32(number);
    LiDiagnosticEnd();
}

// The three area setters keep minArea <= maxElementArea <= maxArea by moving the other limits,
// marking each moved one as set and resolving it again. Raising the minimum to 0.05 on a default
// record lifts both maxima from 0.0318 to 0.05.
void SetMinArea(RlRadiosityRefinement *r, double m)
{
    r->minArea = m;
    r->setbits |= 1u << 3;
    ResolveMinArea(r);
    if (m > r->maxElementArea) {
        r->maxElementArea = m;
        r->setbits |= 1u << 13;
        ResolveElementEdge(r);
    }
    if (m > r->maxArea) {
        r->maxArea = m;
        r->setbits |= 1u << 4;
        ResolveEdge(r);
    }
}

// Lowering the maximum pulls the other two down when they exceed it: 0.00005 on a default record
// brings the element limit and then the minimum to 0.00005.
void SetMaxArea(RlRadiosityRefinement *r, double M)
{
    r->maxArea = M;
    r->setbits |= 1u << 4;
    ResolveEdge(r);
    if (M < r->maxElementArea) {
        r->maxElementArea = M;
        r->setbits |= 1u << 13;
        ResolveElementEdge(r);
    }
    if (M < r->minArea) {
        r->minArea = M;
        r->setbits |= 1u << 3;
        ResolveMinArea(r);
    }
}

// The element limit lies between the other two, so it can push either way: 0.05 on a default
// record raises maxArea, while 0.00005 lowers minArea.
void SetMaxElementArea(RlRadiosityRefinement *r, double E)
{
    r->maxElementArea = E;
    r->setbits |= 1u << 13;
    ResolveElementEdge(r);
    if (E > r->maxArea) {
        r->maxArea = E;
        r->setbits |= 1u << 4;
        ResolveEdge(r);
    }
    if (E < r->minArea) {
        r->minArea = E;
        r->setbits |= 1u << 3;
        // The minimum follows the element limit over the scene's measured
        // element area.
        const RlRadiosityState *s = RlRadiosityStateGet();
        if (SizeKnown()) {
            r->minAreaEps = E * (s->emitterArea + s->receiverArea);
            r->bits |= kRlRefMinAreaResolved;
        } else {
            r->minAreaEps = -1.0;
            r->bits &= ~kRlRefMinAreaResolved;
        }
    }
}

// Drags the maximum up when it is smaller, so that minSamples <= maxSamples holds after the call.
void SetMinSamples(RlRadiosityRefinement *r, LtNat32 value)
{
    value = Samples(value);
    r->minSamples = value;
    r->setbits |= 1u << 8;
    if (r->maxSamples < value) {
        r->maxSamples = value;
        r->setbits |= 1u << 9;
    }
    // The index counts the thresholds reached: 1 gives 0, 3 gives 1, 10 gives 5 and the largest
    // value, 64, gives 15.
    LtNat32 index = 0;
    for (double t : kSampleThresholds)
        if (value >= t)
            ++index;
    r->minSamplesIndex = index;
}

void SetMaxSamples(RlRadiosityRefinement *r, LtNat32 value)
{
    value = Samples(value);
    r->maxSamples = value;
    r->setbits |= 1u << 9;
    // The limit set last wins: a maximum of 2 over a minimum of 3 brings the minimum down to 2.
    if (value < r->minSamples) {
        r->minSamples = value;
        r->setbits |= 1u << 8;
    }
}

// Zero means that the criterion is no on/off switch, and callers use the result as that test. A
// switch added here is at once typed as boolean, set, read and overlaid without further cases.
LtNat32 SwitchBit(LtNat32 criterion)
{
    switch (criterion) {
    case 0:
        return kRlRefAdaptive;
    case 1:
        return kRlRefKeepEdges;
    case 12:
        return kRlRefAcceptImprove;
    case 14:
        return kRlRefRemoveAreaDirect;
    case 16:
        return kRlRefReceive;
    case 17:
        return kRlRefBounce;
    case 18:
        return kRlRefDoubleSided;
    default:
        return 0;
    }
}

// The type each criterion takes.
LtNat32 CriterionType(LtNat32 criterion)
{
    switch (criterion) {
    case 2:
    case 3:
    case 4:
    case 13:
        return LtTypeFloat;
    case 5:
    case 6:
    case 7:
    case 8:
    case 9:
    case 11:
        return LtTypeNat32;
    case 10:
        return LtTypeEnum;
    case 15:
        return LtTypeBitfield;
    default:
        return SwitchBit(criterion) ? LtTypeBoolean : LtTypeNull;
    }
}

} // namespace

bool RlRadiosityRefinementIsLive(const RlRadiosityRefinement *record)
{
    // Looks the pointer up by address without following it, so a stale pointer can be passed in.
    // An address handed out again counts as live for its new record.
    return record && g_live.count(record) != 0;
}

size_t RlRadiosityRefinementLiveCount()
{
    return g_live.size();
}

// A pointer that is not live is ignored without a status, so the caller learns nothing of a failed
// addition.
void RlRadiosityRefinementAddReference(RlRadiosityRefinement *record)
{
    if (RlRadiosityRefinementIsLive(record))
        ++record->references;
}

LtStatus RlRadiosityRefinementRelease(RlRadiosityRefinement *record)
{
    if (!RlRadiosityRefinementIsLive(record))
        return 0x40000012;
    // The count drops only while other holders remain; the last release returns the record to the
    // list, after which its pointer is refused.
    if (record->references > 1) {
        --record->references;
        return 0;
    }
    return Free(record);
}

RlRadiosityRefinement *LiRadiosityRefinementCreate(void)
{
    return Allocate(kDefault);
}

// The copy keeps the criteria, their set marks and the resolved lengths, but belongs to its caller
// alone with a count of 1, and it can be destroyed even if the source already was.
RlRadiosityRefinement *LiRadiosityRefinementCopy(RlRadiosityRefinement *record)
{
    if (!RlRadiosityRefinementIsLive(record))
        return nullptr;
    RlRadiosityRefinement copy = *record;
    copy.references = 1;
    copy.bits &= ~kRlRefReleased;
    return Allocate(copy);
}

// Gives up the application's own reference. Other holders may keep the record alive, so the mark
// makes a second destroy fail instead of taking a reference that belongs to someone else.
LtStatus LiRadiosityRefinementDestroy(RlRadiosityRefinement *record)
{
    if (!RlRadiosityRefinementIsLive(record) || (record->bits & kRlRefReleased))
        return 0x40000012;
    record->bits |= kRlRefReleased;
    return RlRadiosityRefinementRelease(record);
}

LtStatus LiRadiosityRefinementSetCriterion(RlRadiosityRefinement *record, LtNat32 criterion,
                                           const LtData *value)
{
    if (!RlRadiosityRefinementIsLive(record))
        return 0x40000012;
    // A null value or null type takes the criterion's mark away, while the stored value stays as
    // it was.
    if (!value || value->type == LtTypeNull)
        return LiRadiosityRefinementUnSetCriterion(record, criterion);
    const LtNat32 type = CriterionType(criterion);
    if (type == LtTypeNull) {
        Refused(791, criterion);
        return 0x40000012;
    }
    // The type has to match exactly, as nothing is converted: a natural number given for mesh
    // accuracy is refused, without a diagnostic.
    if (value->type != type)
        return 0x40000012;
    RlRadiosityRefinement *r = record;
    const bool scene = IsScene(r);
    // Switches are dealt with first because they share one rule: any nonzero value turns the bit
    // on, and being turned off also counts as being set.
    if (LtNat32 bit = SwitchBit(criterion)) {
        if (value->value.n32)
            r->bits |= bit;
        else
            r->bits &= ~bit;
        r->setbits |= RlRadiosityCriterionBit(criterion);
        return 0;
    }
    // Bits 1 and 3 of the four mesh bits: criterion 15 tests the same two as 0x2 and 0x8, so a
    // conflict is reported whichever of the criteria is set last.
    const LtNat32 meshBit1 = 1u << (kRlRefMeshBitsShift + 1), meshBit3 = 1u << (kRlRefMeshBitsShift + 3);
    switch (criterion) {
    case 2:
        r->meshAccuracy = Fraction(value->value.d);
        r->setbits |= 1u << 2;
        return 0;
    case 3:
        SetMinArea(r, Fraction(value->value.d));
        return 0;
    case 4:
        SetMaxArea(r, Fraction(value->value.d));
        return 0;
    case 13:
        SetMaxElementArea(r, Fraction(value->value.d));
        return 0;
    case 5:
        r->patches = value->value.n32;
        r->setbits |= 1u << 5;
        if (scene && IsSet(r, 15) && (r->bits & meshBit1))
            Conflict(r, kNames[5], "per primitive", "globally");
        return 0;
    case 6:
        r->initialElements = value->value.n32;
        r->setbits |= 1u << 6;
        if (scene && IsSet(r, 15) && (r->bits & meshBit3))
            Conflict(r, kNames[6], "per primitive", "globally");
        return 0;
    case 7:
        r->maxElements = value->value.n32;
        r->setbits |= 1u << 7;
        // A count above 1 means that something besides its first owner holds the scene's record,
        // for which a global element limit is then reported.
        if (scene && r->references > 1)
            Conflict(r, kNames[7], "globally", "per primitive");
        return 0;
    case 8:
        SetMinSamples(r, value->value.n32);
        return 0;
    case 9:
        SetMaxSamples(r, value->value.n32);
        return 0;
    case 10:
        if (value->value.n32 > 2) {
            Refused(790, value->value.n32);
            return 0x40000012;
        }
        r->formFactorAccuracy = value->value.n32;
        r->setbits |= RlRadiosityCriterionBit(10);
        return 0;
    case 11:
        return RlRadiosityRefinementPreset(r, value->value.n32);
    case 15: {
        // Only the low four bits are taken and put in place of the old ones: a value of 0x1A
        // stores 0xA, which has both conflict bits set.
        const LtNat32 mesh = value->value.n32 & 0xF;
        r->bits = (r->bits & ~(0xFu << kRlRefMeshBitsShift)) | (mesh << kRlRefMeshBitsShift);
        r->setbits |= RlRadiosityCriterionBit(15);
        if (scene && IsSet(r, 5) && (mesh & 0x2))
            Conflict(r, kNames[5], "per primitive", "globally");
        if (scene && IsSet(r, 6) && (mesh & 0x8))
            Conflict(r, kNames[6], "per primitive", "globally");
        return 0;
    }
    default:
        return 0x40000012;
    }
}

// Setting a level overwrites the criteria it covers and marks each as set, as if the caller had
// given them one by one. Values set afterwards win, while the stored level number stays.
LtStatus RlRadiosityRefinementPreset(RlRadiosityRefinement *record, LtNat32 level)
{
    if (!RlRadiosityRefinementIsLive(record))
        return 0x40000012;
    // Levels above 9 are lowered rather than refused: 12 acts and is stored as 9.
    level = std::min<LtNat32>(level, 9);
    const Preset &p = kPresets[level];
    record->quality = level;
    record->setbits |= RlRadiosityCriterionBit(11);
    auto real = [](double d) { return RlDataReal(d, LtTypeFloat); };
    const LtData adaptive = RlDataNat32(p.adaptive ? 1 : 0, LtTypeBoolean);
    // One maxArea value serves both criterion 4 and criterion 13, so a preset leaves the patch and
    // element limits equal.
    const LtData accuracy = real(p.accuracy), minArea = real(p.minArea), maxArea = real(p.maxArea);
    const LtData minSamples = RlDataNat32(p.minSamples), maxSamples = RlDataNat32(p.maxSamples);
    const LtData formFactor = RlDataNat32(p.formFactor, LtTypeEnum);
    // The bitwise or runs every setter even when one fails and merges their status bits into the
    // result.
    return LiRadiosityRefinementSetCriterion(record, 0, &adaptive) |
           LiRadiosityRefinementSetCriterion(record, 2, &accuracy) |
           LiRadiosityRefinementSetCriterion(record, 3, &minArea) |
           LiRadiosityRefinementSetCriterion(record, 4, &maxArea) |
           LiRadiosityRefinementSetCriterion(record, 13, &maxArea) |
           LiRadiosityRefinementSetCriterion(record, 8, &minSamples) |
           LiRadiosityRefinementSetCriterion(record, 9, &maxSamples) |
           LiRadiosityRefinementSetCriterion(record, 10, &formFactor);
}

// Works for criteria that were never set as well, returning the value in force. The fractions go
// back to percent, so 0.0318 reads as 3.18.
LtStatus LiRadiosityRefinementGetCriterion(RlRadiosityRefinement *record, LtNat32 criterion, LtData *value)
{
    if (!RlRadiosityRefinementIsLive(record) || !value)
        return 0x40000012;
    const RlRadiosityRefinement *r = record;
    if (LtNat32 bit = SwitchBit(criterion)) {
        *value = RlDataNat32((r->bits & bit) ? 1 : 0, LtTypeBoolean);
        return 0;
    }
    switch (criterion) {
    case 2:
        *value = RlDataReal(r->meshAccuracy * 100, LtTypeFloat);
        return 0;
    case 3:
        *value = RlDataReal(r->minArea * 100, LtTypeFloat);
        return 0;
    case 4:
        *value = RlDataReal(r->maxArea * 100, LtTypeFloat);
        return 0;
    case 13:
        *value = RlDataReal(r->maxElementArea * 100, LtTypeFloat);
        return 0;
    case 5:
        *value = RlDataNat32(r->patches);
        return 0;
    case 6:
        *value = RlDataNat32(r->initialElements);
        return 0;
    case 7:
        *value = RlDataNat32(r->maxElements);
        return 0;
    case 8:
        *value = RlDataNat32(r->minSamples);
        return 0;
    case 9:
        *value = RlDataNat32(r->maxSamples);
        return 0;
    case 10:
        *value = RlDataNat32(r->formFactorAccuracy, LtTypeEnum);
        return 0;
    case 11:
        *value = RlDataNat32(r->quality);
        return 0;
    case 15:
        *value = RlDataNat32((r->bits >> kRlRefMeshBitsShift) & 0xF, LtTypeBitfield);
        return 0;
    // Criterion 19 can only be read: it gives the set marks themselves, and the setter refuses it
    // because it has no type.
    case 19:
        *value = RlDataNat32(r->setbits, LtTypeBitfield);
        return 0;
    default:
        Refused(792, criterion);
        return 0x40000012;
    }
}

// Removes the mark only; the value stays in the record and can still be read, but no longer
// overrides others in an overlay.
LtStatus LiRadiosityRefinementUnSetCriterion(RlRadiosityRefinement *record, LtNat32 criterion)
{
    if (!RlRadiosityRefinementIsLive(record))
        return 0x40000012;
    if (criterion > 18) {
        Refused(844, criterion);
        return 0x40000012;
    }
    if (criterion == 11) {
        // The quality level took its criteria with it.
        if (IsSet(record, 11))
            record->setbits &= ~0x2F1Du;
        return 0;
    }
    record->setbits &= ~RlRadiosityCriterionBit(criterion);
    return 0;
}

// Three answers: 1 for set, 2 for holding an unset value, and 0 for a record that is not live or a
// number above 18.
int LiRadiosityRefinementCriterionState(RlRadiosityRefinement *record, LtNat32 criterion)
{
    if (!RlRadiosityRefinementIsLive(record) || criterion > 18)
        return 0;
    return IsSet(record, criterion) ? 1 : 2;
}

LtStatus LiRadiosityRefinementDebug(RlRadiosityRefinement *record)
{
    if (!RlRadiosityRefinementIsLive(record))
        return 0x40000012;
    const RlRadiosityRefinement *r = record;
    static const char *const kMethods[] = {"SIMPLE", "SOLID", "EXACT"};
    // Guards the index into kMethods below, and a value out of range also turns the returned
    // status into an error.
    const bool known = r->formFactorAccuracy <= 2;
    LiDiagnosticBegin(0x10000000, 789, kRlRadiosityModule);
    LiDiagnosticGenericPtr(record);
    LiDiagnosticNat32(r->bits);
    LiDiagnosticNat32(r->setbits);
    LiDiagnosticDouble(r->maxArea * 100);
    LiDiagnosticDouble(r->maxElementArea * 100);
    LiDiagnosticNat32(r->patches);
    LiDiagnosticNat32(r->initialElements);
    LiDiagnosticNat32(r->maxElements);
    LiDiagnosticString((r->bits & kRlRefAdaptive) ? "on" : "off");
    LiDiagnosticDouble(r->minArea * 100);
    LiDiagnosticDouble(r->meshAccuracy * 100);
    LiDiagnosticNat32(r->minSamples);
    LiDiagnosticNat32(r->maxSamples);
    LiDiagnosticNat32(r->quality);
    LiDiagnosticString((r->bits & kRlRefKeepEdges) ? "yes" : "no");
    LiDiagnosticString(known ? kMethods[r->formFactorAccuracy] : "unknown (internal error)");
    LiDiagnosticNat32(r->references);
    LiDiagnosticString((r->bits & kRlRefReleased) ? "yes" : "no");
    LiDiagnosticEnd();
    return known ? 0 : 0x50000020;
}

namespace
{

// Takes the criteria set in O (and not in skip) into the active record A,
// in the order that lets the areas and samples move each other as they do
// when set one by one.
void Overlay(RlRadiosityRefinement *A, const RlRadiosityRefinement *O, const RlRadiosityRefinement *skip)
{
    // Criterion 7 is left out on purpose of this list: the element limit depends on current
    // element counts and is settled afterwards by RlRadiosityRefinementForEntity. The quality
    // level is copied as a number only, without running its preset again.
    static const LtNat32 kOrder[] = {0, 12, 1, 14, 15, 2, 3, 13, 4, 5, 6, 8, 9, 11, 10, 16, 17, 18};
    for (LtNat32 n : kOrder) {
        // With skip given, the criteria that record has set are passed over, which lets the record
        // overlaid earlier keep precedence.
        if (!IsSet(O, n) || (skip && IsSet(skip, n)))
            continue;
        if (LtNat32 bit = SwitchBit(n)) {
            // Takes the switch's state from O, off as well as on, so a record can turn off what
            // the global one has on.
            A->bits = (A->bits & ~bit) | (O->bits & bit);
            A->setbits |= RlRadiosityCriterionBit(n);
            continue;
        }
        switch (n) {
        case 15: {
            // Only the mesh bits come over, not the mark.
            const LtNat32 mesh = 0xFu << kRlRefMeshBitsShift;
            A->bits = (A->bits & ~mesh) | (O->bits & mesh);
            break;
        }
        case 2:
            A->meshAccuracy = O->meshAccuracy;
            A->setbits |= RlRadiosityCriterionBit(2);
            break;
        case 3:
            SetMinArea(A, O->minArea);
            break;
        case 13:
            SetMaxElementArea(A, O->maxElementArea);
            break;
        case 4:
            SetMaxArea(A, O->maxArea);
            break;
        case 5:
            A->patches = O->patches;
            A->setbits |= RlRadiosityCriterionBit(5);
            break;
        case 6:
            A->initialElements = O->initialElements;
            A->setbits |= RlRadiosityCriterionBit(6);
            break;
        case 8:
            SetMinSamples(A, O->minSamples);
            break;
        case 9:
            SetMaxSamples(A, O->maxSamples);
            break;
        case 11:
            A->quality = O->quality;
            A->setbits |= RlRadiosityCriterionBit(11);
            break;
        case 10:
            A->formFactorAccuracy = O->formFactorAccuracy;
            A->setbits |= RlRadiosityCriterionBit(10);
            break;
        default:
            break;
        }
    }
}

void TakeElements(RlRadiosityRefinement *A, LtNat32 value, bool sceneWide)
{
    // The limit and its scene-wide mark are written together, because the mark tells whether the
    // number counts for the scene or for the entity.
    A->maxElements = value;
    A->setbits |= RlRadiosityCriterionBit(7);
    if (sceneWide)
        A->bits |= kRlRefSceneWide;
    else
        A->bits &= ~kRlRefSceneWide;
}

// The element limit of record g against the scene-level limit h, with n
// elements in the scene and c in the entity.
void ElementRule(RlRadiosityRefinement *A, LtNat32 g, LtNat32 h, LtNat32 n, LtNat32 c)
{
    // An exhausted limit on either side leaves 1; testing this first also keeps the unsigned
    // subtractions below from wrapping. Otherwise the smaller remaining room decides: with h =
    // 1000, n = 900, g = 200 and c = 50 the scene has 100 left against 150, so 1000 applies
    // scene-wide; with n = 500 the entity's 200 applies.
    if (n >= h || c >= g)
        TakeElements(A, 1, false);
    else if (h - n < g - c)
        TakeElements(A, h, true);
    else
        TakeElements(A, g, false);
}

bool SetsElements(const RlRadiosityRefinement *r)
{
    return r && IsSet(r, 7);
}

} // namespace

// Rebuilds the active record for one entity: the global record is the base, the primitive's
// criteria go over it, and the scene's fill in those the primitive leaves unset. The result is
// shared state, so it holds only until the next call.
LtStatus RlRadiosityRefinementForEntity(RlRadiosityRefinement *primitiveRecord, LtNat32 entityElements)
{
    RlRadiosityState *s = RlRadiosityStateGet();
    if (!s || !RlRadiosityRefinementIsLive(s->global) || !RlRadiosityRefinementIsLive(s->active))
        return 0x40000012;
    const RlRadiosityRefinement *G = s->global;
    const RlRadiosityRefinement *S = RlRadiosityRefinementIsLive(s->scene) ? s->scene : nullptr;
    const RlRadiosityRefinement *P = nullptr;
    // A primitive record without any set criterion is treated as absent, which then lets the
    // scene's record alone decide the element limit.
    if (s->primitivesWithRecord && RlRadiosityRefinementIsLive(primitiveRecord) && primitiveRecord->setbits)
        P = primitiveRecord;
    RlRadiosityRefinement *A = s->active;
    // The count belongs to the active record itself, so it is saved across the copy, which would
    // otherwise bring in the global record's.
    const LtNat32 references = A->references;
    *A = *G;
    A->references = references;
    A->bits &= ~kRlRefReleased;
    if (P)
        Overlay(A, P, nullptr);
    if (S)
        Overlay(A, S, P);
    const LtNat32 n = s->elements, c = entityElements;
    // A limit of 0 is not taken as a limit to weigh against others. Where none of the branches
    // below applies, the limit and mark copied from the global record stand.
    const bool gLimit = SetsElements(G) && G->maxElements > 0;
    if (P && S) {
        if (SetsElements(P) && P->maxElements > 0) {
            const bool sLimit = SetsElements(S) && S->maxElements > 0;
            if (sLimit || gLimit)
                ElementRule(A, P->maxElements, sLimit ? S->maxElements : G->maxElements, n, c);
            else
                TakeElements(A, P->maxElements, false);
        } else if (SetsElements(S)) {
            // The primitive gives no positive limit of its own, so the scene's is taken as it is,
            // even when it is 0.
            TakeElements(A, S->maxElements, true);
        }
    } else if (const RlRadiosityRefinement *O = P ? P : S) {
        // With a single record, its own scene-wide mark, which RlRadiosityRefinementResolve leaves
        // behind, makes its limit count for the whole scene without weighing it against the global
        // one.
        if (O->bits & kRlRefSceneWide) {
            if (SetsElements(O))
                TakeElements(A, O->maxElements, true);
        } else if (SetsElements(O) && O->maxElements > 0) {
            if (gLimit)
                ElementRule(A, O->maxElements, G->maxElements, n, c);
            else
                TakeElements(A, O->maxElements, false);
        }
    }
    return 0;
}

LtStatus RlRadiosityRefinementResolve(RlRadiosityRefinement *record)
{
    if (!RlRadiosityRefinementIsLive(record) || !SizeKnown())
        return 0x40000022;
    // Values already resolved are left alone, so a minimum that SetMaxElementArea derived from the
    // measured element area is not replaced by one based on the face area.
    if (!(record->bits & kRlRefMinAreaResolved))
        ResolveMinArea(record);
    if (!(record->bits & kRlRefEdgeResolved))
        ResolveEdge(record);
    if (!(record->bits & kRlRefElementEdgeResolved))
        ResolveElementEdge(record);
    record->bits |= kRlRefSceneWide;
    return 0;
}

// Needs the radiosity state to exist first, and a second call is refused while the list stands,
// since a new list would strand the records of the old.
LtStatus RlRadiosityRefinementInitialise()
{
    if (g_list)
        return 0x40000012;
    RlRadiosityState *s = RlRadiosityStateGet();
    if (!s)
        return 0x40000022;
    g_list = LiFreeListCreate(kRlRadiosityRefinementList, sizeof(RlRadiosityRefinement));
    if (!g_list)
        return 6;
    s->global = Allocate(kDefault);
    s->active = Allocate(kDefault);
    if (!s->global || !s->active)
        return 0x40000006;
    // The global record's limits count for the whole scene; the scene's own record starts out
    // absent and the code treats null as none.
    s->global->bits |= kRlRefSceneWide;
    s->scene = nullptr;
    s->primitivesWithRecord = 0;
    return 0;
}

LtStatus RlRadiosityRefinementReset(LtNat32 execute)
{
    RlRadiosityState *s = RlRadiosityStateGet();
    if (!g_list || !s)
        return 0x40000012;
    LtStatus status = LiFreeListPurge(g_list);
    // A restart goes no further than the purge and keeps the global and scene records with their
    // criteria.
    if (status || execute == 0x60004)
        return status;
    *s->global = kDefault;
    s->global->bits |= kRlRefSceneWide;
    if (s->scene) {
        // Cleared before the release because that may free the record; if others still hold it, it
        // lives on without the scene-wide mark.
        s->scene->bits &= ~kRlRefSceneWide;
        RlRadiosityRefinementRelease(s->scene);
        s->scene = nullptr;
    }
    return 0;
}

LtStatus RlRadiosityRefinementTerminate()
{
    if (!g_list)
        return 0x40000012;
    RlRadiosityState *s = RlRadiosityStateGet();
    LtStatus status = 0;
    if (s) {
        // The records go back before the list is destroyed, since freeing them needs it. The
        // scene's record only loses one reference here, while the global and active ones are freed
        // whatever their count.
        if (s->scene)
            RlRadiosityRefinementRelease(s->scene);
        if (s->global)
            status |= Free(s->global);
        if (s->active)
            status |= Free(s->active);
        s->global = s->active = s->scene = nullptr;
        s->primitivesWithRecord = 0;
    }
    // Records the application still holds go with the list.
    status |= LiFreeListDestroy(g_list);
    // With the list null and the set empty, pointers the application still holds are refused from
    // now on, and RlRadiosityRefinementInitialise can run again.
    g_list = nullptr;
    g_live.clear();
    return status;
}
