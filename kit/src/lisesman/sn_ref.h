// The reference class (class 2): an entity that stands for another, its
// target, named by the target's entity path. Following a link through a
// reference finds the target by its path when needed and then holds it
// (one referrer count), so references survive storing, reading and moving
// of what they name, and may name entities of archives loaded later.
// Destruction, renaming and moving of a target reach its references, and
// through them whatever refers to those references. Internal to the kit.
#pragma once

#include "lisesman.h"

class LcUnknownElement;

// Reference flags.
constexpr LtNat32 kRlReferenceFollow = 0x1;
constexpr LtNat32 kRlReferenceAlwaysResolve = 0x2;
constexpr LtNat32 kRlReferenceRelative = 0x10000;
constexpr LtNat32 kRlReferenceRefreshPath = 0x1000000;
constexpr LtNat32 kRlReferenceGuardEvents = 0x2000000;
constexpr LtNat32 kRlReferenceGuardChanges = 0x4000000;

// Variables of the class.
constexpr LtNat32 kRlReferencePath = 0x208001;
constexpr LtNat32 kRlReferenceTarget = 0x208003;
constexpr LtNat32 kRlReferenceFlags = 0x20C002;

struct RlReferenceRecord
{
    // The target's entity path (a session string), or none.
    char *path;
    // The resolved target, holding one referrer count on it, or none.
    LtEntity target;
    // The reference entity itself.
    LtEntity entity;
    // The text the path variable last handed out.
    char *pathCopy;
    LtNat32 flags;
    // Stored content of the element this kit does not interpret.
    LcUnknownElement *element;
    // Every record of the class, newest first.
    RlReferenceRecord *previous, *next;
};

// A reference named by name (or the target's name), to the target or, with
// none, to the path; the value 1 given as name or path stands for none and
// asks for flag 0x1. None when a target has no path, a path is not a valid
// text, or memory runs out.
LI_EXPORT LtEntity RlReferenceEntityCreate(const char *name, const char *path, LtEntity target);
// The dereference callback: the held target, else the entity the path
// names (then held), else none.
LtEntity RlReferenceResolve(LtEntity entity, RlReferenceRecord *record);
// Takes the path anew from the held target.
LtStatus RlReferenceRefreshTarget(RlReferenceRecord *record);
// A target's event (102 destroyed, 116 renamed, 123 moved) reaches its
// references with notification 115, and their own referrers with 122;
// 0x20000012 when no reference held the target.
LI_EXPORT LtStatus RlReferencesOnTargetDestroyed(LtEntity target, const char *name, LtNat32 reason);
// Notification 122 to the references of a target and, recursively, of
// those references; nothing else changes.
LtStatus RlReferencesNotify(LtEntity target, const char *name, LtNat32 reason);
// Marks every reference to the entity changed, and whatever refers to those.
LI_EXPORT LtStatus RlReferencesPropagate(LtEntity entity);
LtStatus RlReferenceFree(LtEntity entity, RlReferenceRecord *record, LtNat32 flags);
// A reference's content moved to another entity.
LI_EXPORT LtStatus RlReferenceSetEntity(void *record, LtEntity entity);

LtStatus RlReferenceClassInitialise();
LtStatus RlReferenceClassPurge();
LtStatus RlReferenceClassTerminate();
// Records of the class alive (for tests of freeing).
LtNat32 RlReferenceRecordCount();
