// Refinement records from any bytes: records made, copied, destroyed
// (twice, and used after), criteria set with random numbers, type tags and
// values (NaN, infinities, huge areas), read, unset and reported, and
// records made the scene's and reset. Each step is 11 bytes: operation,
// record slot, criterion, tag, then a 64-bit value. Every call ends with
// one of its statuses: no read of a freed record, no crash.
#include "ligeom.h"
#include "liradios.h"
#include "limemman.h"

#include <cstring>

LI_EXPORT LtStatus LiEntryRadiosity(LtNat32 query, LtData *answer);

namespace
{

bool Start()
{
    LiSystemInitialise();
    LiInstallModule(LiEntryMemory);
    LiInstallModule(LiEntryGeometry);
    LiInstallModule(LiEntryRadiosity);
    LiSystemStart();
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const bool started = Start();
    (void)started;
    RlRadiosityRefinement *slots[8] = {};
    for (size_t at = 0; at + 11 <= size; at += 11) {
        const uint8_t op = data[at] % 10, slot = data[at + 1] % 8, criterion = data[at + 2] % 24;
        LtData value{};
        value.type = data[at + 3] % 48;
        std::memcpy(&value.value.d, data + at + 4, 7);
        if (value.type == LtTypeGenericPtr || value.type == LtTypeString)
            value.value.ptr = nullptr;
        RlRadiosityRefinement *&r = slots[slot];
        LtData out{};
        switch (op) {
        case 0:
            r = LiRadiosityRefinementCreate();
            break;
        case 1:
            slots[(slot + 1) % 8] = LiRadiosityRefinementCopy(r);
            break;
        case 2:
            LiRadiosityRefinementDestroy(r);
            break;
        case 3:
            LiRadiosityRefinementSetCriterion(r, criterion, &value);
            break;
        case 4:
            LiRadiosityRefinementGetCriterion(r, criterion, &out);
            break;
        case 5:
            LiRadiosityRefinementUnSetCriterion(r, criterion);
            break;
        case 6:
            LiRadiosityRefinementCriterionState(r, criterion);
            LiRadiosityRefinementDebug(r);
            break;
        case 7: {
            LtData scene = RlDataPointer(r);
            LiControlSet(0x60041, &scene);
            break;
        }
        case 8:
            LiExecute(0x60003 + (criterion % 4));
            break;
        default:
            LiControlSet(0x60020 + criterion, &value);
            break;
        }
    }
    // The records of this input go; the module keeps its own.
    LtData none = RlDataPointer(nullptr);
    LiControlSet(0x60041, &none);
    for (RlRadiosityRefinement *r : slots)
        while (RlRadiosityRefinementIsLive(r) && RlRadiosityRefinementRelease(r) == 0 &&
               RlRadiosityRefinementIsLive(r))
            ;
    return 0;
}
