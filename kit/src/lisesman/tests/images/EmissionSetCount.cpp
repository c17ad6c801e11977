/*
 * Counts the emission sets alive in one shared counter. Each __wrap_ function passes its arguments
 * on to the __real_ one and returns that result unchanged, adding one for a set made or copied and
 * taking one off for a set destroyed.
 */
#include "EmissionSetCount.h"

#include "lishpro.h"

// Returns a reference, so a test can reset the count as well as read it.
int &EmissionSetsLive()
{
    static int live = 0;
    return live;
}

extern "C" {
RlEmissionSet *__real_LiEmissionSetCreate(LtNat32 planeCount, const double *planes, LtNat32 coneCount,
                                          const double *cones, const double *values, LtNat32 flags);
RlEmissionSet *__wrap_LiEmissionSetCreate(LtNat32 planeCount, const double *planes, LtNat32 coneCount,
                                          const double *cones, const double *values, LtNat32 flags);
RlEmissionSet *__real_LiEmissionSetCopy(const RlEmissionSet *set);
RlEmissionSet *__wrap_LiEmissionSetCopy(const RlEmissionSet *set);
LtStatus __real_LiEmissionSetDestroy(RlEmissionSet *set);
LtStatus __wrap_LiEmissionSetDestroy(RlEmissionSet *set);
}

RlEmissionSet *__wrap_LiEmissionSetCreate(LtNat32 planeCount, const double *planes, LtNat32 coneCount,
                                          const double *cones, const double *values, LtNat32 flags)
{
    RlEmissionSet *set = __real_LiEmissionSetCreate(planeCount, planes, coneCount, cones, values, flags);
    // The comparison counts as 0 or 1, so a failed create adds nothing.
    EmissionSetsLive() += set != nullptr;
    return set;
}

RlEmissionSet *__wrap_LiEmissionSetCopy(const RlEmissionSet *set)
{
    RlEmissionSet *copy = __real_LiEmissionSetCopy(set);
    EmissionSetsLive() += copy != nullptr;
    return copy;
}

LtStatus __wrap_LiEmissionSetDestroy(RlEmissionSet *set)
{
    // Destroying null is passed on but not counted.
    EmissionSetsLive() -= set != nullptr;
    return __real_LiEmissionSetDestroy(set);
}
