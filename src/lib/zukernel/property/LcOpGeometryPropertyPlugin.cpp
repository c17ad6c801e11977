/*
 * Gathers a geometry item's counts and kind bits from its fragments and writes them out as seven
 * named properties. ICanAdd2 decides whether the item gets the category at all; IProps2 does not
 * repeat that test and copes with a path that has no fragments or no geometry node.
 */
#include "property/LcOpGeometryPropertyPlugin.h"

#include "geomnode/LcOaExGeometry.h"
#include "name/LcOaNameDict.h"
#include "node/LcOcShape.h"
#include "path/LcOaFragPath.h"
#include "path/LcOaPathLink.h"
#include "property/LcOaPropertyVector.h"
#include "property/LcOpPropertyNode.h"
#include "scene/LcOaNode.h"
#include "state/LcOpState.h"
#include "string/LcUStringBuffer.h"

LcOpGeometryPropertyPlugin::LcOpGeometryPropertyPlugin() : LcOpPropertyPlugin2(kCapBits, kName, kVersion) {}

int LcOpGeometryPropertyPlugin::ICanAdd2(const LcOaPathLink *path, LcOpState *state,
                                         LcOaAttribute::WhichProps which)
{
    const LcOaNode *node = path ? path->GetNode() : nullptr;
    // Every condition has to hold; which is a bit mask, so other bits may be set beside
    // kWhichInternal.
    return state && state->GetGlobalProps() && node && node->IsGeometry() &&
                   (which & LcOpPropertyNode::kWhichInternal)
               ? 1
               : 0;
}

void LcOpGeometryPropertyPlugin::IProps2(LcOaPropertyVector *properties, LcOaAttribute::WhichProps,
                                         const LcOaAttribute *, const LcOaPathLink *path, LcOpState *state)
{
    if (!properties || !path)
        return;
    int primitives = 0, fragments = 0;
    unsigned kinds = 0;
    // Without a fragment path the counts stay 0 and the kinds false, yet all seven properties are
    // still added.
    if (const LcOaFragPath *frag = path->FindFirstFragPath()) {
        fragments = frag->GetNumFragments();
        // A null fragment is skipped here but still part of the fragment count.
        for (int i = 0; i < fragments; ++i)
            if (const LcOcShape *shape = frag->GetFragment(i)) {
                primitives += (int)shape->GetTris();
                // The bits are merged over the fragments: shapes with 0x1 and 0x4 give 0x5, so
                // triangles and points are reported, lines and snap points are not.
                kinds |= shape->GetPrimitives();
            }
    }
    // Null for another type of node, which makes the solid property false.
    const LcOaExGeometry *geometry = dynamic_cast<const LcOaExGeometry *>(path->GetNode());
    LcOaNameDict *dict = state ? state->EditNameDict() : nullptr;
    auto name = [dict](const char *key) { return LcOaNameDict::Find(nullptr, key, dict); };
    properties->AddInt32(name("LcOpGeometryPropertyPrimitives"), primitives);
    properties->AddInt32(name("LcOpGeometryPropertyFragments"), fragments);
    properties->AddBoolean(name("LcOpGeometryPropertyHasTriangles"), (kinds & eKIND_TRIANGLES) != 0);
    properties->AddBoolean(name("LcOpGeometryPropertyHasLines"), (kinds & eKIND_LINES) != 0);
    properties->AddBoolean(name("LcOpGeometryPropertyHasPoints"), (kinds & eKIND_POINTS) != 0);
    properties->AddBoolean(name("LcOpGeometryPropertyHasSnapPoints"), (kinds & eKIND_SNAP_POINTS) != 0);
    properties->AddBoolean(name("LcOpGeometryPropertySolid"), geometry && geometry->AreAllSurfacesSolid());
}

void LcOpGeometryPropertyPlugin::IGetClassName(LcUStringBuffer *out)
{
    if (out)
        out->SetString(kClassName);
}
