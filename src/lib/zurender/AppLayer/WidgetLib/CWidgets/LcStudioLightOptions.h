#pragma once
// LcStudioLightOptions: the dialog behind widget type 61, the options of
// one kit light studio in a fixed layout: the studio mode (the two lowest
// flag bits as three modes: 2, 1 or neither), the shadow mode (0x80, 0x40
// or neither), the shadow resolution (256, 512 or 1024) and the fixed
// switch. Every change goes into the studio at once, after cancelling the
// kit's rendering, and is announced to the parent (0xC0009 with the studio
// and 0x400, 0x420 for the fixed switch, and 0xC0004), in the order each
// command gives.
#include "Dialogs/LcDialog.h"

class LcWidget;
class QCheckBox;
class QLabel;
class QPushButton;
class QRadioButton;
struct _LtEntity;

class LcStudioLightOptions : public LcDialog
{
public:
    static constexpr unsigned kTemplate = 613;
    static constexpr unsigned short kWidgetType = 61;
    enum : unsigned
    {
        kFixed = 50002,
        kStudioMode2 = 50005,
        kStudioMode1 = 50006,
        kStudioMode0 = 50007,
        kGroup10 = 50010,
        kGroup11 = 50011,
        kResolutionGroup = 50012,
        kRes256 = 50013,
        kRes512 = 50014,
        kRes1024 = 50015,
        kShadowGroup = 50016,
        kShadow80 = 50017,
        kShadow40 = 50018,
        kShadowNone = 50019
    };
    static constexpr unsigned kFlagsVariable = 0x60C001, kResolutionVariable = 0x608004;
    static constexpr unsigned kStudioChangedMsg = 0xC0009, kChangeMsg = 0xC0004;
    static constexpr unsigned kStudioChanged = 0x400, kFixedChanged = 0x420;

    explicit LcStudioLightOptions(QWidget *parent = nullptr);
    ~LcStudioLightOptions() override;

    static long CreateForWidget(LcWidget *widget, void *parent, const char *title, unsigned styleLow,
                                unsigned styleHigh, unsigned number);

    void Init();
    void Refresh();
    _LtEntity *GetStudio() const { return m_studio; }
    // The studio mode the dialog shows (0, 1 or 2).
    int GetShownMode() const { return m_shownMode; }

    void OnStudioMode(int mode);
    void OnShadow(unsigned id);
    void OnFixed();
    void OnResolution(unsigned id);

    unsigned LFM_SetActive(int active, int refresh) override;
    unsigned LFM_SetEntity(_LtEntity *entity, int refresh) override;
    unsigned LFM_SetFont(void *font) override;
    unsigned LFM_ExchangeEntity(_LtEntity *oldEntity, _LtEntity *newEntity, unsigned variable) override;
    unsigned LFM_RemoveEntity(_LtEntity *parent, _LtEntity *entity) override;
    unsigned LFM_EntityChanged(_LtEntity *entity, unsigned flags) override;
    unsigned LFM_ParentNotify(unsigned kind) override;
    unsigned LFM_GenUserMsg(unsigned id, void *param0, void *param1, void *param2) override;

private:
    bool ReadFlags(unsigned *flags) const;
    void WriteFlags(unsigned value);
    void SendStudioChanged(unsigned what);
    void SendChange();

    _LtEntity *m_studio = nullptr;
    unsigned m_variable = 0;
    int m_active = 0;
    int m_shownMode = 0;
    int m_ownChange = 0;
    int m_buttonUpdate = 0;

    QRadioButton *m_mode2 = nullptr;
    QRadioButton *m_mode1 = nullptr;
    QRadioButton *m_mode0 = nullptr;
    QLabel *m_shadowGroup = nullptr;
    QRadioButton *m_shadow80 = nullptr;
    QRadioButton *m_shadow40 = nullptr;
    QRadioButton *m_shadowNone = nullptr;
    QLabel *m_resolutionGroup = nullptr;
    QLabel *m_group11 = nullptr;
    QLabel *m_group10 = nullptr;
    QCheckBox *m_fixed = nullptr;
    QWidget *m_buttonRow = nullptr;
    QPushButton *m_resolution[3] = {};
};
