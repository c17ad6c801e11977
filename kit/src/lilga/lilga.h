// Session archives: a whole session in one ".lga" file, written and read
// through the IO manager's object interface, so the file is an object
// stream or a tagged archive as the write version chooses; the reader
// takes both, and the older layout whose primitives name their material
// and texture space by entity path (the entity-paths property).
#pragma once

#include "limeshio.h"
#include "lisesman.h"

// The primitive property that holds the two entity paths: 128 words, the
// material's path in bytes 0 to 255 and the texture space's in 256 to 511,
// each ended by a NUL within its half.
constexpr LtNat32 kRlEntityPathsProperty = 355;
constexpr LtNat32 kRlEntityPathBytes = 256;

// Writes the session's tree and its model primitives into the file.
LI_EXPORT LtStatus LiSessionSaveToLGA(LtEntity session, const char *fileName);
// Reads a session archive, makes its session current and answers it; none
// when the file cannot be read as one.
LI_EXPORT LtEntity LiSessionCreateFromLGA(const char *fileName);

// Declares the entity-paths property when it is not declared yet; its id,
// 0 without the primitive model.
LtNat32 RlSessionArchiveDeclarePaths();
// Attaches to each primitive of a ring (instances and groups through their
// children, each primitive once) the material and texture space its entity
// paths name, making a missing one in the session from the primitive's
// own; 2 when a path could not be resolved or ran past its half.

LtStatus RlSessionArchiveResolve(LtEntity session, LtReference *ring);
