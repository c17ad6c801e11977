// The core's names for the kit's interpreter, in the kit's stub convention
// (ss_vmstb.h), registered once per interpreter registry by the update
// function ("LiEntryRayTraceCore" is the probe).
//
// Interpreted code comes from archives. Starting and ending the octree,
// the distance of the last hit, the shading of a ray and the Phong
// direction take only words, reals and arena vectors, so their stubs call the functions once the
// kit's allow-list admits the names. The entry, the visibility query and
// the hit queries hand out host records (functions, polygons, primitives),
// which a program must never see: their names resolve and answer
// 0x20000012.
#include "rc_api.h"
#include "ss_vmstb.h"

#include <iterator>
#include <vector>

namespace
{

using namespace rlvm;

const RlVmTableRow kRows[] = {
    {"LiEntryRayTraceCore", nullptr},
    {"LiRayTraceInitialise", RL_VM_STUB(LiRayTraceInitialise, RWord)},
    {"LiRayTraceIntersect", nullptr},
    {"LiRayTraceIntersectDistance", RL_VM_STUB(LiRayTraceIntersectDistance, RReal)},
    {"LiRayTraceIntersectPolygon", nullptr},
    {"LiRayTraceIntersectPrimitive", nullptr},
    {"LiRayTraceShade",
     RL_VM_STUB(LiRayTraceShade, RWord, P<double, 3>, W<LtInt32>, P<const double, 3>, P<const double, 3>, R)},
    {"LiRayTraceTerminate", RL_VM_STUB(LiRayTraceTerminate, RWord)},
    {"LiRayTraceVisibility", nullptr},
    {"RlRayTracePhongDirection", RL_VM_STUB(RlRayTracePhongDirection, RNone, P<double, 3>, R, P<double, 3>)},
};

} // namespace

const RlVmTableRow *RlRayTraceStubRows(size_t *count)
{
    *count = std::size(kRows);
    return kRows;
}

LtStatus RlRayTraceRegisterStubs(void)
{
    // A stub is registered only for an allowed name, whatever the row holds.
    static const std::vector<RlVmTableRow> rows = RlVmAllowedTable(kRows, std::size(kRows));
    return RlVmRegisterTable(rows.data(), rows.size());
}
