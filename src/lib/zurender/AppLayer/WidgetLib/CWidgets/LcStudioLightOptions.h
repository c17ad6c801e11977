#pragma once
// LcStudioLightOptions: the dialog behind widget type 61, the options of
// one kit light studio in a fixed layout: the studio mode (the two lowest
// flag bits as three modes: 2, 1 or neither), the shadow mode (0x80, 0x40
// or neither), the shadow resolution (256, 512 or 1024) and the fixed
// switch. Every change goes into the studio at once, after cancelling the
// kit's rendering, and is announced to the parent (0xC0009 with the studio
// and 0x400, 0x420 for the fixed switch, and 0xC0004), in the order each
// command gives.
#include "CWidgets/LcStudioDialog.h"

class LcWidget;
class QCheckBox;
class QLabel;
class QRadioButton;
class LcStudioLightOptions : public LcStudioDialog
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
    explicit LcStudioLightOptions(QWidget *parent = nullptr);
    ~LcStudioLightOptions() override;

    static long CreateForWidget(LcWidget *widget, void *parent, const char *title, unsigned styleLow,
                                unsigned styleHigh, unsigned number);

    void Init() override;
    void Refresh() override;
    // The studio mode the dialog shows (0, 1 or 2).
    int GetShownMode() const { return m_shownMode; }

    void OnStudioMode(int mode);
    void OnShadow(unsigned id);
    void OnFixed();
    void OnResolution(unsigned id) override;

    unsigned LFM_RemoveEntity(_LtEntity *parent, _LtEntity *entity) override;
    unsigned LFM_ParentNotify(unsigned kind) override;
    unsigned LFM_GenUserMsg(unsigned id, void *param0, void *param1, void *param2) override;

private:
    // The start of a command: false (nothing to do) without a studio, or
    // after cancelling the rendering when its flags cannot be read (the
    // dialog then disables itself); else the flags.
    bool BeginCommand(unsigned *flags);
    void SendStudioChanged(unsigned what);
    void SendChange();

    int m_shownMode = 0;

    QRadioButton *m_mode2 = nullptr;
    QRadioButton *m_mode1 = nullptr;
    QRadioButton *m_mode0 = nullptr;
    QLabel *m_shadowGroup = nullptr;
    QRadioButton *m_shadow80 = nullptr;
    QRadioButton *m_shadow40 = nullptr;
    QRadioButton *m_shadowNone = nullptr;
    QLabel *m_group11 = nullptr;
    QLabel *m_group10 = nullptr;
    QCheckBox *m_fixed = nullptr;
};
