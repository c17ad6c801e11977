#pragma once
// LfPickSessionEntityOfType: lets the user pick one entity of a kind from
// the current session's container of that kind, in a small modal dialog
// with the container's list, OK and Cancel. The dialog opens where the
// last pick dialog was left (positions beyond 0 to 1024 are not kept).
struct _LtEntity;

// The picked entity after OK, else null. With onlyWhenAny, a container
// without an entity of the kind gives notice 8165 and no dialog.
_LtEntity *LfPickSessionEntityOfType(unsigned type, void *parent, void *font, int onlyWhenAny);

// Where the next pick dialog opens.
struct LtPickPosition
{
    int left;
    int top;
};
LtPickPosition LfPickDialogPosition();
