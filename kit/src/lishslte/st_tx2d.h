// What "transformation" and "layout" share: a 2D texture space in
// transform mode, owned by the instance in uniform slot 0, that rewrites
// the current s, t and their derivatives, and the kit transform it was
// made from, kept in the predefined argument "texture transformation 2d"
// for the OpenGL renderer (which inverts it into its texture matrix).
// Both objects are made by the prepare entry, nulled at instance creation
// and destroyed at release.
#pragma once

#include "st_cnstr.h"

struct _LtTransform;

// The instance's 2D space and its transform are replaced by a space that
// maps through the inverse of `placement`, which the instance takes over (a null placement
// is the identity). `made` is false when the caller could not make the
// placement it needed: then, as when the 2D space cannot be made, the
// instance is left with neither object, evaluation leaves the globals as
// they are, and the answer is 0x20000006. Sets flag set 5 to 5 (world
// derivative directions, a pure 2D transform).
LtStatus RlStSpace2DPlace(void *data, LtNat32 transformArgument, _LtTransform *placement, bool made);
// The evaluate entry: the globals through the instance's 2D space.
LtStatus RlStSpace2DEvaluate(LtShaderPrototype prototype, struct RlShaderGlobals *g, void *data);
// Nulls both objects without releasing them (a new instance's copied
// data refers to another instance's objects); destroys both.
void RlStSpace2DForget(void *data, LtNat32 transformArgument);
void RlStSpace2DRelease(void *data, LtNat32 transformArgument);

// The set-flags and release entries of a space whose placement is the
// argument at that index.
template <LtNat32 transformArgument>
LtStatus RlStSpace2DSetFlags(void *data)
{
    RlStSpace2DForget(data, transformArgument);
    return 0;
}
template <LtNat32 transformArgument>
LtStatus RlStSpace2DReleaseEntry(void *data)
{
    RlStSpace2DRelease(data, transformArgument);
    return 0;
}
// "texture transformation 2d", own and predefined (flags 0x5): written by
// the prepare entry, not by users.
inline RlStArgument RlStSpace2DPlacementArgument()
{
    return RlStArgument{.kind = RlStKind::Own,
                        .id = 19,
                        .name = "texture transformation 2d",
                        .fallback = RlDataPointer(nullptr),
                        .flags = 0x5,
                        .version = kRlVersion56};
}

// The uniform list: slot 0, the 2D space.
inline const RlStUniform kRlStSpace2DUniforms[] = {{"Unnamed", LtTypeGenericPtr, 0x100}};
// The globals and default flags of both shaders.
inline const char *const kRlStSpace2DGlobals[] = {"s", "t", "dPds", "dPdt", "ds", "dt"};
