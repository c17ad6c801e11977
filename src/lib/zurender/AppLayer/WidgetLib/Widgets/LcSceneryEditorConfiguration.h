#pragma once
// LcSceneryEditorConfiguration: the window of widget type 84. It edits the
// geometry of the session's current scenery: the three size components
// (kept equal as the size mode says), the three components of its vector
// and the turn angle (the third rotation component) with a slider. Every
// value is kept to six significant digits. Each change goes into the kit
// at once and is announced to the parent.
#include "Dialogs/LcDialog.h"

class QLabel;
class QLineEdit;
class QSlider;
class LcThumbEdit;
class LcWidget;

class LcSceneryEditorConfiguration : public LcDialog
{
public:
    static constexpr unsigned kTemplate = 635;
    enum : unsigned
    {
        kSizeTitle = 50000,
        kSizeXLabel = 50001,
        kSizeXEdit = 50002,
        kSizeXThumb = 50003,
        kSizeYLabel = 50004,
        kSizeYEdit = 50005,
        kSizeYThumb = 50006,
        kSizeZLabel = 50007,
        kSizeZEdit = 50008,
        kSizeZThumb = 50009,
        kVectorTitle = 50010,
        kVectorXLabel = 50011,
        kVectorXEdit = 50012,
        kVectorXThumb = 50013,
        kVectorYLabel = 50014,
        kVectorYEdit = 50015,
        kVectorYThumb = 50016,
        kVectorZLabel = 50017,
        kVectorZEdit = 50018,
        kVectorZThumb = 50019,
        kAngleTitle = 50020,
        kAngleEdit = 50021,
        kAngleLabel = 50022,
        kAngleSlider = 50023
    };

    explicit LcSceneryEditorConfiguration(QWidget *parent = nullptr);
    ~LcSceneryEditorConfiguration() override;

    static long CreateForWidget(LcWidget *widget, void *parent, const char *title, unsigned styleLow,
                                unsigned styleHigh, unsigned number);

    void Init();
    // Writes the members into the scenery (toScenery) or reads them from
    // it; the kit statuses ORed together, 0 without a scenery.
    unsigned ExchangeSceneryConfiguration(bool toScenery);
    void ShowSceneryConfiguration();
    // Leaving a text box: axis 0 to 2.
    void OnSizeKillFocus(int axis);
    void OnVectorKillFocus(int axis);
    void OnAngleKillFocus();
    void OnHScroll(int position);

    _LtEntity *Scenery() const { return m_scenery; }
    int SizeMode() const { return m_sizeMode; }
    double Size(int axis) const { return m_size[axis]; }
    double Vector(int axis) const { return m_vector[axis]; }
    double Angle() const { return m_angle; }
    LcThumbEdit *SizeThumb(int axis) const { return m_sizeThumbs[axis]; }
    LcThumbEdit *VectorThumb(int axis) const { return m_vectorThumbs[axis]; }

    unsigned LFM_SetEntity(_LtEntity *entity, int flag) override;
    using LcMsgMap::LFM_SetEntity;
    unsigned LFM_DeleteEntity(_LtEntity *entity, const char *name) override;
    unsigned LFM_SetFont(void *font) override;
    unsigned LFM_AddEntity(_LtEntity *parent, _LtEntity *entity) override;
    unsigned LFM_ExchangeEntity(_LtEntity *oldEntity, _LtEntity *newEntity, unsigned flags) override;
    unsigned LFM_RemoveEntity(_LtEntity *parent, _LtEntity *entity) override;
    unsigned LFM_EntityChanged(_LtEntity *entity, unsigned flags) override;
    unsigned LFM_ParentNotify(unsigned kind) override;
    unsigned LFM_GenUserMsg(unsigned id, void *param0, void *param1, void *param2) override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    // Pushes the members into the text boxes (false) or pulls them (true).
    void UpdateData(bool fromControls);
    void Take(_LtEntity *scenery);
    void LinkSize(int axis);
    void Commit();
    void Layout();

    _LtEntity *m_scenery = nullptr;
    int m_sizeMode = 0;
    double m_size[3] = {0, 0, 0};
    double m_vector[3] = {0, 0, 0};
    double m_angle = 0;
    int m_sizing = 0;
    int m_dragging = 0;
    int m_pressX = 0;
    int m_lastX = 0;
    double m_step = 0;
    bool m_initialised = false;

    LcThumbEdit *m_sizeThumbs[3] = {};
    LcThumbEdit *m_vectorThumbs[3] = {};
    QLineEdit *m_sizeEdits[3] = {};
    QLineEdit *m_vectorEdits[3] = {};
    QLineEdit *m_angleEdit = nullptr;
    QSlider *m_slider = nullptr;
    QLabel *m_labels[13] = {};
};
