#pragma once
// LcSEMatDropZone: the drop zone over one material button of the basic
// scenery editor. A material dropped on it goes to the editor's widget
// (OnDropMaterial with the zone's part); when that binds it, the editor
// shows the part again and tells its parent.
#include "Widgets/LcWidgetDropZone.h"

class LcSceneryEditorBasic;

class LcSEMatDropZone : public LcWidgetDropZone
{
public:
    LcSEMatDropZone() = default;
    ~LcSEMatDropZone() override = default;

    void SetPart(_LtEntity *part) { m_part = part; }
    _LtEntity *Part() const { return m_part; }
    void SetDialog(LcSceneryEditorBasic *dialog) { m_dialog = dialog; }

    unsigned DZHDropEntity(_LtEntity *target, _LtEntity *entity, unsigned flags) override;

private:
    _LtEntity *m_part = nullptr;
    LcSceneryEditorBasic *m_dialog = nullptr;
};
