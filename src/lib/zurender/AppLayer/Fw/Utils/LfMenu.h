#pragma once
// Context-menu tidying: no separator first or last, none after another.
// Sub-menus are passed over: they neither part two separators nor end a
// run of them.
struct _LtEntity;
struct _LtEntityMask;
class QMenu;

unsigned LfMenuTidySeparators(QMenu *menu);
// Prunes the new-entity sub-menu at position to the kinds the entity may
// hold (and mask admits, when given): the item goes when the entity is
// missing or not writable or may hold nothing asked for; a sub-menu left
// with one command becomes that command, named after its kind.
unsigned LfMenuNewEntityItems(QMenu *menu, int position, _LtEntity *entity, _LtEntityMask *mask);
