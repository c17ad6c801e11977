#pragma once
// ZurenderSheet: what the module's menus ask of the property sheet on its
// dock bar: the material picked in the sheet's material list, and the
// switch of the viewer's navigator to a render style. In control mode there
// is no dock bar and callers see a null sheet.
class LcUWideStringBuffer;
class ZurenderNotify;

class ZurenderSheet
{
public:
    virtual ~ZurenderSheet() = default;

    // The text of the first selected entry of the material list; empty
    // when none is selected.
    virtual void GetSelectedMaterial(LcUWideStringBuffer *out) = 0;
    // Switches the viewer's navigator to the render style (0 textured).
    virtual void SetNavigatorRenderStyle(int style) = 0;
    // The handler of the kit's session events while the sheet lives, through
    // which previews take the kit's render progress; null for none.
    virtual ZurenderNotify *GetNotify() { return nullptr; }
};
