// The session view's set-primitives action: what the view renders as its
// main list and its overlay list, merged by mode from a given list or
// taken from a primitive entity; and the rebuilding of the view's
// primitive table before an update. Internal to the kit.
//
// A list's kind is 255 for a primitive entity's (the entity's own kind
// stored), or a list id with bit 31 set for an ordinary list, made new
// whenever the list changes. Kind 253 empties the main list; kind 254
// only marks the view to be kept fitted to its primitives (state bit
// 0x200), which any other main-list kind clears. Kinds 1 to 252 are
// special contents: the marker primitive of that number (none for a
// number without marker geometry), and for kinds 20, 21 and 22 the
// material, light-studio and render-style preview scenes and their view
// configurations in place of the view's own until another main list is
// set.
#pragma once

#include "limeshio.h"
#include "lisesman.h"

struct RlPrimitiveTable;
struct RlSessionViewRecord;

// Flags: bits 0x03 the merge mode (RlPrimitiveListUpdate), 0x04 the main
// list, 0x08 the overlay list, 0x10 copy the given list first (else the
// view takes it over). 0x20000012 for neither list, an overlay kind from 1
// to 254, or a preview kind (20 to 22) when no preview scene can be had;
// 0x20000006 when a special primitive cannot be made.
LI_EXPORT LtStatus RlSessionViewSetPrimitives(LtEntity view, LtNat32 flags, LtNat32 kind, void *primitives);

// Rebuilds parts of the view's primitive table: 0x01 slot 0 (the main
// list, the session's model list, the view bounds), 0x02 slot 1 (the
// scene's lights), 0x04 slot 3 and 0x08 slot 2 (the scene's two optional
// lists), 0x10 slot 4 (the overlay entity's list). The slots hold copies
// of the lists' references. 0x20000012 without a view; 0x20000006
// without memory.
LI_EXPORT LtStatus RlSessionViewBuildPrimitiveTable(LtEntity view, LtEntity session, LtEntity scene,
                                                    LtNat32 parts);

// The view's primitive table, made with 10 empty slots on first use; none
// without memory.
RlPrimitiveTable *RlSessionViewPrimitiveTable(RlSessionViewRecord *record);
// Releases the view's special content, its saved render method and its
// primitive table (the view record's destruction calls it).
void RlSessionViewListsRelease(RlSessionViewRecord *record);

constexpr LtNat32 kRlViewListFit = 0x04, kRlViewListKeepFit = 0x200;
constexpr LtNat32 kRlListKindEmpty = 253, kRlListKindKeepFit = 254, kRlListKindEntity = 255;
// The special content's bits (the view record's override flags): the
// preview scene and its configuration were put in place, a special
// primitive exists, the main render method was saved.
constexpr LtNat32 kRlSpecialScene = 0x01, kRlSpecialConfiguration = 0x02, kRlSpecialPrimitive = 0x04,
                  kRlSpecialMethodSaved = 0x08;
// Table parts of RlSessionViewBuildPrimitiveTable.
constexpr LtNat32 kRlBuildMain = 0x01, kRlBuildLights = 0x02, kRlBuildSlot3 = 0x04, kRlBuildSlot2 = 0x08,
                  kRlBuildOverlay = 0x10;
