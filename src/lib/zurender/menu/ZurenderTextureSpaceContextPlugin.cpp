/*
 * Assigns a texture-space mapping to the geometry under the selection and marks the menu entry
 * that matches the present one. IBeginContext and IEndContext bracket a menu's state queries and
 * count the open entries in one static context. The first IGetContextState inside the bracket runs
 * CommonMapping and the others reuse its result. The explicit entry's stricter availability test
 * is also defined here.
 */
#include "menu/ZurenderTextureSpaceContextPlugin.h"

#include "app/LcOmWaitCursor.h"
#include "element/LcOwVistrelElement.h"
#include "geomnode/LcOaExGeometry.h"
#include "menu/ZurenderExplicitTextureSpaceContextPlugin.h"
#include "path/LcOaPathLink.h"
#include "scope/ZurenderEditScope.h"
#include "selection/LcOpSelectPathIt.h"
#include "selection/LcOpSelection.h"

namespace
{

// Shared by the texture-space entries of the menu being built (the host
// builds one menu at a time, on the user-interface thread).
struct TextureSpaceContext
{
    int open = 0;
    bool computed = false;
    // Meaningful only while computed is set; -1 means no shared mapping.
    int common = -1;
};

TextureSpaceContext &Context()
{
    static TextureSpaceContext context;
    return context;
}

} // namespace

int ZurenderTextureSpaceContextPlugin::CommonMapping(LcOpState *state)
{
    const LcOpSelection &selection = Selection(state);
    if (selection.IsNoneSelected())
        return -1;
    const LcOwVistrelElement *element = LcOwVistrelElement::Get(static_cast<const LcOpState *>(state));
    if (!element)
        return 0;
    int common = -1;
    for (LcOpSelectPathIt it = selection.BeginPathContained(); it.IsValid(); ++it) {
        const LcOaNode *node = it.Current()->GetNode();
        if (!node || !node->IsGeometry())
            continue;
        const int mapping = element->GetTextureSpaceMapping(static_cast<const LcOaExGeometry *>(node));
        // Mappings 1, 1 keep common at 1; a following 3 ends the search with -1.
        if (common < 0)
            common = mapping;
        else if (common != mapping)
            return -1;
    }
    // Still negative here means no geometry node was met, which counts as box.
    return common < 0 ? 0 : common;
}

int ZurenderTextureSpaceContextPlugin::ICanExport(unsigned, LcOpState *state)
{
    return Selection(state).IsNoneSelected() ? 0 : 1;
}

LcOpPluginEnum::ExportStatus ZurenderTextureSpaceContextPlugin::IExport(unsigned, LcOpState *state,
                                                                        LcOpProgress *, const LcUWideString *)
{
    const LcOpSelection &selection = Selection(state);
    if (selection.IsNoneSelected())
        return eEXPORT_FAIL;
    LcOmWaitCursor wait;
    ZurenderEditScope edit;
    edit.Begin(state, static_cast<LcOwVistrelResourceFile::StringId>(31));
    for (LcOpSelectPathIt it = selection.BeginTailContained(); it.IsValid(); ++it) {
        const LcOaNode *node = it.Current()->GetNode();
        // The geometry test must come first, because the static_cast below does no checking of its
        // own.
        if (node && node->IsGeometry())
            LcOwVistrelElement::DeltaAddTextureSpaceMapping(state, static_cast<const LcOaExGeometry *>(node),
                                                            GetKind(), nullptr);
    }
    edit.End();
    return eEXPORT_OK;
}

void ZurenderTextureSpaceContextPlugin::IBeginContext(LcOpState *)
{
    TextureSpaceContext &context = Context();
    // Only the first begin drops the old result. With five entries open the count is 5, and it
    // takes five ends to return to 0, so each begin needs its end or a later menu would reuse a
    // stale mapping.
    if (context.open == 0)
        context.computed = false;
    ++context.open;
}

void ZurenderTextureSpaceContextPlugin::IEndContext(LcOpState *)
{
    TextureSpaceContext &context = Context();
    // An end without a begin leaves the count at 0 instead of making it negative, which would
    // upset the first-begin test.
    if (context.open > 0)
        --context.open;
    if (context.open == 0)
        context.computed = false;
}

unsigned ZurenderTextureSpaceContextPlugin::IGetContextState(LcOpState *state)
{
    TextureSpaceContext &context = Context();
    if (!context.computed) {
        context.common = CommonMapping(state);
        context.computed = true;
    }
    // The sign test keeps -1 from ever matching a kind.
    return context.common >= 0 && context.common == GetKind() ? unsigned(eCONTEXT_RADIO) : 0u;
}

int ZurenderExplicitTextureSpaceContextPlugin::ICanExport(unsigned, LcOpState *state)
{
    const LcOpSelection &selection = Selection(state);
    if (selection.IsNoneSelected())
        return 0;
    // One selected path whose node lacks texture coordinates makes the entry unavailable for the
    // whole selection.
    for (LcOpSelectPathIt it = selection.BeginPathSelected(); it.IsValid(); ++it)
        if (!LcOwVistrelElement::HasTextureCoordinates(
                static_cast<const LcOaNode *>(it.Current()->GetNode())))
            return 0;
    return 1;
}
