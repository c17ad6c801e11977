/*
 * Reads the scene material found on each visited node and passes its user name to the base class's
 * assignment.
 */
#include "rules/ZurenderMaterialRulePlugin.h"

#include "attribute/LcOaMaterial.h"
#include "scene/LcOaNode.h"
#include "string/LcUWideStringBuffer.h"

int ZurenderMaterialRulePlugin::GetFormatString(LcUWideStringBuffer *text)
{
    CopyResourceString(47, text);
    return 0;
}

void ZurenderMaterialRulePlugin::IGetDisplayName(LcUWideStringBuffer *out)
{
    CopyResourceString(46, out);
}

void ZurenderMaterialRulePlugin::ApplyToItem(LcOaNode *node, LcOaBasePath *path, int bits, const char *)
{
    // The class type is asked for only once the material class is initialised; otherwise the
    // result is null, as for a node without a material.
    const LcOaAttribute *material =
        LcOaMaterial::IsInitialised() ? node->FindAttribute(LcOaMaterial::GetClassType()) : nullptr;
    if (!material)
        return;
    LcUWideStringBuffer name;
    material->GetUserNameA(&name);
    AssignWide(path, bits, name.GetString());
}
