#pragma once
// LcWidgetSceneryEditorBasic (widget type 76): the basic scenery editor,
// the parts of a box scenery, their materials and texture scales, and the
// box size. A host changes how a part's material is chosen or what a drop
// onto a material button does by overriding the hooks.
#include "Widgets/LcWidgetDialog.h"

struct _LtEntity;

class LcWidgetSceneryEditorBasic : public LcWidgetDialog
{
public:
    static constexpr unsigned short kType = 76;
    static constexpr unsigned long long kBoxTopBit = 1ull << 16, kDropZonesBit = 1ull << 17;
    static constexpr unsigned kTextureResolutionCode = 0x4C0000, kScaleResolutionCode = 0x4C0001;

    LcWidgetSceneryEditorBasic() { SetType(kType); }
    ~LcWidgetSceneryEditorBasic() override = default;

    unsigned EnableBoxTopEditing(int on) { return LfWidgetFlag(*this, kBoxTopBit, on); }
    unsigned EnableMaterialDropZones(int on) { return LfWidgetFlag(*this, kDropZonesBit, on); }
    unsigned SetTextureResolution(unsigned n) { return LfWidgetCodeWord(*this, kTextureResolutionCode, n); }
    unsigned SetScaleResolution(unsigned n) { return LfWidgetCodeWord(*this, kScaleResolutionCode, n); }

    // A part's material chosen by the host: status 0 takes the answer (none
    // picks nothing); any other status lets the user pick from the session.
    virtual _LtEntity *OnPickTopMaterial(unsigned *status);
    virtual _LtEntity *OnPickSidesMaterial(unsigned *status);
    virtual _LtEntity *OnPickBaseMaterial(unsigned *status);
    // A material dropped on a part's button: binds a reference to it into
    // the part; the kit's status, 2 when no reference could be made.
    virtual unsigned OnDropMaterial(_LtEntity *target, _LtEntity *dropped, unsigned flags);
};
