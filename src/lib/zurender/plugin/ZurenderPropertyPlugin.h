#pragma once
// ZurenderPropertyPlugin: adds the module's values to the property lists of
// model items: whether the item casts shadows, its own or inherited
// material and, for a geometry item with a material, how its texture space
// is mapped (box, plane, cylinder, sphere or the geometry's own
// coordinates), in the user's words. While one exists it is the module's property plug-in that the
// runtime announces property changes through.

#include "property/LcOpPropertyPlugin2.h"

class ZurenderPropertyPlugin : public LcOpPropertyPlugin2
{
public:
    static constexpr unsigned kCapBits = 0x100001B;
    static constexpr const char *kCastsShadows = "zurender_casts_shadows";
    static constexpr const char *kMaterial = "zurender_material";
    static constexpr const char *kInheritedMaterial = "zurender_inherited_material";
    static constexpr const char *kTextureSpace = "zurender_texture_space";

    // The key of the text of a texture-space mapping (0 box, 1 plane, 2
    // cylinder, 3 sphere, 5 explicit); null for any other mapping.
    static const char *TextureSpaceKey(int mapping);

    ZurenderPropertyPlugin();
    ~ZurenderPropertyPlugin() override;
    ZurenderPropertyPlugin(const ZurenderPropertyPlugin &) = delete;
    ZurenderPropertyPlugin &operator=(const ZurenderPropertyPlugin &) = delete;

    // The live property plug-in of the module; null when none.
    static ZurenderPropertyPlugin *GetInstance();

protected:
    void IGetClassUserName(LcUWideStringBuffer *out) override;
    int ICanAdd2(const LcOaPathLink *path, LcOpState *state, LcOaAttribute::WhichProps which) override;
    void IProps2(LcOaPropertyVector *properties, LcOaAttribute::WhichProps which,
                 const LcOaAttribute *attribute, const LcOaPathLink *path, LcOpState *state) override;
    void IGetClassName(LcUStringBuffer *out) override;
};
