#pragma once
// LcOptionsRender: the panel behind widget type 56. Eleven radio buttons
// choose the render method of a session view of the kit (written into the
// view at once) and a Render button starts a render of that view. A view
// whose method is none of the eleven shows no radio checked. The hidden
// line and the continuous hidden line (the last radio, which joins the
// visible lines into polylines) are one method: the kit's continuous
// switch (control 0x19000A) tells them apart, and each radio sets it.
#include "Dialogs/LcDialog.h"

class QPushButton;
class QRadioButton;
class LcWidget;

class LcOptionsRender : public LcDialog
{
public:
    static constexpr unsigned kTemplate = 608;
    static constexpr unsigned kRender = 50000;
    // The radios in table order, with the methods they choose.
    static constexpr unsigned kRadioCount = 11;
    static constexpr unsigned kRadios[kRadioCount] = {50007, 50008, 50001, 50002, 50006, 50003,
                                                      50004, 50005, 50009, 50015, 50017};
    static constexpr unsigned kMethods[kRadioCount] = {0xA0001,  0x190001, 0xC0001,  0xC0002,
                                                       0xC0003,  0x200001, 0x200002, 0x890001,
                                                       0x6F0001, 0x720005, 0x190001};
    // The kit's continuous hidden-line switch, and what each radio sets it
    // to (-1: the radio leaves it alone).
    static constexpr unsigned kContinuousControl = 0x19000A;
    static constexpr int kContinuous[kRadioCount] = {-1, 0, -1, -1, -1, -1, -1, -1, -1, -1, 1};

    explicit LcOptionsRender(QWidget *parent = nullptr);
    ~LcOptionsRender() override;

    static long CreateForWidget(LcWidget *widget, void *parent, const char *title, unsigned styleLow,
                                unsigned styleHigh, unsigned number);

    // Texts, tool tips and the first refresh.
    void Init();
    void Refresh();
    // A radio's click: its method goes into the session view.
    void OnRadio(unsigned index);
    // Starts a render of the session view: the renderer's busy answer when
    // a running render could not be stopped, else the start's answer.
    unsigned OnRender();
    // Fits the panel to its parent less the application's margins and
    // spreads its controls over the width: 0x40000000 without a parent.
    unsigned Layout();
    QSize sizeHint() const override;

    _LtEntity *SessionView() const { return m_sessionView; }
    unsigned Method() const { return m_method; }
    QRadioButton *Radio(unsigned index) const { return index < kRadioCount ? m_radios[index] : nullptr; }

    unsigned LFM_DeleteEntity(_LtEntity *entity, const char *name) override;
    unsigned LFM_SetSessionView(_LtEntity *view, int flag) override;
    unsigned LFM_SetFont(void *font) override;
    unsigned LFM_ParentNotify(unsigned kind) override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    // Frames and the heading across the width, the radios from their
    // common left to as far from the right edge, the button centred.
    void PlaceControls();

    _LtEntity *m_sessionView = nullptr;
    unsigned m_method = 0x200001;
    QPushButton *m_render = nullptr;
    QRadioButton *m_radios[kRadioCount] = {};
};
