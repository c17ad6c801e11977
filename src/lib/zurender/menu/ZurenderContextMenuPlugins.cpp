/*
 * Creates the commands with new and returns them as raw pointers; destroying the vector frees none
 * of them. The numbers after each name are the text's string id, the command id and, except for
 * the explicit texture space, a flag or kind.
 */
#include "menu/ZurenderContextMenuPlugins.h"

#include "menu/ZurenderAddMaterialContextPlugin.h"
#include "menu/ZurenderExplicitTextureSpaceContextPlugin.h"
#include "menu/ZurenderRemoveMaterialContextPlugin.h"
#include "menu/ZurenderShadowsContextPlugin.h"

// The command id also fixes the help topic, through the base class: 40027 plus 0x10000 gives
// 105563. A changed id therefore moves its help topic too. In the texture-space entries the last
// number is the mapping kind, 0 to 3 here, while the explicit one passes 5 from its own
// constructor.
std::vector<LcOpExportPlugin *> ZurenderCreateContextMenuPlugins()
{
    // The sphere takes command 40032 and the plane 40033, although the plane
    // comes first.
    return {
        new ZurenderAddMaterialContextPlugin("ZurenderAddMaterialContextPlugin1", 23, 40027, 0),
        new ZurenderAddMaterialContextPlugin("ZurenderAddMaterialToAllInstancesContextPlugin1", 24, 40028, 1),
        new ZurenderRemoveMaterialContextPlugin("ZurenderRemoveMaterialContextPlugin1", 21, 40029, 0),
        new ZurenderRemoveMaterialContextPlugin("ZurenderRemoveMaterialToAllInstancesContextPlugin1", 22,
                                                40030, 1),
        new ZurenderTextureSpaceContextPlugin("ZurenderBoxTextureSpaceContextPlugin1", 33, 40031, 0),
        new ZurenderTextureSpaceContextPlugin("ZurenderPlaneTextureSpaceContextPlugin1", 35, 40033, 1),
        new ZurenderTextureSpaceContextPlugin("ZurenderCylinderTextureSpaceContextPlugin1", 36, 40034, 2),
        new ZurenderTextureSpaceContextPlugin("ZurenderSphereTextureSpaceContextPlugin1", 34, 40032, 3),
        new ZurenderExplicitTextureSpaceContextPlugin("ZurenderExplicitTextureSpaceContextPlugin1", 37,
                                                      40035),
        new ZurenderShadowsContextPlugin("ZurenderShadowsOnContextPlugin1", 77, 901, 0),
        new ZurenderShadowsContextPlugin("ZurenderShadowsOffContextPlugin1", 78, 902, 1),
        new ZurenderShadowsContextPlugin("ZurenderShadowsInheritContextPlugin1", 79, 903, 2),
    };
}
