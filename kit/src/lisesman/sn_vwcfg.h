// The view-configuration class (class 23): the entity behind every "$View"
// entity of a session view. It chooses the camera a rendering uses, either
// a kit view of its own or a selector naming where the view comes from
// (the current session view, the session view the session names, the
// kit's current view or the session's default view), optionally taking a
// fresh copy whenever the chosen view changes, and carries the view's
// interface shader in a shader description. Internal to the kit.
#pragma once

#include "lisesman.h"
#include "sn_shdes.h"

struct _LtView;
class LcUnknownElement;

// Selectors are the choices 0 to 24; anything above is a kit view.
constexpr uintptr_t kRlViewSelectorLast = 24;
// Selector bits: 0-2 the source, 0x8 copy the source whenever it changes,
// 0x10 keep one private copy from then on (the choice becomes 24).
constexpr LtNat32 kRlViewSourceMask = 0x7, kRlViewTrack = 0x8, kRlViewFreeze = 0x10;
constexpr LtNat32 kRlViewPrivate = 24;
// Configuration flags: the resolved view's parameter 11 is 1.
constexpr LtNat32 kRlViewConfigMode = 0x4;

struct RlViewConfigRecord
{
    LtShaderDesc description;
    // A selector (0 to 24) or an owned kit view.
    void *choice;
    // The view in use; owned when internal has kRlViewConfigOwned.
    _LtView *resolved;
    // The snapshot selector 24 uses (owned).
    _LtView *privateCopy;
    // The view last seen by change tracking and its change count then.
    _LtView *tracked;
    LtNat32 trackedStamp;
    LtNat32 flags;
    LtNat32 internal;
    LcUnknownElement *element;
};
constexpr LtNat32 kRlViewConfigOwned = 0x1;

// An entity with an empty description and the choice applied (a view given
// as the choice is owned by the entity from then on, also on failure);
// none when the choice cannot be applied or memory runs out.
LI_EXPORT LtEntity RlViewEntityCreate(const char *name, void *choice);
// Applies a new choice: 0 when it is the one held; otherwise the status of
// resolving the view.
LtStatus RlViewConfigSetView(RlViewConfigRecord *record, void *choice);
// Resolves the view by the choice (see the header comment).
LtStatus RlViewConfigResolveView(RlViewConfigRecord *record);

LtStatus RlViewConfigClassInitialise();
LtStatus RlViewConfigClassStart();
LtStatus RlViewConfigClassPurge();
LtStatus RlViewConfigClassTerminate();
// Records alive (for tests of freeing).
LtNat32 RlViewConfigRecordCount();
