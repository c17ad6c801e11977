#pragma once
// LcLightStudioEditor: the dialog behind widget type 69, which edits one
// kit light studio: whether it is used, its shadow mode (1, 2 or 4), its
// intensity scale (a box and a thumb wheel), whether it is fixed, and its
// shadow resolution (256, 512 or 1024). Every change goes into the studio at
// once, after cancelling the kit's rendering, and is announced to the parent
// (0xC0009 with the studio and 0x400, 0x420 for the fixed switch; 0xC0004
// after it, 1 while a thumb drag moves). The fixed switch and the resolution
// show only with the widget's expose options (styles 0x10000, 0x20000).
//
// The studio's values: "light_studio_flags" 0x60C001 (1 not used, 4 a
// resolution chosen, 0x10 fixed, 0x40 shadow mode 1, 0x80 mode 2, neither
// mode 4), "shadow_res" 0x608004, "intensity_scale" 0x608005.
#include "CWidgets/LcStudioDialog.h"
#include "SubWidgets/LcShaderResize.h"

class LcThumbEdit;
class LcWidget;
class QCheckBox;
class QLabel;
class QLineEdit;
class QRadioButton;
struct _LtEntity;

class LcLightStudioEditor : public LcStudioDialog, public LcShaderResize
{
public:
    static constexpr unsigned kTemplate = 620;
    static constexpr unsigned short kWidgetType = 69;
    enum : unsigned
    {
        kIntensityGroup = 50000,
        kUsed = 50001,
        kMode2 = 50002,
        kMode1 = 50003,
        kIntensityLabel = 50004,
        kIntensity = 50005,
        kThumb = 50006,
        kFixedLabel = 50007,
        kFixed = 50008,
        kResolutionGroup = 50009,
        kMode4 = 50013,
        kRes256 = 9566,
        kRes512 = 9567,
        kRes1024 = 9568
    };
    // Kit values of a light studio besides the shared ones.
    static constexpr unsigned kScaleVariable = 0x608005;
    static constexpr unsigned kNotUsed = 1, kShadow1 = 0x40, kShadow2 = 0x80;
    static constexpr double kMinimumScale = 0.02, kMaximumScale = 1e20;
    // The widget's expose options.
    static constexpr unsigned long long kExposeFixed = 0x10000, kExposeResolution = 0x20000;

    explicit LcLightStudioEditor(QWidget *parent = nullptr);
    ~LcLightStudioEditor() override;

    static long CreateForWidget(LcWidget *widget, void *parent, const char *title, unsigned styleLow,
                                unsigned styleHigh, unsigned number);

    QWidget *GetShaderResizeWnd() override { return this; }

    void Init() override;
    void Refresh() override;

    // The commands.
    void OnMode(unsigned id);
    void OnUsed();
    void OnFixed();
    void OnIntensityText();
    void OnResolution(unsigned id) override;
    // A thumb report: the mouse message, the pointer's x, the step (button
    // down only).
    void OnThumb(unsigned message, int x, double step);

    unsigned LFM_ModifyStyle(unsigned long long remove, unsigned long long add) override;
    unsigned LFM_RemoveEntity(_LtEntity *parent, _LtEntity *entity) override;
    unsigned LFM_ParentNotify(unsigned kind) override;
    unsigned LFM_GenUserMsg(unsigned id, void *param0, void *param1, void *param2) override;

private:
    void WriteScale(double scale);
    // The studio changed: 0xC0009 (with the own-change flag), then 0xC0004.
    void Announce(unsigned what, unsigned long long change);
    // The flags changed: the application tells the kit's listeners (not
    // this dialog again), the dialog shows them, then 0xC0004 goes up.
    void FlagsChanged();
    void SetAllEnabled(bool enabled);

    int m_exposeFixed = 0;
    int m_exposeResolution = 0;
    int m_refreshing = 0;
    int m_typing = 0;
    bool m_dragging = false;
    int m_lastX = 0;
    double m_step = 0;

    QLabel *m_intensityGroup = nullptr;
    QCheckBox *m_used = nullptr;
    QRadioButton *m_mode2 = nullptr;
    QRadioButton *m_mode1 = nullptr;
    QRadioButton *m_mode4 = nullptr;
    QLabel *m_intensityLabel = nullptr;
    QLineEdit *m_intensity = nullptr;
    LcThumbEdit *m_thumb = nullptr;
    QLabel *m_fixedLabel = nullptr;
    QCheckBox *m_fixed = nullptr;
};
