#pragma once
// The right-click menus of the pages' lists and archive trees: assigning
// the list's material to the selected model items (by path or to every
// instance of their nodes), removing it from them or from everywhere,
// selecting the items that carry it, adding an archive's material to the
// document or editing a copy of it, loading, appending, merging and saving
// material libraries, removing all the document's materials or lights,
// adding archive lights and light studios to the document, making a light
// studio of the document's lights, importing, saving and deleting
// archives, making archive folders, and the help topic of the page.
//
// The builders write their records into one module-wide array, hand the
// framework its address and answer the number of records; a separator
// record comes before each group. The framework shows the items and calls
// an item's command function with its number when it is chosen.
#include "Widgets/LtRClickMenu.h"

#include <string>

class LcNvCamera;
class LcOpSelection;
class ZurenderArchiveRepository;
class ZurenderManager;
class LcOpState;
class ZurenderListCtrl;
struct _LtEntity;

// The command numbers of the menus.
enum ZurenderMenuCommand : unsigned
{
    eZR_IMPORT_ARCHIVE = 2,
    eZR_KIT_WEB_PAGE = 3,
    eZR_NEW_FOLDER = 4,
    eZR_SAVE_ARCHIVES = 5,
    eZR_DELETE_ARCHIVE = 6,
    eZR_ASSIGN = 8,
    eZR_REMOVE_FROM_SELECTION = 9,
    eZR_REMOVE_EVERYWHERE = 10,
    eZR_SELECT_ITEMS = 11,
    eZR_ADD_TO_DOCUMENT = 12,
    eZR_EDIT = 14,
    eZR_LOAD_LIBRARY = 15,
    eZR_APPEND_LIBRARIES = 16,
    eZR_MERGE_LIBRARIES = 17,
    eZR_SAVE_LIBRARY = 18,
    eZR_SAVE_LIBRARY_AS = 19,
    eZR_HELP = 20,
    eZR_REMOVE_ALL_LIGHTS = 21,
    eZR_ASSIGN_ALL_INSTANCES = 22,
    eZR_REMOVE_ALL_MATERIALS = 21,
    eZR_NEW_LIGHT = 23,
    eZR_ADD_LIGHT = 24,
    eZR_USE_LIGHT_STUDIO = 25,
    eZR_AIM_FROM_EYE = 26,
    eZR_NEW_LIGHT_STUDIO = 27
};

// What the archive items work on: the repository, the panels' archive
// directories an import fills (any may be null), and the scenery and
// render page managers whose trees show the common items. The owner of the
// repository sets it and clears it before the repository goes.
struct ZurenderMenuArchives
{
    ZurenderArchiveRepository *repository = nullptr;
    _LtEntity *materials = nullptr, *scenery = nullptr, *lights = nullptr;
    ZurenderManager *scenery_manager = nullptr, *render_manager = nullptr;
};
void ZurenderSetMenuArchives(const ZurenderMenuArchives &archives);
const ZurenderMenuArchives &ZurenderGetMenuArchives();

// The most records a menu has.
inline constexpr unsigned kZurenderMaxMenuRecords = 18;

// The builders over what the menu is for: the state, the material list and
// the entity the click selected (null for none).
unsigned ZurenderBuildMaterialListMenu(_rclickmenu **out, LcOpState *state, _LtEntity *selected);
unsigned ZurenderBuildMaterialArchiveMenu(_rclickmenu **out, LcOpState *state, ZurenderListCtrl *list,
                                          _LtEntity *selected);
unsigned ZurenderBuildLightListMenu(_rclickmenu **out, ZurenderListCtrl *list, _LtEntity *selected);
// The light archive tree's menu: no records when nothing is selected.
unsigned ZurenderBuildLightArchiveMenu(_rclickmenu **out, _LtEntity *selected);
// The scenery and render trees' menu: the common archive items only.
unsigned ZurenderBuildArchiveMenu(_rclickmenu **out, _LtEntity *selected);

// The builders the page managers give their widgets: they find the
// sheet, its lists and the selection through the module's session.
unsigned ZurenderMaterialListMenu(_rclickmenu **out, void *control);
unsigned ZurenderMaterialArchiveMenu(_rclickmenu **out, void *control);
unsigned ZurenderLightListMenu(_rclickmenu **out, void *control);
unsigned ZurenderLightArchiveMenu(_rclickmenu **out, void *control);
unsigned ZurenderSceneryArchiveMenu(_rclickmenu **out, void *control);
unsigned ZurenderRenderArchiveMenu(_rclickmenu **out, void *control);
unsigned ZurenderEmptyMenu(_rclickmenu **out, void *control);

// Assigns the material called name to every selected path (byNode: to
// every instance of the paths' nodes) as one edit: 0 for an empty
// selection or no state, else 1.
int ZurenderAssignMaterialToSelection(LcOpState *state, const char *name, const LcOpSelection *selection,
                                      int byNode);
// Removes every assignment of the material called name as one edit: the
// number removed.
int ZurenderRemoveMaterialEverywhere(LcOpState *state, const char *name);
// Removes the material called name from the selected items that carry it,
// as one edit: a path's own assignment goes; for an item that has it
// through its node the user is asked once (Yes takes every such node, No
// keeps them, Cancel removes nothing). The number of assignments removed,
// -1 when cancelled.
int ZurenderRemoveMaterialFromSelection(LcOpState *state, const char *name);
// Selects exactly the items that carry the material called name (by their
// path, or every instance of a node it is given to) as one edit: the number
// of paths selected, -1 without a selection element or its write.
int ZurenderSelectItemsOfMaterial(LcOpState *state, const char *name);
// Puts a copy of the archive material into the list as one edit, renamed
// when the list already has its name: the name the copy has in the list,
// empty when none was added.
std::string ZurenderAddArchiveMaterialCopy(LcOpState *state, ZurenderListCtrl *list, _LtEntity *material);
// A new folder of the archive entity's kinds in entity, when its root
// archive may be written: the folder, else null.
_LtEntity *ZurenderNewArchiveFolder(_LtEntity *entity);
// A light studio holding a copy of each of the document's lights, put into
// folder: the studio, else null.
_LtEntity *ZurenderNewLightStudio(LcOpState *state, _LtEntity *folder);
// Makes a copy of the light studio the kit session's current one: 1 when
// the session took it; 0 for anything but a light studio.
int ZurenderUseLightStudio(_LtEntity *kitSession, _LtEntity *studio);
// Aims the document's light of the entity's name from the camera's eye as
// one edit: its location at the eye, its direction the view's, its target
// ten units along the view. 1 when the document's light changed; 0 without
// a lights element, for a light the document lacks or one that cannot be
// aimed.
int ZurenderAimLightFromEye(LcOpState *state, _LtEntity *light, const LcNvCamera &camera);
// 1 when the light's shader can be aimed from the eye (spot, point and
// goniometric lights and the two the aim test names).
int ZurenderIsAimableLight(_LtEntity *entity);

// The command functions.
void ZurenderMaterialCommand(int command, _LtEntityRef *reference, void *control);
void ZurenderArchiveMaterialCommand(int command, _LtEntityRef *reference, void *control);
void ZurenderLightCommand(int command, _LtEntityRef *reference, void *control);
void ZurenderArchiveCommand(int command, _LtEntityRef *reference, void *control);
