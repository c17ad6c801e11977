#pragma once
// LcOmSliderToolBar: a toolbar of the main frame with a slider, an edit box
// and a list in the places of three of its buttons, over the frame's active
// view (the animation and the section toolbars). It makes the three
// controls, commits the edit (OnEditKillFocus) when it loses the focus or
// takes Return, keeps Delete for the edit's text rather than a shortcut of
// the frame, and redraws the active view when the bar is shown or hidden.
//
// GUI thread only.

#include "toolbar/LcOmBasicToolBar.h"

class LcOaViewer;
class LcOmFrame;
class LcOmView;
class QComboBox;
class QLineEdit;
class QSlider;

class LcOmSliderToolBar : public LcOmBasicToolBar
{
public:
    // The three controls: the command of the button each replaces, its
    // width and its object name; the slider's range.
    struct Controls
    {
        unsigned sliderId;
        int sliderWidth;
        int sliderMin;
        int sliderMax;
        const char *sliderName;
        unsigned editId;
        int editWidth;
        const char *editName;
        unsigned listId;
        int listWidth;
        const char *listName;
    };

    explicit LcOmSliderToolBar(LcOmFrame *frame);
    ~LcOmSliderToolBar() override;

    // Shows or hides the bar, then redraws the active view.
    void DelayShow(int show);
    // Commits the typed value.
    virtual void OnEditKillFocus() = 0;

    QSlider *GetSlider() const { return m_slider; }
    QLineEdit *GetEdit() const { return m_edit; }

protected:
    // Loads the toolbar resource under controlId into frame and puts the
    // three controls in their buttons' places; the frame then is the bar's.
    // 0 when the resource cannot be loaded or a button is missing.
    int CreateControls(LcOmFrame *frame, unsigned controlId, unsigned resourceId, const Controls &controls);
    LcOmView *ActiveView() const;
    LcOaViewer *ActiveViewer() const;

    bool eventFilter(QObject *watched, QEvent *event) override;

    LcOmFrame *m_frame = nullptr;
    QSlider *m_slider = nullptr;
    QLineEdit *m_edit = nullptr;
    QComboBox *m_list = nullptr;
};
