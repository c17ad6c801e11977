// Scripts the program tests hand to tkscript.
#pragma once

#include <string>

// Gives the review's first storey a red "plain" material of the materials
// module ("Red") and prints whether the mapping was made.
inline std::string TkTestRedStoreyScript()
{
    return "local v = m_state:Plugins():Item(1)\n"
           "local m = v:CreateMaterial()\n"
           "m.name = 'Red'\n"
           "local s = v:CreateShader(0, 'plain')\n"
           "s:Arguments():Item('colour').value = {1, 0, 0}\n"
           "m.ColorShader = s\n"
           "v:UserMaterials():Add(m)\n"
           "local storey = m_state:ObjectFactory(17)\n"
           "storey.ArrayData = {1}\n"
           "print('mapped', v:MaterialMappings():AddMapping('Red', storey, true))\n";
}
