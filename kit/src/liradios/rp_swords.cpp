// The state words of a saved solution: written from the module's state,
// older layouts brought to the current one, and put back.
#include "rp_swords.h"

#include "ligeom.h"
#include "rp_mesh.h"
#include "rp_refio.h"
#include "rp_sarch.h"
#include "rp_shoot.h"
#include "rp_source.h"
#include "rp_state.h"

#include <cstdint>
#include <cstring>

namespace
{

// Three routines share one array of 67 words, and the index of each value is the contract between
// them: Fill writes the current layout, Upgrade copies saved words of any accepted version and
// patches what that version lacked, and Apply reads the result. Apply looks at no version, so
// saved words must pass through Upgrade first. A value that moves or is added has to change in all
// three. Apart from that, the file declares the properties that carry a saved solution, guarded by
// one process-wide flag.
constexpr LtStatus kRefused = 0x40000012;
constexpr LtStatus kNotBuilt = 0x40000002;
// Fill saves these bits as they stand; Apply masks them off, so a restored record starts without
// them.
constexpr LtNat32 kResolvedMarks = kRlRefMinAreaResolved | kRlRefEdgeResolved | kRlRefElementEdgeResolved;

// Shifts, not byte copies, pick the halves, so the low word comes first on any byte order: 1.0 is
// 0x3FF0000000000000 and gives 0, then 0x3FF00000. The value takes at and at + 1, so the next
// field starts at at + 2.
void PutDouble(LtInt32 *words, size_t at, double value)
{
    uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    words[at] = static_cast<LtInt32>(static_cast<uint32_t>(bits));
    words[at + 1] = static_cast<LtInt32>(static_cast<uint32_t>(bits >> 32));
}

LtInt32 Word(LtNat32 value)
{
    return static_cast<LtInt32>(value);
}

LtNat32 Nat(LtInt32 value)
{
    return static_cast<LtNat32>(value);
}

// A criterion's value from a live record, or the fallback when not set.
LtData CriterionOf(RlRadiosityRefinement *record, LtNat32 criterion)
{
    // Zeroed first because the status of the get is not looked at.
    LtData value{};
    LiRadiosityRefinementGetCriterion(record, criterion, &value);
    return value;
}

// Word 9: the scene record's "receive radiosity".
LtInt32 ReceiveCode(RlRadiosityRefinement *scene)
{
    // The codes are 4 without a live scene record, 3 when the criterion's state is not 1, and
    // otherwise 1 for on and 2 for off. Code 5 does not arise here; Upgrade writes it for old
    // layouts.
    if (!RlRadiosityRefinementIsLive(scene))
        return 4;
    if (LiRadiosityRefinementCriterionState(scene, LI_RP_CRIT_RECEIVE) != 1)
        return 3;
    return CriterionOf(scene, LI_RP_CRIT_RECEIVE).value.n32 ? 1 : 2;
}

LtStatus SetCriterion(RlRadiosityRefinement *record, LtNat32 criterion, LtData value)
{
    return LiRadiosityRefinementSetCriterion(record, criterion, &value);
}

} // namespace

