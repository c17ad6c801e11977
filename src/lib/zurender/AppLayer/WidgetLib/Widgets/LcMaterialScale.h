#pragma once
// LcMaterialScale: the window of widget type 79, which edits a kit
// material's scale (material variable 0x308002) with a caption, a drag
// thumb and an edit laid out in one row. The controls are enabled only for
// a material whose flags (0x308003) hold 0x20000, the material scales its
// shaders; without a material, or without read access to it, the control
// shows 1.0 greyed. A change goes to the material at once and is reported
// to the parent: 0xC0009 with the material and 0x10, then 0xC0004.
//
// A dragged scale stays above 0 (at or below it becomes the thumb's step)
// and stops at 1e20; a typed scale above 1e20 or one that is no finite
// number is refused and the edit shows the material's scale again.
//
// Any window can host it: construct it, activate it (LFM_SetActive(1, 0)
// makes the children) and give it the material (LFM_SetEntity).
#include "CWidgets/LcCWnd.h"
#include "lisystem.h"

class LcEdit;
class LcStatic;
class LcThumbEdit;
class LcWidget;

class LcMaterialScale : public LcCWnd
{
public:
    static constexpr LtNat32 kScaleVariable = 0x308002, kFlagsVariable = 0x308003;
    static constexpr LtNat32 kScalesBit = 0x20000;
    static constexpr unsigned kCaptionId = 2000, kThumbId = 2001, kEditId = 2002;
    static constexpr double kMaximum = 1e20;

    explicit LcMaterialScale(QWidget *parent = nullptr);
    ~LcMaterialScale() override;

    static long CreateForWidget(LcWidget *widget, void *parent, const char *title, unsigned styleLow,
                                unsigned styleHigh, unsigned number);

    // Re-reads the material and lays the children out.
    void RefreshScale();
    void CreateScaleControls();
    // Writes the edit's value to the material.
    void ApplyScaleEdit();

    _LtEntity *Material() const { return m_material; }
    bool IsDisabled() const { return m_disabled != 0; }
    bool IsCreated() const { return m_created != 0; }
    LcStatic *Caption() const { return m_caption; }
    LcThumbEdit *Thumb() const { return m_thumb; }
    LcEdit *Edit() const { return m_edit; }

    using LcMsgMap::LFM_SetEntity;
    unsigned LFM_SetActive(int active, int flag) override;
    unsigned LFM_SetEntity(_LtEntity *entity, int flag) override;
    unsigned LFM_DeleteEntity(_LtEntity *entity, const char *name) override;
    unsigned LFM_SetFont(void *font) override;
    unsigned LFM_EntityChanged(_LtEntity *entity, unsigned flags) override;
    unsigned LFM_UpdateMessage(unsigned message, long wParam) override;
    unsigned LFM_GenUserMsg(unsigned id, void *param0, void *param1, void *param2) override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    bool ReadScale(double *scale) const;
    void Announce(int moving);

    _LtEntity *m_material = nullptr;
    int m_created = 0;
    int m_disabled = 0;
    LcStatic *m_caption = nullptr;
    LcThumbEdit *m_thumb = nullptr;
    LcEdit *m_edit = nullptr;
    double m_step = 0;
    int m_pressX = 0;
    int m_lastX = 0;
    int m_dragging = 0;
    int m_moved = 0;
};
