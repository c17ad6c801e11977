// Session view primitive lists: the slotted table in which a view keeps
// the primitive lists it renders (its main list, the scene's lights and
// lists, the overlay list and one slot per entity class that contributes
// primitives), spliced into one ring so that the kit sees one current
// list; merging, comparing and measuring primitive reference lists; and
// destroying primitives together with their group members. Internal to
// the kit.
//
// A list is a ring of primitive references whose handle is its last node.
// The lists of the non-empty slots are linked in slot order: the last node
// of each links to the first node of the next non-empty slot's list (the
// last one's to the first slot's), so a list is cut out or spliced in by
// swapping two links and every slot keeps its own nodes.
#pragma once

#include "limeshio.h"
#include "lisesman.h"

struct RlPrimitiveTable
{
    // The ring through every non-empty slot: slot 0's list when it has one,
    // else the first non-empty one after it.
    LtReference *combined;
    LtReference **slots;
    LtNat32 capacity;
    // The id of the current combination; 0 whenever slot 0 changes.
    LtNat32 listId;
};

// Slots: 0 the view's main primitives, 1 the scene's lights, 2 and 3 the
// scene's two optional lists, 4 the overlay entity's list; entity classes
// from 5 on.
constexpr LtNat32 kRlPrimitiveSlotMain = 0, kRlPrimitiveSlotLights = 1, kRlPrimitiveSlotOverlay = 4,
                  kRlPrimitiveFirstClassSlot = 5;
// A new view's capacity and the step by which a table grows.
constexpr LtNat32 kRlPrimitiveTableCapacity = 10, kRlPrimitiveTableGrowth = 5;
// Merge modes of RlPrimitiveListUpdate, and the bit that destroys removed
// primitives without telling their entities.
constexpr LtNat32 kRlListReplace = 0, kRlListAdd = 1, kRlListRemove = 2, kRlListToggle = 3;
constexpr LtNat32 kRlListDestroyRemoved = 0x20;

// A table of `capacity` empty slots in place; 0x20000006 without memory.
LI_EXPORT LtStatus RlPrimitiveTableInitialise(RlPrimitiveTable *table, LtNat32 capacity);
// Destroys every slot's references (not the primitives) and the slots.
LI_EXPORT LtStatus RlPrimitiveTableDestroy(RlPrimitiveTable *table);

// The slot of an entity class key; a new key gets the next free number.
// 0 when the component is not initialised or no entry can be made.
LI_EXPORT LtNat32 RlPrimitiveTableSlotFor(LtNat32 key);
// Replaces a slot's list with `list` (the table takes it; none empties the
// slot), growing the table in steps of 5 to hold the slot. `changed` (when
// given) is 0 only when the new list holds the same primitives in the same
// order as the old. 0x20000006 when the table cannot grow (unchanged).
LI_EXPORT LtStatus RlPrimitiveTableSet(RlPrimitiveTable *table, LtNat32 slot, LtReference *list,
                                       int *changed);
// Takes a slot's list out of the combination and hands it over; none for
// an empty slot or one beyond the capacity.
LI_EXPORT LtReference *RlPrimitiveTableTake(RlPrimitiveTable *table, LtNat32 slot);
// Moves a slot's list to the same slot of another table (none: the list
// is destroyed); for slot 0 the list id goes with it.
LI_EXPORT LtStatus RlPrimitiveTableMove(RlPrimitiveTable *from, RlPrimitiveTable *to, LtNat32 slot);

// Merges a new list (taken over) into a list by the mode; `changed` tells
// whether the list changed. 0x20000012 for a bad mode or an add that adds
// nothing.
LI_EXPORT LtStatus RlPrimitiveListUpdate(LtReference **list, LtNat32 mode, LtReference *update,
                                         LtEntity owner, int *changed);
// Drops from a list every primitive the other list holds too.
LI_EXPORT LtStatus RlPrimitiveListRemoveShared(LtReference **list, LtReference *other, int *removed);
// 1 when both are none or hold the same primitives in the same order.
LI_EXPORT int RlPrimitiveListEqual(LtReference *a, LtReference *b);
// The union of the world bounds of a list's primitives (minimum and
// maximum x, then y, then z; each placed by its
// transform, the geometry module's RlPrimitiveGetWorldBounds); 0x20000012
// for no list or when none gave bounds.
LI_EXPORT LtStatus RlPrimitiveListGetBounds(LtReference *list, double box[6]);
// Destroys a primitive, or every primitive of a list and the list, with
// the members of its groups, each once.
LI_EXPORT LtStatus RlPrimitiveTreeDestroy(LtPrimitive primitive);
LI_EXPORT LtStatus RlPrimitiveListDestroyTrees(LtReference *list);

// Component steps: the slot-number table and the next free number (5).
LtStatus RlPrimitiveListsInitialise();
LtStatus RlPrimitiveListsStart();
LtStatus RlPrimitiveListsPurge();
LtStatus RlPrimitiveListsTerminate();
