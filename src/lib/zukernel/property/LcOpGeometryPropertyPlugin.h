// LcOpGeometryPropertyPlugin: the kernel's own property plug-in of the
// class "LcOpGeometryProperty". While internal properties are asked for, it
// adds to every geometry item a category with the item's primitive and
// fragment counts, the kinds of primitive it holds (triangles, lines,
// points, snap points) and whether all its surfaces are solid.
#pragma once

#include "property/LcOpPropertyPlugin2.h"

class LcOpGeometryPropertyPlugin : public LcOpPropertyPlugin2
{
public:
    static constexpr const char *kName = "LcOpGeometryPropertyPlugin";
    static constexpr const char *kClassName = "LcOpGeometryProperty";
    static constexpr int kVersion = 1;
    static constexpr unsigned kCapBits =
        (unsigned)eCAP_PROPERTY_TEXT | eCAP_PROPERTY_ATTRIB_PROPS | eCAP_PROPERTY_ADDED_PROPS;
    // Primitive kind bits of a fragment.
    enum KindBits : unsigned
    {
        eKIND_TRIANGLES = 0x1,
        eKIND_LINES = 0x2,
        eKIND_POINTS = 0x4,
        eKIND_SNAP_POINTS = 0x8
    };

    LcOpGeometryPropertyPlugin();

protected:
    // A geometry item of a state with options, while internal properties
    // are asked for.
    int ICanAdd2(const LcOaPathLink *path, LcOpState *state, LcOaAttribute::WhichProps which) override;
    void IProps2(LcOaPropertyVector *properties, LcOaAttribute::WhichProps which,
                 const LcOaAttribute *attribute, const LcOaPathLink *path, LcOpState *state) override;
    void IGetClassName(LcUStringBuffer *out) override;
};