double RlRadiosityStateWordsDouble(const LtInt32 *words, size_t at)
{
    // Nat comes before the widening: a low word of -1 widened as a signed value would fill the
    // high half with ones.
    const uint64_t bits = uint64_t{Nat(words[at])} | (uint64_t{Nat(words[at + 1])} << 32);
    double value = 0;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

LtStatus RlRadiosityStateWordsFill(LtInt32 w[kRlStateWords])
{
    RlRadiosityState *s = RlRadiosityStateGet();
    if (!s || !RlRadiosityRefinementIsLive(s->global))
        return kRefused;
    // Words that some paths skip rely on this zero: word 4 below stage 6, and word 26 when control
    // 0x20005 cannot be read, which does not fail the fill.
    std::memset(w, 0, kRlStateWords * sizeof *w);
    RlRadiosityRefinement *g = s->global;
    w[0] = kRlStateWordsVersion;
    LtNat32 pending = 0;
    for (const RlRadiositySource *b = RlRadiosityShootPendingBatch(); b; b = b->next)
        ++pending;
    w[1] = Word(pending);
    LtNat32 resume = 0;
    // Below stage 6 the entity meshing goes on after; else the one that
    // receives the pending batch next.
    const RlRadiosityEntity *r =
        s->meshingStage < 6 ? RlRadiosityMeshingResumeEntity() : RlRadiosityShootResumeEntity();
    // The position is counted from the head of the entity list, so the third entity gives 2. With
    // no entity to resume the word stays 0, the same as for the first one.
    if (r) {
        LtNat32 at = 0;
        for (const RlRadiosityEntity *e = RlRadiosityEntitiesFirst(); e && e != r; e = e->next)
            ++at;
        resume = at;
    }
    w[2] = Word(resume);
    w[3] = Word(s->shootersShot);
    if (s->meshingStage == 6) {
        LtNat32 lights = 0;
        if (RlRadiositySourcesCount(0, &lights))
            return kNotBuilt;
        w[4] = Word(lights);
    }
    w[5] = Word(g->bits);
    w[6] = Word(s->shootersToShoot);
    w[7] = Word(g->setbits);
    w[8] = Word(s->shootersPerStep);
    w[9] = ReceiveCode(s->scene);
    w[10] = Word(s->interruptedCode);
    w[11] = Word(g->maxElements);
    w[12] = Word(g->minSamples);
    w[13] = Word(g->maxSamples);
    w[14] = Word(g->quality);
    w[15] = Word(s->rays);
    w[16] = Word(s->viewDependent);
    w[17] = Word(s->shadows);
    w[18] = Word(s->ambientTerm);
    w[19] = Word(s->improveSinglePass);
    w[20] = Word(s->improveWithinPatch);
    w[21] = Word(s->meshImproved);
    w[22] = Word(s->elementSampling);
    // Apply reads neither this word nor words 29 to 33.
    w[23] = kRlStateWordFiller;
    w[24] = (g->bits & kRlRefAdaptive) ? 1 : 0;
    w[25] = Word(s->maxIncludesEmitters);
    LtData units{};
    if (LiControlGet(0x20005, &units) == 0)
        w[26] = Word(units.value.n32);
    w[27] = Word(g->formFactorAccuracy);
    w[28] = Word(s->solutionState);
    for (size_t i = 29; i <= 33; ++i)
        w[i] = kRlStateWordFiller;
    PutDouble(w, 34, s->lastUnshotPower);
    PutDouble(w, 36, s->initialUnshotPower);
    PutDouble(w, 38, s->convergence);
    PutDouble(w, 40, s->convergedPower);
    PutDouble(w, 42, RlRadiosityShootPendingReflected());
    PutDouble(w, 44, s->powerShareFactor);
    PutDouble(w, 46, s->targetConvergence);
    PutDouble(w, 48, s->minShapeQuality);
    LtData scale{};
    PutDouble(w, 50, LiControlGet(0x20004, &scale) == 0 ? scale.value.d : 0.0);
    // The record keeps these as fractions and the words as percentages: 0.05 is saved as 5. Apply
    // hands the words to the criteria undivided.
    PutDouble(w, 52, g->meshAccuracy * 100);
    PutDouble(w, 54, g->minArea * 100);
    PutDouble(w, 56, g->maxArea * 100);
    PutDouble(w, 58, s->interruptedPercentage);
    PutDouble(w, 60, s->derivedPowerShare);
    w[62] = (g->bits & kRlRefKeepEdges) ? 1 : 0;
    // A single word, so the double after it starts at the odd index 63 and also takes 64.
    PutDouble(w, 63, g->maxElementArea * 100);
    w[65] = Word(s->meshingStage);
    w[66] = Word(s->updateBudget);
    return 0;
}

// The output is zeroed before the copy, so saved must not overlap it. A shorter array leaves its
// tail at 0 and a longer one is cut at 67 words. Use the output only when the status is 0.
LtStatus RlRadiosityStateWordsUpgrade(const LtInt32 *saved, size_t count, LtInt32 w[kRlStateWords])
{
    std::memset(w, 0, kRlStateWords * sizeof *w);
    if (!saved || count == 0)
        return kNotBuilt;
    std::memcpy(w, saved, (count < kRlStateWords ? count : kRlStateWords) * sizeof *w);
    // The steps below test the version as it was saved, so they add up: version 1 takes all of
    // them, version 4 only the first two, and version 6 none.
    const LtInt32 version = w[0];
    if (version > kRlStateWordsVersion || version < 0)
        return 256;
    if (version == 0)
        return kRefused;
    if (version < 5) {
        LtNat32 bits = 0, setbits = 0;
        RlRadiosityRefinementFromOldBits(Nat(w[5]), &bits, &setbits);
        w[5] = Word(bits);
        w[7] = Word(setbits);
        w[9] = 5;
    }
    if (version < 6) {
        w[10] = 0;
        PutDouble(w, 58, 0.0);
    }
    if (version == 1) {
        LtData keep{}, area{};
        if (const LtStatus status = LiControlGet(0x60036, &keep))
            return status;
        if (const LtStatus status = LiControlGet(0x60035, &area))
            return status;
        w[62] = keep.value.n32 ? 1 : 0;
        PutDouble(w, 63, area.value.d);
    }
    if (version <= 2)
        w[65] = 6;
    if (version <= 3)
        w[66] = 1000;
    // Written last, so words left behind by a failed control read still bear their old version.
    w[0] = kRlStateWordsVersion;
    return 0;
}

namespace
{

// Marks the module's declaration, not the kit's property table: undeclaring clears it without
// removing a property.
bool g_declared = false;

} // namespace

LtStatus RlRadiositySaveDeclare()
{
    if (g_declared)
        return kRefused;
    struct Row
    {
        const char *name;
        LtNat32 handle, type, count;
        LtNat32 (*declare)(const char *, LtNat32, LtNat32);
    };
    static const Row kRows[] = {
        {"liradios:patch_unshot:536", 536, LtTypeFloat, 3, LiPolygonDeclareProperty},
        {"liradios:patch_vertices:537", 537, LtTypeNat32, 3, LiPolygonDeclareProperty},
        {"liradios:save_state:315", 315, LtTypeInt32, kRlStateWords, LiPrimitiveDeclareProperty},
        {"liradios:save_source:538", 538, LtTypeInt32, 9, LiPolygonDeclareProperty},
    };
    // A handle that the enquiry already knows is passed over, so declaring again after an
    // undeclare, or after a failure halfway, works. The kit must answer the very handle asked for;
    // any other answer counts as a failure.
    for (const Row &r : kRows)
        if (LiPropertyEnquire(r.handle, nullptr, nullptr, nullptr, nullptr) != 0 &&
            r.declare(r.name, r.type, r.count) != r.handle)
            return kNotBuilt;
    g_declared = true;
    return 0;
}

LtStatus RlRadiositySaveUndeclare()
{
    if (!g_declared)
        return kRefused;
    g_declared = false;
    RlRadiosityRefinementRegisterForget();
    RlRadiositySolutionRegisterForget();
    return 0;
}

bool RlRadiositySaveDeclared()
{
    return g_declared;
}

// Words 0, 1, 2 and 7 are not read here, so a caller that needs the pending count or the resume
// position must take it from the array.
LtStatus RlRadiosityStateWordsApply(const LtInt32 w[kRlStateWords])
{
    RlRadiosityState *s = RlRadiosityStateGet();
    if (!s || !RlRadiosityRefinementIsLive(s->global))
        return kRefused;
    s->shootersShot = Nat(w[3]);
    s->shootersToShoot = Nat(w[6]);
    s->shootersPerStep = Nat(w[8]);
    s->rays = Nat(w[15]);
    s->meshingStage = Nat(w[65]);
    // The meshing percentage has no word of its own, so stage 6 implies 100. At other stages both
    // fields keep what they held.
    if (s->meshingStage == 6) {
        s->sceneLights = Nat(w[4]);
        s->initialMeshing = 100.0;
    }
    s->updateBudget = Nat(w[66]);
    s->viewDependent = Nat(w[16]);
    s->shadows = Nat(w[17]);
    s->ambientTerm = Nat(w[18]);
    s->improveSinglePass = Nat(w[19]);
    s->improveWithinPatch = Nat(w[20]);
    s->meshImproved = Nat(w[21]);
    s->elementSampling = Nat(w[22]);
    s->maxIncludesEmitters = Nat(w[25]);
    s->solutionState = Nat(w[28]);
    s->lastUnshotPower = RlRadiosityStateWordsDouble(w, 34);
    s->initialUnshotPower = RlRadiosityStateWordsDouble(w, 36);
    s->convergence = RlRadiosityStateWordsDouble(w, 38);
    s->convergedPower = RlRadiosityStateWordsDouble(w, 40);
    s->powerShareFactor = RlRadiosityStateWordsDouble(w, 44);
    s->targetConvergence = RlRadiosityStateWordsDouble(w, 46);
    s->minShapeQuality = RlRadiosityStateWordsDouble(w, 48);
    s->interruptedPercentage = RlRadiosityStateWordsDouble(w, 58);
    s->derivedPowerShare = RlRadiosityStateWordsDouble(w, 60);
    // Only remembered: the scene record itself is not changed here.
    s->savedReceiveCode = Nat(w[9]);
    s->interruptedCode = Nat(w[10]);

    RlRadiosityRefinement *g = s->global;
    const struct
    {
        LtNat32 criterion;
        LtData value;
    } criteria[] = {
        {LI_RP_CRIT_MAX_ELEMENTS, RlDataNat32(Nat(w[11]))},
        {LI_RP_CRIT_MIN_SAMPLES, RlDataNat32(Nat(w[12]))},
        {LI_RP_CRIT_MAX_SAMPLES, RlDataNat32(Nat(w[13]))},
        {LI_RP_CRIT_ADAP_MESHING, RlDataNat32(w[24] ? 1 : 0, LtTypeBoolean)},
        {LI_RP_CRIT_KEEP_EDGES, RlDataNat32(w[62] ? 1 : 0, LtTypeBoolean)},
        {LI_RP_CRIT_FF_ACCURACY, RlDataNat32(Nat(w[27]), LtTypeEnum)},
        {LI_RP_CRIT_MESH_ACCURACY, RlDataReal(RlRadiosityStateWordsDouble(w, 52), LtTypeFloat)},
        {LI_RP_CRIT_MIN_AREA, RlDataReal(RlRadiosityStateWordsDouble(w, 54), LtTypeFloat)},
        {LI_RP_CRIT_MAX_AREA, RlDataReal(RlRadiosityStateWordsDouble(w, 56), LtTypeFloat)},
        {LI_RP_CRIT_MAX_ELT_AREA, RlDataReal(RlRadiosityStateWordsDouble(w, 63), LtTypeFloat)},
    };
    // A failure returns at once and nothing is rolled back: the state above is already
    // overwritten, while quality, bits and units are still the old ones.
    for (const auto &c : criteria)
        if (const LtStatus status = SetCriterion(g, c.criterion, c.value))
            return status;
    // The quality level is the record's word, not its preset.
    g->quality = Nat(w[14]);
    // Assigned after the criteria, so the saved word stands and not what those calls left in bits.
    g->bits = Nat(w[5]) & ~kResolvedMarks;
    const LtData units = RlDataNat32(Nat(w[26]), LtTypeEnum);
    return LiControlSet(0x20005, &units);
}
