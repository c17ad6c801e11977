// The pattern object: its kind switch and the routing of arguments to the
// kind's record.
#include "si_pattn.h"

#include "limemman.h"

#include <cstring>

// Pairs a record with the operations table of its kind, and forwards the general calls through
// that table once both are known to be present. Argument 1 is handled here because it selects the
// kind and so replaces the record; other numbers go to the kind's own getter or setter. The
// RlPattern accessors bypass the table and hand the record straight to one kind's function, so
// they test the kind number first. Kind, record and table therefore have to change together.
const RlPatternKind *RlWoodKind(void);
const RlPatternKind *RlWoodFloorKind(void);
const RlPatternKind *RlGraniteKind(void);
const RlPatternKind *RlRoofTilesKind(void);
double RlRoofTilesGapArea(const void *record, double x0, double x1, double y0, double y1);
double RlRoofTilesPitch(const void *record, bool alongS);
const RlPatternKind *RlBrickBondsKind(void);
double RlBrickBondsGapShare(const void *record, double ulo, double uhi, double vlo, double vhi);
LtInt32 RlGraniteLevels(const void *record, double weights[5][4], double thresholds[5], double colours[5][3]);

// The record can be read only by the operations that made it. It may be null after a failed change
// of kind, which is why the calls below test it as well as the pattern.
struct LiPattern
{
    LtInt32 kind;
    void *record;
    const RlPatternKind *ops;
};

namespace
{

constexpr LtStatus kRefused = 2;

} // namespace

const RlPatternKind *RlPatternKindGet(LtInt32 kind)
{
    switch (kind) {
    case 1:
        return RlWoodKind();
    case 2:
        return RlWoodFloorKind();
    case 3:
        return RlGraniteKind();
    case 4:
        return RlRoofTilesKind();
    case 5:
        return RlBrickBondsKind();
    default:
        return nullptr;
    }
}

LiPattern *LiPatternCreate(void)
{
    auto *pattern = static_cast<LiPattern *>(LiAllocate(sizeof(LiPattern)));
    if (!pattern)
        return nullptr;
    // A new pattern is wood until argument 1 says otherwise.
    pattern->kind = 1;
    pattern->ops = RlPatternKindGet(1);
    pattern->record = pattern->ops->createRecord();
    if (!pattern->record) {
        LiDeallocate(pattern);
        return nullptr;
    }
    return pattern;
}

LtStatus LiPatternDestroy(LiPattern *pattern)
{
    if (!pattern)
        return 0;
    // A pattern left without a record goes straight to the release of its shell.
    if (pattern->record && pattern->ops)
        if (LtStatus status = pattern->ops->freeRecord(pattern->record))
            return status;
    LiDeallocate(pattern);
    return 0;
}

LiPattern *LiPatternCopy(LiPattern *pattern)
{
    if (!pattern || !pattern->record || !pattern->ops)
        return nullptr;
    auto *copy = static_cast<LiPattern *>(LiAllocate(sizeof(LiPattern)));
    if (!copy)
        return nullptr;
    *copy = *pattern;
    // Until this line the copy shares the source's record through the struct assignment, so on
    // failure only the shell is freed and the source keeps its record.
    copy->record = pattern->ops->copyRecord(pattern->record);
    if (!copy->record) {
        LiDeallocate(copy);
        return nullptr;
    }
    return copy;
}

LtStatus LiPatternReset(LiPattern *pattern)
{
    if (!pattern || !pattern->record || !pattern->ops || !pattern->ops->reset)
        return kRefused;
    return pattern->ops->reset(pattern->record);
}

