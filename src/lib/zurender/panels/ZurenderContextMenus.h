#pragma once
// The right-click menus of the pages' lists and archive trees: assigning
// the list's material to the selected model items (by path or to every
// instance of their nodes), removing it from them or from everywhere,
// adding an archive's material to the document, removing all the
// document's materials or lights, and the help topic of the page.
//
// The builders write their records into one module-wide array, hand the
// framework its address and answer the number of records; a separator
// record comes before each group. The framework shows the items and calls
// an item's command function with its number when it is chosen.
#include "Widgets/LtRClickMenu.h"

class LcOpSelection;
class LcOpState;
class ZurenderListCtrl;
struct _LtEntity;

// The command numbers of the menus.
enum ZurenderMenuCommand : unsigned
{
    eZR_ASSIGN = 8,
    eZR_REMOVE_FROM_SELECTION = 9,
    eZR_REMOVE_EVERYWHERE = 10,
    eZR_ADD_TO_DOCUMENT = 12,
    eZR_HELP = 20,
    eZR_REMOVE_ALL_LIGHTS = 21,
    eZR_ASSIGN_ALL_INSTANCES = 22,
    eZR_REMOVE_ALL_MATERIALS = 21
};

// The most records a menu has.
inline constexpr unsigned kZurenderMaxMenuRecords = 18;

// The builders over what the menu is for: the state, the material list and
// the entity the click selected (null for none).
unsigned ZurenderBuildMaterialListMenu(_rclickmenu **out, LcOpState *state, _LtEntity *selected);
unsigned ZurenderBuildMaterialArchiveMenu(_rclickmenu **out, LcOpState *state, ZurenderListCtrl *list,
                                          _LtEntity *selected);
unsigned ZurenderBuildLightListMenu(_rclickmenu **out, ZurenderListCtrl *list, _LtEntity *selected);

// The builders the page managers give their widgets: they find the
// sheet, its lists and the selection through the module's session.
unsigned ZurenderMaterialListMenu(_rclickmenu **out, void *control);
unsigned ZurenderMaterialArchiveMenu(_rclickmenu **out, void *control);
unsigned ZurenderLightListMenu(_rclickmenu **out, void *control);
unsigned ZurenderEmptyMenu(_rclickmenu **out, void *control);

// Assigns the material called name to every selected path (byNode: to
// every instance of the paths' nodes) as one edit: 0 for an empty
// selection or no state, else 1.
int ZurenderAssignMaterialToSelection(LcOpState *state, const char *name, const LcOpSelection *selection,
                                      int byNode);
// Removes every assignment of the material called name as one edit: the
// number removed.
int ZurenderRemoveMaterialEverywhere(LcOpState *state, const char *name);
// 1 when the light's shader can be aimed from the eye (spot, point and
// goniometric lights and the two the aim test names).
int ZurenderIsAimableLight(_LtEntity *entity);

// The command functions.
void ZurenderMaterialCommand(int command, _LtEntityRef *reference, void *control);
void ZurenderArchiveMaterialCommand(int command, _LtEntityRef *reference, void *control);
void ZurenderLightCommand(int command, _LtEntityRef *reference, void *control);
