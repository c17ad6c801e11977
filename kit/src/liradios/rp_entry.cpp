// Entry of the radiosity module (module 6): its answers to the system's
// queries, its controls with their checks and defaults, its executes, its
// functions handed out by code and the names of its progress processes.
#include "rp_direct.h"
#include "rp_edge.h"
#include "rp_energy.h"
#include "rp_entity.h"
#include "rp_impro.h"
#include "rp_ishad.h"
#include "rp_mesh.h"
#include "rp_elrcv.h"
#include "rp_gathr.h"
#include "rp_plgin.h"
#include "rp_prog.h"
#include "rp_recv.h"
#include "rp_refio.h"
#include "rp_scene.h"
#include "rp_shoot.h"
#include "rp_source.h"
#include "rp_sarch.h"
#include "rp_state.h"
#include "rp_swords.h"
#include "ss_entry.h"

#include <cmath>
#include <iterator>

namespace
{

// The status the controls and the function table answer with for a code they don't take, a null
// value pointer or a value they reject. Execute uses statuses of its own.
constexpr LtStatus kRefused = 0x40000012;

// The module-wide statistics switch: stored and answered only.
LtNat32 g_statistics = 0;

// Controls that stand for criteria of the global refinement record.
struct CriterionControl
{
    // The control code the application passes. ControlGet and ControlSet both look here before
    // their own switches, so a code in this table needs no case there.
    LtNat32 code;
    const char *control;
    // The criterion number handed to the refinement calls together with the state's global record.
    // Setting 0x60020, for example, sets criterion 2 of that record.
    LtNat32 criterion;
    const char *name;
};
constexpr CriterionControl kCriterionControls[] = {
    {0x60020, "LI_CONTROL_RADIOS_MESH_ACCURACY", 2, "LI_RP_CRIT_MESH_ACCURACY"},
    {0x60021, "LI_CONTROL_RADIOS_FF_ACCURACY", 10, "LI_RP_CRIT_FF_ACCURACY"},
    {0x60022, "LI_CONTROL_RADIOS_MIN_SAMPLES", 8, "LI_RP_CRIT_MIN_SAMPLES"},
    {0x60023, "LI_CONTROL_RADIOS_MAX_SAMPLES", 9, "LI_RP_CRIT_MAX_SAMPLES"},
    {0x60024, "LI_CONTROL_RADIOS_MIN_AREA", 3, "LI_RP_CRIT_MIN_AREA"},
    {0x60025, "LI_CONTROL_RADIOS_MAX_ELEMENTS", 7, "LI_RP_CRIT_MAX_ELEMENTS"},
    {0x6002F, "LI_CONTROL_RADIOS_ADAP_MESHING", 0, "LI_RP_CRIT_ADAP_MESHING"},
    {0x60035, "LI_CONTROL_RADIOS_MAX_AREA", 4, "LI_RP_CRIT_MAX_AREA"},
    {0x60036, "LI_CONTROL_RADIOS_KEEP_EDGES", 1, "LI_RP_CRIT_KEEP_EDGES"},
    {0x60037, "LI_CONTROL_RADIOS_ACCEPT_IMPROVE", 12, "LI_RP_CRIT_ACCEPT_IMPROVE"},
    {0x6003B, "LI_CONTROL_RADIOS_MAX_ELT_AREA", 13, "LI_RP_CRIT_MAX_ELT_AREA"},
    {0x6003C, "LI_CONTROL_RADIOS_REMOVE_AREA_DIRECT", 14, "LI_RP_CRIT_REMOVE_AREA_DIRECT"},
    {0x6003D, "LI_CONTROL_RADIOS_MESH_BITS", 15, "LI_RP_CRIT_MESH_BITS"},
};

// Controls that were withdrawn: they name what replaces them.
struct Withdrawn
{
    // A control code, numbered apart from the execute codes: 0x60004 here is a withdrawn control,
    // while Execute takes 0x60004 as a restart.
    LtNat32 code;
    const char *name;
    const char *replacement;
};
constexpr const char *kByArea = "LI_CONTROL_RADIOS_MAX_AREA, or radiosity refinements,";
constexpr const char *kByElementArea = "LI_CONTROL_RADIOS_MAX_ELT_AREA, or radiosity refinements,";
// Reading or setting one of these posts message 1135 and answers 258, apart from the last two
// rows. Those two still answer a count when read, and refuse to be set without a message.
constexpr Withdrawn kWithdrawn[] = {
    {0x60004, "LI_CONTROL_RAD_PATCH_DEPTH", kByArea},
    {0x60005, "LI_CONTROL_RAD_START_DEPTH", kByElementArea},
    {0x60006, "LI_CONTROL_RAD_SOURCE_DEPTH", kByArea},
    {0x60007, "LI_CONTROL_RAD_ELEMENT_DEPTH", "LI_CONTROL_RADIOS_MAX_ELEMENTS"},
    {0x60008, "LI_CONTROL_RAD_FF_DEPTH", "LI_CONTROL_RADIOS_MIN_SAMPLES"},
    {0x60009, "LI_CONTROL_RAD_FF_DELTA", "LI_CONTROL_RADIOS_MESH_ACCURACY"},
    {0x6001C, "LI_CONTROL_RADIOS_NUM_SOURCES", kByArea},
    {0x6001D, "LI_CONTROL_RADIOS_NUM_PATCHES", kByArea},
    {0x6001E, "LI_CONTROL_RADIOS_INIT_ELEMENTS", kByElementArea},
    {0x6003A, "LI_CONTROL_RADIOS_PRIMARY_STEPS", "LI_CONTROL_RADIOS_NUM_PRIMARIES"},
    {0x6003F, "LI_CONTROL_RADIOS_SOURCES_CREATED", "LI_CONTROL_RADIOS_NUM_PRIMARIES"},
};

// Null tells the caller to go on to its other cases; otherwise the pointer is into the constant
// table and stays valid.
const CriterionControl *CriterionControlOf(LtNat32 code)
{
    for (const CriterionControl &c : kCriterionControls)
        if (c.code == code)
            return &c;
    return nullptr;
}

const Withdrawn *WithdrawnOf(LtNat32 code)
{
    for (const Withdrawn &w : kWithdrawn)
        if (w.code == code)
            return &w;
    return nullptr;
}

// The message takes its strings in this order: the withdrawn name, then what replaces it.
void PostWithdrawn(const Withdrawn &w)
{
    LiDiagnosticBegin(256, 1135, kRlRadiosityModule);
    LiDiagnosticString(w.name);
    LiDiagnosticString(w.replacement);
    LiDiagnosticEnd();
}

void Warn(LtNat32 message, double value)
{
    LiDiagnosticBegin(0x20000000, message, kRlRadiosityModule);
    LiDiagnosticDouble(value);
    LiDiagnosticEnd();
}

// Setters store the application's word as it came, so it is brought down to 0 or 1 here: shadows
// set to 5 reads back as 1.
LtData Bool(LtNat32 v)
{
    return RlDataNat32(v ? 1 : 0, LtTypeBoolean);
}

LtData Real(double d)
{
    return RlDataReal(d, LtTypeFloat);
}

// The components are copied into the value itself, so the answer does not change when the state's
// colour later does.
LtData Colour(const double *c)
{
    LtData d{};
    d.type = LtTypeColour;
    for (int i = 0; i < 3; ++i)
        d.value.v[i] = c[i];
    return d;
}

// Must run again whenever the factor changes, since the result is stored. With an unshot power of
// 6000, a factor of 0.5, and receiver and emitter areas of 8 and 2, the share is 3000 / (10 * 300)
// = 1. Without receiver area the former share stays, which also keeps the division away from zero.
void UpdatePowerShare(RlRadiosityState *s)
{
    if (s->receiverArea > 0)
        s->derivedPowerShare =
            s->initialUnshotPower * s->powerShareFactor / ((s->receiverArea + s->emitterArea) * 300);
}

// Looks the code up in a fixed order: criteria of the global record, the single code 0x60034,
// withdrawn controls, then the state's own fields. The early exits matter, because the switch
// refuses whatever the first three would have taken.
LtStatus ControlGet(LtNat32 code, LtData *value)
{
    RlRadiosityState *s = RlRadiosityStateGet();
    if (!value || !s)
        return kRefused;
    if (const CriterionControl *c = CriterionControlOf(code))
        return LiRadiosityRefinementGetCriterion(s->global, c->criterion, value);
    // Gets the same 258 as a withdrawn control, but without a message, as it has no row in that
    // table.
    if (code == 0x60034)
        return 258;
    if (const Withdrawn *w = WithdrawnOf(code)) {
        PostWithdrawn(*w);
        // These two still have a count behind them, so after the message the caller gets a value
        // and status 0 instead of 258.
        if (code == 0x6003A) {
            *value = RlDataNat32(s->sceneLights);
            return 0;
        }
        if (code == 0x6003F) {
            *value = RlDataNat32(s->emitterPatches);
            return 0;
        }
        return 258;
    }
    // Where two labels share a case, both codes reach the same field: shadows set through 0x60002
    // reads back through 0x60013 as well.
    switch (code) {
    case 0x60001:
    case 0x60012:
        *value = RlDataNat32(s->shootersToShoot);
        return 0;
    case 0x60002:
    case 0x60013:
        *value = Bool(s->shadows);
        return 0;
    // Quality is read from the global record, not from a field of the state; setting it goes
    // through the preset.
    case 0x60003:
    case 0x60014:
        return LiRadiosityRefinementGetCriterion(s->global, LI_RP_CRIT_QUALITY, value);
    case 0x6000B:
    case 0x60015:
        *value = Bool(s->viewDependent);
        return 0;
    case 0x6000C:
    case 0x60016:
        *value = Bool(s->ambientTerm);
        return 0;
    // Adds the whole part of the step's progress to the shooters already counted: progress 2.7
    // with 5 shot answers 7.
    case 0x6000D:
    case 0x60017:
        *value = RlDataNat32(static_cast<LtNat32>(std::floor(s->stepProgress)) + s->shootersShot);
        return 0;
    case 0x60018:
        *value = Colour(s->ambient);
        return 0;
    case 0x6001A:
        // Without a solution there is no radiosity: black.
        *value = Colour(s->maxRadiosity);
        return 0;
    case 0x6001F:
        *value = Real(s->powerShareFactor);
        return 0;
    case 0x60026:
        *value = Real(s->targetConvergence);
        return 0;
    case 0x60027:
        *value = RlDataNat32(s->shootersPerStep);
        return 0;
    case 0x60028:
        *value = Real(s->minShapeQuality);
        return 0;
    case 0x60029:
        *value = Bool(s->improveSinglePass);
        return 0;
    case 0x6002A:
        *value = Bool(s->improveWithinPatch);
        return 0;
    case 0x6002B:
        *value = Bool(s->elementSampling);
        return 0;
    // Has no case in ControlSet, so setting it is refused. The same holds for the other results
    // answered here, such as the element and patch counts.
    case 0x6002C:
        *value = Real(s->convergence);
        return 0;
    // This control and the next are passed on to the system's own controls, and the module keeps
    // no copy that could fall out of step.
    case 0x6002D:
        return LiControlGet(0x20005, value);
    case 0x6002E:
        return LiControlGet(0x20004, value);
    case 0x60030:
        *value = RlDataPointer(s->radiosityShader);
        return 0;
    case 0x60031:
        *value = RlDataNat32(s->lightsWaiting);
        return 0;
    case 0x60032:
        *value = RlDataNat32(s->elements);
        return 0;
    case 0x60033:
        *value = Bool(s->maxIncludesEmitters);
        return 0;
    case 0x60038:
        *value = Real(s->initialMeshing);
        return 0;
    case 0x60039:
        *value = RlDataNat32(s->updateBudget);
        return 0;
    case 0x6003E:
        *value = RlDataNat32(s->patches);
        return 0;
    case 0x60040:
        *value = Bool(s->stepProgress > 0);
        return 0;
    case 0x60041:
        *value = RlDataPointer(s->scene);
        return 0;
    case 0x60069:
        *value = Bool(g_statistics);
        return 0;
    case 0x60400:
        *value = RlDataPointer(s->solutionStream);
        return 0;
    default:
        return kRefused;
    }
}

// Control 0x60041: the module holds one reference to the scene record
// while it is set, so that the application's destroy cannot free it under
// the module. A pointer that is not a live record is refused.
LtStatus SetSceneRecord(RlRadiosityState *s, const LtData *value)
{
    // The type is checked before the value is read as a pointer. A null pointer is accepted
    // further down and simply clears the scene record.
    if (value->type != LtTypeGenericPtr)
        return kRefused;
    auto *record = static_cast<RlRadiosityRefinement *>(value->value.ptr);
    if (record && !RlRadiosityRefinementIsLive(record))
        return kRefused;
    // The new record's reference is taken before the old one's is dropped:
    // setting the same record again must not free it under the module.
    RlRadiosityRefinementAddReference(record);
    if (RlRadiosityRefinement *old = s->scene) {
        // The old record's mark is taken off while the module still holds its reference, and the
        // state lets go of the pointer before the release, so it never refers to a record that the
        // release has freed.
        old->bits &= ~kRlRefSceneWide;
        s->scene = nullptr;
        RlRadiosityRefinementRelease(old);
    }
    s->scene = record;
    if (!record)
        return 0;
    // Resolving waits until the scene's size is known; before that the record is only stored, and
    // the status is 0.
    LtStatus status = s->sceneSizeKnown ? RlRadiosityRefinementResolve(record) : 0;
    // Four mesh bits are cut out of the record's bits. A field of binary 1010 has both 0x2 and 0x8
    // set, the two that the checks below look at.
    const LtNat32 mesh = (record->bits >> kRlRefMeshBitsShift) & 0xF;
    // Only posts a warning: the record keeps its criteria, and the status returned at the end does
    // not change.
    auto conflict = [record](const char *criterion, const char *how, const char *against) {
        LiDiagnosticBegin(0x20000000, 1321, kRlRadiosityModule);
        LiDiagnosticGenericPtr(record);
        LiDiagnosticString(criterion);
        LiDiagnosticString(how);
        LiDiagnosticString(against);
        LiDiagnosticEnd();
    };
    // Tells whether a criterion was set in the record, whatever its value is.
    auto set = [record](LtNat32 n) { return (record->setbits & RlRadiosityCriterionBit(n)) != 0; };
    // The mesh bits are compared only when criterion 15 itself is set; criteria 5 and 6 each have
    // their own bit, so one record can bring both warnings.
    if (set(15)) {
        if (set(5) && (mesh & 0x2))
            conflict("LI_RP_CRIT_NUM_PATCHES", "per primitive", "globally");
        if (set(6) && (mesh & 0x8))
            conflict("LI_RP_CRIT_INIT_ELEMENTS", "per primitive", "globally");
    }
    // The module's own reference does not count as a second owner.
    if (record->references > 2 && set(7))
        conflict("LI_RP_CRIT_MAX_ELEMENTS", "globally", "per primitive");
    if (set(11)) {
        LiDiagnosticBegin(0x20000000, 1325, kRlRadiosityModule);
        LiDiagnosticGenericPtr(record);
        LiDiagnosticEnd();
    }
    return status;
}

// Follows the same lookup order as ControlGet. A null value or a missing state is refused before
// anything is read.
LtStatus ControlSet(LtNat32 code, const LtData *value)
{
    RlRadiosityState *s = RlRadiosityStateGet();
    if (!value || !s)
        return kRefused;
    if (const CriterionControl *c = CriterionControlOf(code)) {
        // The warning that names the criterion to use instead is posted whether or not the record
        // took the value; the status is the record's own.
        const LtStatus status = LiRadiosityRefinementSetCriterion(s->global, c->criterion, value);
        LiDiagnosticBegin(0x20000000, 1320, kRlRadiosityModule);
        LiDiagnosticString(c->control);
        LiDiagnosticString(c->name);
        LiDiagnosticEnd();
        return status;
    }
    if (code == 0x60034)
        return 258;
    if (const Withdrawn *w = WithdrawnOf(code)) {
        // Both are counts the module keeps, so they can be read but not set.
        if (code == 0x6003A || code == 0x6003F)
            return kRefused;
        PostWithdrawn(*w);
        return 258;
    }
    // The value seen as a whole number, for the cases that store one. Real and pointer controls
    // below read their own member of the value instead.
    const LtNat32 word = value->value.n32;
    switch (code) {
    case 0x60001:
    case 0x60012:
        s->shootersToShoot = word;
        return 0;
    case 0x60002:
    case 0x60013:
        s->shadows = word;
        return 0;
    case 0x60003:
    case 0x60014:
        // A quality is applied as a preset, by the same call that Initialise and a full reset make
        // with 2.
        return RlRadiosityQualityPreset(word);
    case 0x6000B:
    case 0x60015:
        s->viewDependent = word;
        return 0;
    case 0x6000C:
    case 0x60016:
        s->ambientTerm = word;
        return 0;
    case 0x6001F: {
        double factor = value->value.d;
        // Written as a negated comparison so that a NaN is caught along with negative numbers. The
        // message carries the rejected number, then 0 is used and the call still answers 0.
        if (!(factor >= 0)) {
            LiDiagnosticBegin(0x40000000, 377, kRlRadiosityModule);
            LiDiagnosticDouble(factor);
            LiDiagnosticEnd();
            factor = 0.0;
        }
        s->powerShareFactor = factor;
        // The stored share depends on the factor and has to be worked out again at once.
        UpdatePowerShare(s);
        return 0;
    }
    case 0x60026:
        // Both ends, 0 and 100, are allowed. Anything else, NaN included, is refused and the
        // former target stays, unlike the next real control, which puts in a default.
        if (value->type != LtTypeFloat || !(value->value.d >= 0 && value->value.d <= 100))
            return kRefused;
        s->targetConvergence = value->value.d;
        return 0;
    case 0x60027:
        s->shootersPerStep = word;
        return 0;
    case 0x60028:
        // Outside 0.001 to 0.999 the value is replaced, not refused: 1.0 becomes 0.2 with message
        // 609 and status 0. A NaN fails both comparisons and goes the same way.
        if (value->value.d >= 0.001 && value->value.d <= 0.999) {
            s->minShapeQuality = value->value.d;
        } else {
            s->minShapeQuality = 0.2;
            Warn(609, 0.2);
        }
        return 0;
    case 0x60029:
        s->improveSinglePass = word;
        return 0;
    case 0x6002A:
        s->improveWithinPatch = word;
        return 0;
    case 0x6002B:
        // The sampling mode can change only while the solution state is 1, the value Initialise
        // gives it, because mesh copies carry different properties for element and vertex mode.
        // Later attempts get message 607 and status 0, with the mode unchanged, so a caller can't
        // tell from the status alone.
        if (s->solutionState != 1) {
            LiDiagnosticBegin(0x20000000, 607, kRlRadiosityModule);
            LiDiagnosticEnd();
            return 0;
        }
        s->elementSampling = word;
        return 0;
    case 0x6002D: {
        if (value->type != LtTypeEnum)
            return kRefused;
        // Units 0 to 7 go straight to the system control. A 9, say, brings message 904, sets unit
        // 6 in its place and adds 0x20000000 to the status that call returns.
        if (word <= 7)
            return LiControlSet(0x20005, value);
        LiDiagnosticBegin(0x20000000, 904, 2);
        LiDiagnosticNat32(word);
        LiDiagnosticEnd();
        const LtData metres = RlDataNat32(6, LtTypeEnum);
        return LiControlSet(0x20005, &metres) | 0x20000000;
    }
    case 0x6002E:
        return LiControlSet(0x20004, value);
    case 0x60030:
        s->radiosityShader = value->value.ptr;
        return 0;
    case 0x60033:
        // The kept maximum depends on whether emitters count, so it is dropped only when the
        // switch really turns over; going from 1 to 5 leaves it valid.
        if ((word != 0) != (s->maxIncludesEmitters != 0))
            s->maxRadiosityValid = 0;
        s->maxIncludesEmitters = word;
        return 0;
    case 0x60039:
        // The budget has a floor of 10: setting 3 stores and reads back 10.
        s->updateBudget = word < 10 ? 10 : word;
        return 0;
    case 0x60041:
        return SetSceneRecord(s, value);
    case 0x60069:
        g_statistics = word;
        return 0;
    case 0x60400:
        s->solutionStream = value->value.ptr;
        return 0;
    default:
        return kRefused;
    }
}

// The resets put the controls back (0x60003, 0x60006) or only mark a
// restart on the present mesh (0x60004).
LtStatus Reset(LtNat32 code)
{
    // The code goes on to nearly every part, and each decides for itself how much to clear.
    // Statuses are joined with OR, so a failure in one part does not keep the later ones from
    // being reset.
    RlRadiosityState *s = RlRadiosityStateGet();
    RlRadiosityEnergyRestart(code);
    // The batch an interrupted step kept goes before the source records.
    RlRadiosityShootReset(code);
    RlRadiosityDirectReset();
    LtStatus status = RlRadiosityRefinementReset(code);
    status |= RlRadiosityProgressReset(code);
    status |= RlRadiositySourcesReset(code);
    status |= RlRadiosityEntitiesReset(code);
    RlRadiosityMeshingReset(code);
    // Only 0x60003 destroys the scene as well; 0x60006 destroys the entities and leaves it. This
    // comes after the entity reset because entities refer to the mesh copies.
    if (code == 0x60003)
        status |= RlRadiositySceneDestroy();
    // A restart leaves here, before the controls, the counters and the quality are touched; state
    // 4 marks it.
    if (code == 0x60004) {
        s->solutionState = 4;
        return status;
    }
    RlRadiosityStateResetControls();
    s->powerShareFactor = 0;
    s->derivedPowerShare = 0;
    s->convergence = 0;
    s->stepProgress = 0;
    s->shootersShot = 0;
    s->lightsWaiting = 0;
    s->maxRadiosityValid = 0;
    // The preset comes last, on top of the controls just put back, and is the one Initialise also
    // ends with.
    return status | RlRadiosityQualityPreset(2);
}

LtStatus Execute(LtNat32 code)
{
    RlRadiosityState *s = RlRadiosityStateGet();
    if (!s)
        return 0x40000022;
    // The status word is optional, and it is cleared even when the code turns out to be out of
    // range.
    if (s->statusWord)
        *s->statusWord = 0;
    // Every code from 0x60001 to 0x6000B has a case below, so this test is what answers unknown
    // codes; the switch's default is only a backstop.
    if (code < 0x60001 || code > 0x6000B)
        return 0x20000012;
    // Mesh copies whose records moved since the last execute are followed
    // first (a reset destroys them anyway).
    if (code != 0x60003 && code != 0x60006)
        if (const LtStatus status = RlRadiosityEntitiesFollowMoves())
            return status;
    switch (code) {
    case 0x60003:
    case 0x60004:
    case 0x60006:
        return Reset(code);
    case 0x60001:
    case 0x60002:
    case 0x60005:
    case 0x60007:
    case 0x60009:
        // The five stepping executes share one routine, which gets the code to tell them apart.
        return RlRadiosityStep(code);
    case 0x6000A:
        return RlRadiosityDirectRemoveAll();
    case 0x6000B:
        return RlRadiosityDirectReplaceAll();
    case 0x60008:
        return RlRadiosityImprovePass(nullptr);
    default:
        return 0x40000022;
    }
}

// The pointer argument is not an address but carries a process number from 1 to 6. Number 4 gives
// "Radiosity - Single Solution Step"; 0 and 7 give null. The names are static, so the answer stays
// valid after the call.
const char *ProcessName(void *argument)
{
    static const char *const kNames[] = {
        "Radiosity - Initial Meshing",
        "Radiosity - Remove Direct Illumination",
        "Radiosity - Replace Direct Illumination",
        "Radiosity - Single Solution Step",
        "Radiosity - Converging",
        "Radiosity - Parent Process",
    };
    const auto n = static_cast<LtNat32>(reinterpret_cast<uintptr_t>(argument));
    return n >= 1 && n <= 6 ? kNames[n - 1] : nullptr;
}

LtStatus FunctionByCode(int set, LtNat32 code, LtFunc *value)
{
    // The table can only be read; an attempt to set a function is refused before the code is
    // looked at.
    if (set)
        return kRefused;
    if (!value)
        return kRefused;
    struct Row
    {
        LtNat32 code;
        LtFunc function;
    };
    // The functions are stored under one general pointer type, and a caller must cast back to the
    // real signature before calling. These codes are a numbering of their own: 0x60003 is the
    // refinement copy here and a reset in Execute.
    static const Row kRows[] = {
        {0x60001, reinterpret_cast<LtFunc>(LiRadiosityGetSolution)},
        {0x60002, reinterpret_cast<LtFunc>(LiRadiosityRefinementCreate)},
        {0x60003, reinterpret_cast<LtFunc>(LiRadiosityRefinementCopy)},
        {0x60004, reinterpret_cast<LtFunc>(LiRadiosityRefinementDestroy)},
        {0x60005, reinterpret_cast<LtFunc>(LiRadiosityRefinementSetCriterion)},
        {0x60006, reinterpret_cast<LtFunc>(LiRadiosityRefinementGetCriterion)},
        {0x60007, reinterpret_cast<LtFunc>(LiRadiosityRefinementUnSetCriterion)},
        {0x60008, reinterpret_cast<LtFunc>(LiRadiosityRefinementCriterionState)},
        {0x60009, reinterpret_cast<LtFunc>(LiPrimitiveSetRadiosityRefinement)},
        {0x6000A, reinterpret_cast<LtFunc>(LiPrimitiveGetRadiosityRefinement)},
        {0x6000B, reinterpret_cast<LtFunc>(LiRadiositySave)},
        {0x6000C, reinterpret_cast<LtFunc>(LiRadiosityRestore)},
        {0x6000D, reinterpret_cast<LtFunc>(LiRadiosityRefinementDebug)},
        {0x6000E, reinterpret_cast<LtFunc>(LiPrimitiveRemoveDirect)},
        {0x6000F, reinterpret_cast<LtFunc>(LiPrimitiveReplaceDirect)},
        {0x6001E, reinterpret_cast<LtFunc>(RlRadiosityRefinementFromShader)},
        {0x6001F, reinterpret_cast<LtFunc>(RlRadiosityRefinementToShader)},
        {0x6040E, reinterpret_cast<LtFunc>(LiPrimitiveImproveRadiosityMesh)},
        {0x6040F, reinterpret_cast<LtFunc>(LiRadiosityChangeLight)},
    };
    for (const Row &r : kRows)
        if (r.code == code) {
            *value = r.function;
            return 0;
        }
    return kRefused;
}

// Brings the parts up in order, and the first non-zero status ends the start. The state must come
// first, since the next line already writes to it.
LtStatus Initialise()
{
    LtStatus status = RlRadiosityStateCreate();
    if (status)
        return status;
    // State 1 is what lets the sampling mode be set; a new part that changes the solution state
    // during the start would close that control.
    RlRadiosityStateGet()->solutionState = 1;
    RlRadiosityRefinementRegisterForget();
    status = RlRadiosityRefinementInitialise();
    if (status)
        return status;
    status = RlRadiositySamplePatternsCreate();
    if (status)
        return status;
    status = RlRadiosityEdgesInitialise();
    if (status)
        return status;
    status = RlRadiosityEntitiesInitialise();
    if (status)
        return status;
    status = RlRadiositySourcesInitialise();
    if (status)
        return status;
    status = RlRadiosityPropertiesDeclare();
    if (status)
        return status;
    status = RlRadiositySaveDeclare();
    if (status)
        return status;
    status = RlRadiosityProgressInitialise();
    if (status)
        return status;
    RlRadiosityShootInitialise();
    status = RlRadiosityPluginLightCreate();
    if (status)
        return status;
    // The interface shaders' statuses are not the start's: without one the
    // module runs, but hosts cannot make that shader.
    RlRadiosityInterfacesDefine();
    return RlRadiosityQualityPreset(2);
}

// Unlike Initialise, this does not stop at a failure: statuses are joined so that every part is
// still taken down. Sources go before entities, and the state goes after all the other parts.
LtStatus Terminate()
{
    RlRadiositySaveUndeclare();
    LtStatus lightStatus = RlRadiosityGatherUnregister() | RlRadiosityPluginLightDestroy();
    RlRadiosityElementDeltasFree();
    RlRadiosityShootReset(0x60003);
    RlRadiosityDirectReset();
    LtStatus status = lightStatus | RlRadiosityProgressTerminate();
    RlRadiosityMeshingReset(0x60003);
    status |= RlRadiositySourcesTerminate();
    status |= RlRadiosityEntitiesTerminate();
    // The mesh copies go after the entities that refer to them.
    status |= RlRadiositySceneDestroy();
    status |= RlRadiosityRefinementTerminate();
    status |= RlRadiosityEdgesTerminate();
    status |= RlRadiositySamplePatternsDestroy();
    status |= RlRadiosityStateDestroy();
    // This switch lives outside the state, so destroying the state does not clear it; without this
    // line the next start would inherit the old setting.
    g_statistics = 0;
    return status;
}

// Only bit 2 of a status stops the registrations. Other bits, such as those of 0x20000000, are
// gathered along the way and returned at the end, so a caller may see a non-zero status from a
// complete start.
LtStatus Start()
{
    RlRadiosityStateFetchCallbacks();
    LtStatus status = RlRadiosityRefinementRegister();
    if (status & 2)
        return status;
    status |= RlRadiosityRefinementArchiveRegister();
    if (status & 2)
        return status;
    status |= RlRadiositySolutionRegister();
    if (status & 2)
        return status;
    status |= RlRadiosityPluginLightRegister();
    if (status & 2)
        return status;
    status |= RlRadiosityGatherRegister();
    if (status & 2)
        return status;
    status |= RlRadiositySolutionTagRegister();
    if (status & 2)
        return status;
    return status | RlRadiosityStubsRegister();
}

} // namespace

LtStatus LiEntryRadiosity(LtNat32 query, LtData *answer)
{
    // The process names are answered here because the entry table has no member for them; every
    // other query goes to the table.
    if (query == 20) {
        answer->type = LtTypeFunc;
        answer->value.func = reinterpret_cast<LtFunc>(ProcessName);
        return 0;
    }
    // Static and constant, so the table outlives the call and whatever the answer points to in it
    // stays valid.
    static constexpr RlModuleEntry kEntry{
        .controlSet = ControlSet,
        .controlGet = ControlGet,
        .interfaceVersion = {LtTypeInt32, 8},
        .number = {LtTypeNat32, kRlRadiosityModule},
        .initialise = Initialise,
        .name = "liradios",
        .execute = Execute,
        .terminate = Terminate,
        .start = Start,
        .text = "KIVO 7.48.38 (release)   Built for intel\\nt4\\msoft60",
        .callBacks = FunctionByCode,
        .version = {LtTypeNat32, 0x07048326},
        .tag = "dud_",
        .buildTime = {LtTypeNat32, 0x41669BE0},
        .multithreaded = {LtTypeBoolean, 0},
    };
    return RlModuleEntryAnswer(kEntry, query, answer);
}
