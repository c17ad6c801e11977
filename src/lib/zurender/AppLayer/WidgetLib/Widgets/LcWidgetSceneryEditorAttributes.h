#pragma once
// LcWidgetSceneryEditorAttributes (widget type 83): the material and the
// texture space of one part of a scenery. A host changes how they are
// chosen, or what a drop onto a button does, by overriding the hooks.
#include "Widgets/LcWidgetDialog.h"

struct _LtEntity;

class LcWidgetSceneryEditorAttributes : public LcWidgetDialog
{
public:
    static constexpr unsigned short kType = 83;

    LcWidgetSceneryEditorAttributes() { SetType(kType); }
    ~LcWidgetSceneryEditorAttributes() override = default;

    // The entity the host chose: status 0 takes the answer (none picks
    // nothing); any other status lets the user pick from the session.
    virtual _LtEntity *OnPickMaterial(unsigned *status);
    virtual _LtEntity *OnPickTextureSpace(unsigned *status);
    // An entity dropped on a button: binds a reference to it into the
    // part; the kit's status, 2 when no reference could be made.
    virtual unsigned OnDropMaterial(_LtEntity *target, _LtEntity *dropped, unsigned flags);
};
