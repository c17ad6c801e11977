#pragma once
// Context-menu tidying: no separator first or last, none after another.
// Sub-menus are passed over: they neither part two separators nor end a
// run of them.
class QMenu;

unsigned LfMenuTidySeparators(QMenu *menu);
