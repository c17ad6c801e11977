#pragma once
// LcRenderOptionsBasic: the panel behind widget type 74, the compact
// render settings of a session view of the kit: one of three update
// methods, one of three render methods, one flag of the view and the
// session's radiosity flag. Each change goes into the kit at once, after
// cancelling any render in progress, and is announced to the parent as a
// change of the view (flags 0x100000), which the panel itself then ignores.
#include "Dialogs/LcDialog.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QRadioButton;
class LcWidget;

class LcRenderOptionsBasic : public LcDialog
{
public:
    static constexpr unsigned kTemplate = 622;
    enum : unsigned
    {
        kUpdateFrame = 50000,
        kUpdateOnChange = 50001, // update flags value 16
        kMethodCaption = 50002,
        kMethodList = 50003,
        kViewFlag = 50004,
        kUpdateOnRequest = 50006, // update flags value 8
        kFrame = 50007,
        kSpacer = 50008,
        kUpdateAlways = 50009, // update flags value 1
        kRadiosityFrame = 50010,
        kRadiosity = 50011
    };
    static constexpr unsigned kViewChanged = 0x100000;

    explicit LcRenderOptionsBasic(QWidget *parent = nullptr);
    ~LcRenderOptionsBasic() override;

    static long CreateForWidget(LcWidget *widget, void *parent, const char *title, unsigned styleLow,
                                unsigned styleHigh, unsigned number);

    void Init();
    void Refresh();
    // An update radio (its flags value 1, 16 or 8) clicked.
    void OnUpdateRadio(unsigned value);
    void OnViewFlag();
    void OnRadiosity();
    void OnMethod();

    _LtEntity *SessionView() const { return m_sessionView; }
    bool HasEmptyEntry() const { return m_emptyEntry && !m_emptyRemoved; }

    unsigned LFM_DeleteEntity(_LtEntity *entity, const char *name) override;
    unsigned LFM_ModifyStyle(unsigned long long remove, unsigned long long add) override;
    unsigned LFM_SetSessionView(_LtEntity *view, int flag) override;
    unsigned LFM_SetFont(void *font) override;
    unsigned LFM_ExchangeEntity(_LtEntity *oldEntity, _LtEntity *newEntity, unsigned flags) override;
    unsigned LFM_EntityChanged(_LtEntity *entity, unsigned flags) override;
    unsigned LFM_ParentNotify(unsigned kind) override;
    // Fits the panel to its parent less the application's margins (or,
    // resizing, lays it out in its own size) and places the controls over
    // the width: 0x40000000 without a parent.
    unsigned Layout(bool resizing);
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void ShowByOptions();
    void Announce();

    _LtEntity *m_sessionView = nullptr;
    unsigned m_method = 0;
    unsigned m_updateFlags = 0;
    int m_hideUpdate = 0;
    int m_hideRadiosity = 0;
    int m_radiosityUnavailable = 0;
    int m_emptyEntry = 0;
    int m_emptyRemoved = 0;
    int m_selfNotify = 0;
    // The size the last relayout from the parent gave the panel.
    QSize m_placedFor;

    QGroupBox *m_updateFrame = nullptr;
    QRadioButton *m_onChange = nullptr;
    QRadioButton *m_onRequest = nullptr;
    QRadioButton *m_always = nullptr;
    QLabel *m_methodCaption = nullptr;
    QComboBox *m_methods = nullptr;
    QCheckBox *m_viewFlag = nullptr;
    QGroupBox *m_frame = nullptr;
    QGroupBox *m_radiosityFrame = nullptr;
    QCheckBox *m_radiosity = nullptr;
};
