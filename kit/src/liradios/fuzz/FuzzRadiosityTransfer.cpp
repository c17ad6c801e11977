// The transfer of a patch to a receiving point from any bytes: a triangle
// (nine doubles, degenerate, not a number or huge as they come), a point
// and a receiving normal (six doubles), an accuracy byte and two sample
// counts. Every accuracy's answer must be a status, and a point that is
// lit must receive a finite colour; the limit at a point in the patch's
// plane is a factor in 0..1; with shadows tested and nothing to occlude
// the transfer is the unshadowed one; the sample rows are built once.
#include "rp_energy.h"
#include "rp_shadow.h"

#include "limemman.h"

#include <cmath>
#include <cstring>

LI_EXPORT LtStatus LiEntryRadiosity(LtNat32 query, LtData *answer);

namespace
{

bool Start()
{
    LiSystemInitialise();
    LiInstallModule(LiEntryMemory);
    LiInstallModule(LiEntryRadiosity);
    LiSystemStart();
    // The module builds the rows at its start; they are made here when it
    // did not.
    return RlRadiositySamplePatternsCreate() == 0 && RlRadiositySamplePatternsExist();
}

void Check(const double colour[3], int lit)
{
    if (lit && !(std::isfinite(colour[0]) && std::isfinite(colour[1]) && std::isfinite(colour[2])))
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const bool started = Start();
    if (!started || size < 15 * sizeof(double) + 3)
        return 0;
    double d[15];
    std::memcpy(d, data, sizeof d);
    const uint8_t accuracy = data[sizeof d], low = data[sizeof d + 1], high = data[sizeof d + 2];
    RlRadiosityPatchSource source{};
    std::memcpy(source.shape.v, d, 9 * sizeof(double));
    double e1[3], e2[3], n[3];
    for (int i = 0; i < 3; ++i)
        e1[i] = d[3 + i] - d[i], e2[i] = d[6 + i] - d[i];
    n[0] = e1[1] * e2[2] - e1[2] * e2[1];
    n[1] = e1[2] * e2[0] - e1[0] * e2[2];
    n[2] = e1[0] * e2[1] - e1[1] * e2[0];
    const double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    for (int i = 0; i < 3; ++i)
        source.shape.plane.n[i] = length > 0 ? n[i] / length : 0;
    source.shape.plane.d =
        -(source.shape.plane.n[0] * d[0] + source.shape.plane.n[1] * d[1] + source.shape.plane.n[2] * d[2]);
    source.shape.area = length / 2;
    source.colour[0] = source.colour[1] = source.colour[2] = 1;
    source.twin = accuracy & 0x80;
    const double *p = d + 9;
    RlRadiosityPlane receiver{{d[12], d[13], d[14]}, 0};
    const double nl = std::sqrt(d[12] * d[12] + d[13] * d[13] + d[14] * d[14]);
    for (double &c : receiver.n)
        c = nl > 0 ? c / nl : 0;
    receiver.d = -(receiver.n[0] * p[0] + receiver.n[1] * p[1] + receiver.n[2] * p[2]);
    const RlRadiosityTransferCriteria criteria{static_cast<LtNat32>(accuracy & 3),
                                               low % kRlRadiositySampleRows, 1.0 + low % 64, 1.0 + high % 64};
    double colour[3] = {0, 0, 0};
    int lit = 0;
    RlRadiosityPatchTransfer(source, criteria, p, receiver, colour, &lit);
    Check(colour, lit);
    double f = 0;
    int corners = 0;
    RlRadiosityExactFormFactor(source.shape, p, receiver, &f, &lit, &corners);
    if (lit && !std::isfinite(f))
        __builtin_trap();
    if (corners > 4)
        __builtin_trap();
    double limit = -1;
    if (RlRadiosityInPlaneFormFactor(source.shape, p, receiver, &limit)) {
        if (!(limit > 0 && limit <= 1 + 1e-9))
            __builtin_trap();
    } else if (limit != 0) {
        __builtin_trap();
    }
    // No shading module runs here: every shadow segment is clear.
    double shadowed[3] = {0, 0, 0};
    int shadowedLit = 0;
    const RlRadiosityShadowing shadowing{(high & 1) != 0, high};
    const LtStatus a =
        RlRadiosityPatchTransferShadowed(source, criteria, p, receiver, shadowing, shadowed, &shadowedLit);
    double bare[3] = {0, 0, 0};
    int bareLit = 0;
    const LtStatus b = RlRadiosityPatchTransfer(source, criteria, p, receiver, bare, &bareLit);
    Check(shadowed, shadowedLit);
    // Through transparent occluders the factor is weighted by the mean
    // transmission of every sample, also those that do not face the point.
    if (shadowing.transparent)
        return 0;
    if (a != b || shadowedLit != bareLit)
        __builtin_trap();
    for (int i = 0; i < 3; ++i)
        if (bareLit && std::fabs(shadowed[i] - bare[i]) > 1e-9 * (1 + std::fabs(bare[i])))
            __builtin_trap();
    return 0;
}
