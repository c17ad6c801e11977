// Entity masks and entity child lists, the two services every container
// entity class builds on. Internal to the kit.
//
// An entity mask is a set of flag numbers 0 to 1023 (entity class numbers:
// built-in classes 1 to 24, registered classes from 512) handed around as
// one word. Handles 0 to 5 name predefined sets (0 every flag, 1 none, 2
// flags 0..255, 3 flags 256..511, 4 flags 512..767, 5 flags 0..255 and
// 512..767); any other handle is an interned node. Every set is interned
// once in its packed form, so equal packed forms always give the same
// handle and handles compare by value. Interned nodes live until the mask
// component is terminated. A handle that the component never gave out is
// taken as the empty set rather than read as memory.
#pragma once

#include "lisesman.h"

#include <cstdint>

// Predefined mask handles.
inline _LtEntityMask *const kRlMaskAll = reinterpret_cast<_LtEntityMask *>(0);
inline _LtEntityMask *const kRlMaskNone = reinterpret_cast<_LtEntityMask *>(1);
inline _LtEntityMask *const kRlMaskPredefinedEntities = reinterpret_cast<_LtEntityMask *>(2);
inline _LtEntityMask *const kRlMaskAllFlags = reinterpret_cast<_LtEntityMask *>(3);
inline _LtEntityMask *const kRlMaskUserEntities = reinterpret_cast<_LtEntityMask *>(4);
inline _LtEntityMask *const kRlMaskAllEntities = reinterpret_cast<_LtEntityMask *>(5);

// Mask operations.
constexpr LtNat32 kRlMaskUnion = 0;
constexpr LtNat32 kRlMaskIntersection = 1;
constexpr LtNat32 kRlMaskDifference = 2;
constexpr LtNat32 kRlMaskTest = 3;

// The object-stream kind of a packed mask.
constexpr LtNat32 kRlMaskObjectKind = 0x170005;

// Component steps: initialise (0x20000012 when done already, 0x20000006
// without memory), purge and terminate (0x20000012 before initialise).
LtStatus RlEntityMaskInitialise();
LtStatus RlEntityMaskPurge();
LtStatus RlEntityMaskTerminate();

// The mask of an operation on a mask with an operand of `count` flags read
// from `flags` (read as a signed count: negative, the operand is every flag
// but the |count| listed; 0, the operand is every flag). Operations: 0
// union, 1 intersection, 2 difference, any other a containment test that
// answers the mask itself when the operand lies within it and 0 otherwise.
// Flags outside 0..1023 are ignored. 0 when a node cannot be made.
LI_EXPORT _LtEntityMask *RlEntityMaskApply(_LtEntityMask *mask, LtNat32 operation, LtNat32 count,
                                           const LtNat32 *flags);
// The same with exactly one flag.
LI_EXPORT _LtEntityMask *RlEntityMaskOfFlags(_LtEntityMask *mask, LtNat32 operation, LtNat32 flag);
// The mask of one flag.
LI_EXPORT _LtEntityMask *RlEntityMaskForFlag(LtNat32 flag);
// 1 when the mask holds the flag (mask 0 holds every flag), else 0.
LI_EXPORT int RlEntityMaskHasFlags(_LtEntityMask *mask, LtNat32 flag);
// With an array (room for 1024), writes the listed flags in increasing
// order and answers their number, negated for a complement mask; without
// one answers the number. Handles 0 and 1 answer 0 and write nothing.
LI_EXPORT int RlEntityMaskGetFlags(_LtEntityMask *mask, LtNat32 *out);
// The number of flags listed and whether the mask is a complement.
LtNat32 RlEntityMaskCount(_LtEntityMask *mask, bool *complement);

// The packed form as a typed value of type 41 (a fresh copy of the header
// and words); 0x20000006 without memory, 0x20000012 without a place.
LtStatus RlEntityMaskToValue(_LtEntityMask *mask, LtData *out);
// Interns the packed words of such a value; 0x20000012 for a missing or
// malformed value.
LtStatus RlEntityMaskFromValue(_LtEntityMask **out, const LtData *value);
// Interns a packed form given as words (header first); 0x20000012 when the
// header's word counts are out of range or do not match `size`.
LtStatus RlEntityMaskFromPacked(const LtNat32 *words, LtNat32 size, _LtEntityMask **out);

// The mask in an object stream: from entity-stream version 3 on one data
// object of kind 0x170005 holding the packed form, before it one LtNat32 of
// flags 0 to 31.
LtStatus RlEntityMaskWrite(_LtEntityMask *mask, void *stream);
LtStatus RlEntityMaskRead(_LtEntityMask **mask, void *stream);

// Lists the mask in the session trace.
LtStatus RlEntityMaskDebugPrint(_LtEntityMask *mask);