LtStatus LiPatternSetArg(LiPattern *pattern, LtNat32 argument, const LtData *value)
{
    if (!pattern || !value)
        return kRefused;
    if (argument != 1)
        return pattern->record && pattern->ops ? pattern->ops->setArg(pattern->record, argument, value)
                                               : kRefused;
    // The range matches the cases of RlPatternKindGet. A wrong type or number, such as 6, is
    // refused before the current record is touched.
    if (value->type != LtTypeEnum || value->value.i32 < 1 || value->value.i32 > 5)
        return kRefused;
    const LtInt32 kind = value->value.i32;
    // Setting the current kind again keeps the record and the arguments in it. With a null record
    // the call goes on and tries to create one.
    if (kind == pattern->kind && pattern->record)
        return 0;
    const RlPatternKind *ops = RlPatternKindGet(kind);
    if (!ops)
        return kRefused;
    if (pattern->record && pattern->ops) {
        // If the old record cannot be freed, the pattern stays whole with its old kind.
        if (LtStatus status = pattern->ops->freeRecord(pattern->record))
            return status;
        pattern->record = nullptr;
    }
    pattern->kind = kind;
    pattern->ops = ops;
    pattern->record = ops->createRecord();
    // On failure the pattern already has the new kind but no record: sampling is refused, and
    // setting the same kind again retries the creation.
    return pattern->record ? 0 : kRefused;
}

LtStatus LiPatternGetArg(LiPattern *pattern, LtNat32 argument, LtData *value)
{
    if (!pattern || !value)
        return kRefused;
    // The kind is answered even when there is no record.
    if (argument == 1) {
        *value = RlDataNat32(static_cast<LtNat32>(pattern->kind), LtTypeEnum);
        return 0;
    }
    return pattern->record && pattern->ops ? pattern->ops->getArg(pattern->record, argument, value)
                                           : kRefused;
}

LtStatus LiPatternSamplePoint(LiPattern *pattern, double *colour)
{
    if (!pattern || !pattern->record || !pattern->ops || !colour)
        return kRefused;
    return pattern->ops->samplePoint(pattern->record, colour);
}

LtStatus LiPatternSampleArea(LiPattern *pattern, double *colour)
{
    if (!pattern || !pattern->record || !pattern->ops || !colour)
        return kRefused;
    return pattern->ops->sampleArea(pattern->record, colour);
}

double RlWoodRingProfile(const void *record, double x);

double RlPatternRingProfile(LiPattern *pattern, double x)
{
    // Records of kinds 1 and 2 both go to RlWoodRingProfile, so a change to either layout must
    // keep it readable there.
    if (!pattern || !pattern->record || (pattern->kind != 1 && pattern->kind != 2))
        return 0;
    return RlWoodRingProfile(pattern->record, x);
}

double RlWoodRingAverage(const void *record, double lo, double hi);

double RlPatternRingAverage(LiPattern *pattern, double lo, double hi)
{
    if (!pattern || !pattern->record || (pattern->kind != 1 && pattern->kind != 2))
        return 0;
    return RlWoodRingAverage(pattern->record, lo, hi);
}

LtInt32 RlPatternGraniteLevels(LiPattern *pattern, double weights[5][4], double thresholds[5],
                               double colours[5][3])
{
    if (!pattern || !pattern->record || pattern->kind != 3)
        return 0;
    return RlGraniteLevels(pattern->record, weights, thresholds, colours);
}

double RlPatternRoofGapArea(LiPattern *pattern, double x0, double x1, double y0, double y1)
{
    // A share is never negative, so -1 tells a wrong kind from a rectangle without gap.
    if (!pattern || !pattern->record || pattern->kind != 4)
        return -1;
    return RlRoofTilesGapArea(pattern->record, x0, x1, y0, y1);
}

double RlPatternRoofPitch(LiPattern *pattern, bool alongS)
{
    if (!pattern || !pattern->record || pattern->kind != 4)
        return 0;
    return RlRoofTilesPitch(pattern->record, alongS);
}

double RlPatternBrickGapShare(LiPattern *pattern, double ulo, double uhi, double vlo, double vhi)
{
    if (!pattern || !pattern->record || pattern->kind != 5)
        return -1;
    return RlBrickBondsGapShare(pattern->record, ulo, uhi, vlo, vhi);
}
