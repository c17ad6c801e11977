// The two primitive lists of a session: the model primitives (the scene the
// session renders, whose bounds are the model bounds) and the extra
// primitives (a selection shown with it). A list is a ring of primitive
// references. Setting one replaces it, adds to it or takes primitives out
// of it; each change gives the list a new id, and new model primitives let
// the extra ones go.
//
// Who frees what: the extra list's references are always the session's.
// The model list's references are the session's when the session made
// them (a copy, or the reference to a primitive entity's primitive), and
// both its references and its primitives are when the session owns the
// model (session flag 0x10000000, asked for with flag 0x20). Anything
// else stays the caller's to free. Internal to the kit.
#pragma once

#include "lisesman.h"

struct RlSessionRecord;

// Action 0xC08007 (flags, id, list or entity): sets a primitive list.
LtStatus RlSessionSetPrimitiveList(RlSessionRecord *record, LtNat32 flags, LtNat32 id, void *argument);
// Action 0xC08008 (class c, entity or none, flags): attaches the entity (the
// current entity of class c for none) to every primitive of the model
// (flag 0x4) or the extra list; the OR of the statuses.
LtStatus RlSessionBindPrimitives(RlSessionRecord *record, LtNat32 entityClass, LtEntity entity,
                                 LtNat32 flags);
// The model bounds, computed from the model primitives when they are not
// valid (session flag 0x1); the failure of the computation otherwise.
LtStatus RlSessionModelBounds(RlSessionRecord *record);
// A session that goes releases what it holds of both lists.
void RlSessionReleasePrimitiveLists(RlSessionRecord *record);
// The id a changed list gets when none is given: the module's serial
// counter, which runs from 0x80000000 to 0xFFFFFFFF and starts again.
LtNat32 RlSessionNextPrimitiveListId();
