#pragma once
// LcSEADropZone: the drop zone over one picture button of the scenery
// attributes dialog. It takes entities of one kit type only (materials on
// the material button, texture spaces on the other); a drop goes to the
// dialog's widget (OnDropMaterial with the zone's part), and when that
// binds it the dialog shows the part again and tells its parent.
#include "Widgets/LcWidgetDropZone.h"

class LcSceneryEditorAttributes;

class LcSEADropZone : public LcWidgetDropZone
{
public:
    LcSEADropZone() = default;
    ~LcSEADropZone() override = default;

    void SetTargetEntity(_LtEntity *entity) { m_target = entity; }
    _LtEntity *TargetEntity() const { return m_target; }
    void SetOwner(LcSceneryEditorAttributes *owner) { m_owner = owner; }
    void SetAcceptedType(unsigned type) { m_type = type; }
    unsigned AcceptedType() const { return m_type; }

    unsigned DZHDropEntity(_LtEntity *target, _LtEntity *entity, unsigned flags) override;

private:
    _LtEntity *m_target = nullptr;
    LcSceneryEditorAttributes *m_owner = nullptr;
    unsigned m_type = 0;
};
