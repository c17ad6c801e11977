#include "FakeGeometry.h"
#include "FakePrimitiveShading.h"

#include "sn_lower.h"
#include "ss_entry.h"
#include "ss_state.h"
#include "xf_vars.h"

namespace
{

// A module number no kit module takes.
constexpr LtNat32 kNeighbourModule = 240;

// Transform records still in use when the stand-in was last terminated:
// the transforms module, terminated right after it, frees them with its
// free lists, so a holder that never let its transform go shows only here.
int &TransformsLeftAtTerminate()
{
    static int left = 0;
    return left;
}

// The primitive and polygon properties of the radiosity module, which the
// kit does not hold yet.
LtStatus RadiosityPropertiesDeclare()
{
    struct Row
    {
        LtNat32 id;
        const char *name;
        LtNat32 type, count;
    };
    static constexpr Row kRows[] = {
        {300, "liradios:radiosity_refinement:300", LtTypeGenericPtr, 1},
        {315, "liradios:save_state:315", LtTypeInt32, 67},
        {538, "liradios:save_source:538", LtTypeInt32, 9},
    };
    LtStatus status = 0;
    for (const Row &row : kRows) {
        const LtNat32 id = row.id >> 8 == 1 ? LiPrimitiveDeclareProperty(row.name, row.type, row.count)
                                            : LiPolygonDeclareProperty(row.name, row.type, row.count);
        if (id != row.id)
            status |= 2;
    }
    return status;
}

LtStatus Initialise()
{
    TransformsLeftAtTerminate() = 0;
    return FakeShadingPropertiesDeclare() | RadiosityPropertiesDeclare();
}

LtStatus Terminate()
{
    if (g_rlXform)
        TransformsLeftAtTerminate() = static_cast<int>(RlFreeListRecordsInUse(g_rlXform->transforms));
    return 0;
}

} // namespace

LtStatus FakeNeighbourModulesEntry(LtNat32 query, LtData *answer)
{
    RlModuleEntry entry{};
    entry.interfaceVersion = {LtTypeNat32, 8};
    entry.number = {LtTypeNat32, kNeighbourModule};
    entry.initialise = Initialise;
    entry.terminate = Terminate;
    entry.name = "neighbour modules";
    return RlModuleEntryAnswer(entry, query, answer);
}

int FakeTransformsLive()
{
    return g_rlXform ? static_cast<int>(RlFreeListRecordsInUse(g_rlXform->transforms))
                     : TransformsLeftAtTerminate();
}

int LivePrimitiveCount()
{
    return static_cast<int>(RlPrimitivesInUse());
}

int LiveGeometryStateCount()
{
    return static_cast<int>(RlGeometryStatesInUse());
}
