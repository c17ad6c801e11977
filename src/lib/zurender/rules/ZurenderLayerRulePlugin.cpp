/*
 * Skips every node without the direct flag and assigns the others the material named by their own
 * user name; the walk comes from the base class, and the name it passes down is ignored.
 */
#include "rules/ZurenderLayerRulePlugin.h"

#include "scene/LcOaNode.h"
#include "string/LcUWideStringBuffer.h"

int ZurenderLayerRulePlugin::GetFormatString(LcUWideStringBuffer *text)
{
    CopyResourceString(41, text);
    return 0;
}

void ZurenderLayerRulePlugin::IGetDisplayName(LcUWideStringBuffer *out)
{
    CopyResourceString(40, out);
}

void ZurenderLayerRulePlugin::ApplyToItem(LcOaNode *node, LcOaBasePath *path, int bits, const char *)
{
    if (!node->IsDirect())
        return;
    LcUWideStringBuffer name;
    node->GetUserNameA(&name);
    AssignWide(path, bits, name.GetString());
}
