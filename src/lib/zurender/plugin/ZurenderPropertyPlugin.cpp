// The module's item-property plug-in.
#include "plugin/ZurenderPropertyPlugin.h"

#include "element/LcOwPrimitiveFlagsElement.h"
#include "element/LcOwVistrelElement.h"
#include "material/LcOwMaterial.h"
#include "name/LcOaNameDict.h"
#include "path/LcOaPathLink.h"
#include "resource/LcUResource.h"
#include "geomnode/LcOaExGeometry.h"
#include "scene/LcOaNode.h"
#include "vistrel/LcOaVistrelTextureSpace.h"
#include "property/LcOaPropertyVector.h"
#include "runtime/ZurenderRuntime.h"
#include "state/LcOpState.h"
#include "string/LcUStringBuffer.h"
#include "string/LcUWideString.h"
#include "string/LcUWideStringBuffer.h"

namespace
{

// Set by the constructor and cleared by the destructor; it does not own the plug-in.
ZurenderPropertyPlugin *s_instance = nullptr;

// Null without a state or before the element class is initialised, so callers must check the
// result.
const LcOwVistrelElement *FindElement(LcOpState *state)
{
    if (!state || !LcOwVistrelElement::IsInitialised())
        return nullptr;
    return LcOwVistrelElement::Get(state);
}

// 1 and *flags when the state's primitive-flags element has an entry for
// the path's link.
int FindFlags(LcOpState *state, const LcOaPathLink *path, unsigned *flags)
{
    if (!path || !LcOwPrimitiveFlagsElement::IsInitialised())
        return 0;
    const LcOwPrimitiveFlagsElement *element = LcOwPrimitiveFlagsElement::Get(state);
    return element && element->GetPathFlags(path, flags) ? 1 : 0;
}

// The same key serves as user name and internal name. The state must not be null; IProps2 ensures
// this by finding the element first.
LcOaName *Intern(LcOpState *state, const char *name)
{
    LcUWideStringBuffer user;
    user.SetFromUTF8String(name);
    return state->EditNameDict()->Find(user.GetString(), name);
}

} // namespace

ZurenderPropertyPlugin::ZurenderPropertyPlugin() : LcOpPropertyPlugin2(kCapBits, "ZurenderPropertyPlugin", 1)
{
    s_instance = this;
}

ZurenderPropertyPlugin::~ZurenderPropertyPlugin()
{
    // Only the plug-in the pointer names may clear it: when A and then B are built, destroying A
    // leaves B in place.
    if (s_instance == this)
        s_instance = nullptr;
}

ZurenderPropertyPlugin *ZurenderPropertyPlugin::GetInstance()
{
    return s_instance;
}

void ZurenderPropertyPlugin::IGetClassUserName(LcUWideStringBuffer *out)
{
    if (out)
        out->SetFromUTF8String("Vistrel");
}

void ZurenderPropertyPlugin::IGetClassName(LcUStringBuffer *out)
{
    if (out)
        out->SetString(ZurenderRuntime::kPropertyClass);
}

int ZurenderPropertyPlugin::ICanAdd2(const LcOaPathLink *path, LcOpState *state, LcOaAttribute::WhichProps)
{
    const LcOwVistrelElement *element = FindElement(state);
    if (!element || !path)
        return 0;
    unsigned flags = 0;
    // An entry is enough, whatever its flags hold; the value itself is not looked at here.
    if (FindFlags(state, path, &flags))
        return 1;
    return element->FindUserMaterial(path) ? 1 : 0;
}

void ZurenderPropertyPlugin::IProps2(LcOaPropertyVector *properties, LcOaAttribute::WhichProps,
                                     const LcOaAttribute *, const LcOaPathLink *path, LcOpState *state)
{
    const LcOwVistrelElement *element = FindElement(state);
    if (!properties || !element || !path)
        return;
    unsigned flags = 0;
    // The property is the inverse of the stored bit: an entry with eSHADOWS_OFF set gives 0, an
    // entry without it gives 1, and a path without an entry gets no such property.
    if (FindFlags(state, path, &flags))
        properties->AddBoolean(Intern(state, kCastsShadows),
                               (flags & LcOwPrimitiveFlagsElement::eSHADOWS_OFF) ? 0 : 1);
    // The search runs from the most specific to the least: a material set on this very path, then
    // one set on its node, and last whatever FindUserMaterial yields. Only the last is listed
    // under kInheritedMaterial, so the order decides which key the user sees.
    LcOwMaterial *material = element->FindExactUserMaterial(path);
    if (!material && path->GetNode())
        material = element->FindExactUserMaterial(path->GetNode());
    const char *key = kMaterial;
    if (!material) {
        material = element->FindUserMaterial(path);
        key = kInheritedMaterial;
    }
    // An item with a flags entry but no material ends here with the shadow property alone.
    if (!material)
        return;
    const unsigned short empty[] = {0};
    const unsigned short *name = material->GetWideName();
    properties->AddWideString(Intern(state, key), name ? name : empty);
    // A geometry item's texture space, as the element maps it.
    const LcOaNode *node = path->GetNode();
    // The flag test must come before the cast to LcOaExGeometry below, which checks nothing at run
    // time. Other nodes keep the properties added so far.
    if (!node || !(node->GetFlags() & LcOaNode::eGEOMETRY))
        return;
    const char *mapping =
        TextureSpaceKey(element->GetTextureSpaceMapping(static_cast<const LcOaExGeometry *>(node)));
    if (!mapping)
        return;
    LcUWideStringBuffer text;
    // Without a string for the key, the key itself is shown, for example
    // "zurender_texture_space_box".
    if (!LcUResource::FindString(mapping, &text))
        text.SetFromUTF8String(mapping);
    properties->AddWideString(Intern(state, kTextureSpace), text.GetString() ? text.GetString() : empty);
}

// Gives a resource key, not display text. A mapping without a case here gives null, and IProps2
// then adds no texture space.
const char *ZurenderPropertyPlugin::TextureSpaceKey(int mapping)
{
    switch (mapping) {
    case LcOaVistrelTextureSpace::eMAPPING_0:
        return "zurender_texture_space_box";
    case LcOaVistrelTextureSpace::eMAPPING_1:
        return "zurender_texture_space_plane";
    case LcOaVistrelTextureSpace::eMAPPING_2:
        return "zurender_texture_space_cylinder";
    case LcOaVistrelTextureSpace::eMAPPING_3:
        return "zurender_texture_space_sphere";
    case LcOaVistrelTextureSpace::eMAPPING_5:
        return "zurender_texture_space_explicit";
    default:
        return nullptr;
    }
}
