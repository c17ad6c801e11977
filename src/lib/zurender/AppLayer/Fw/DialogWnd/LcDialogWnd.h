#pragma once
// LcDialogWnd: the window of a framework dialog, a QDialog with the base
// window mixin, so the window manager lays its widgets out and its events
// reach the dialog's handler. Along its bottom edge it keeps a row of the
// standard buttons OK, Cancel, Apply and Help (ids 50000-50003, shown by
// the button configuration) and of user buttons added at run time, above
// the status bar when one is shown.
//
// The row divides the window width less 8 pixels into one slot per button;
// a button is its slot less the margins, at most 100 pixels wide and
// centred in its slot. With a spacing array the slots come from the
// array's pairs instead: (start, width) in units of the window width less
// 8 divided by the sum of the pairs.
#include "CWidgets/LcBaseWnd.h"
#include "DialogWnd/LcStatusBar.h"

#include <QDialog>
#include <QPointer>

#include <vector>

class LcDialogWindow;
class QChildEvent;
class QPushButton;
struct LtUserButtonConf;

class LcDialogWnd : public QDialog, public LcBaseWnd
{
public:
    static void *operator new(std::size_t size) { return LcBaseWnd::operator new(size); }
    static void operator delete(void *block) { LcBaseWnd::operator delete(block); }

    static constexpr unsigned kOk = 50000, kCancel = 50001, kApply = 50002, kHelp = 50003;
    static constexpr unsigned kFirstUserButton = 2000;
    // Button configuration: the four standard buttons, and the narrow
    // slots aligned left (0x400) or right (0x800).
    static constexpr unsigned kShowOk = 0x1, kShowCancel = 0x2, kShowApply = 0x4, kShowHelp = 0x8,
                              kNarrowLeft = 0x400, kNarrowRight = 0x800, kDefaultButtonConf = 15;
    // The height of a standard button and the widest a button grows.
    static constexpr int kButtonHeight = 23, kButtonMaxWidth = 100;
    // The window kind of a dialog in its base manager.
    static constexpr unsigned kDialogKind = 4;

    // A modal dialog carried for owner, which its creator runs and deletes;
    // withButtons false stands for a dialog layout without the button row.
    LcDialogWnd(LcDialogWindow *owner, QWidget *parent, unsigned long long style, bool withButtons = true);
    // A modeless dialog: it deletes itself when its window is destroyed.
    explicit LcDialogWnd(unsigned long long style, QWidget *parent = nullptr, bool withButtons = true);
    ~LcDialogWnd() override;

    QWidget *Window() override { return this; }
    bool IsModeless() const { return m_owner == nullptr; }
    LcDialogWindow *Owner() const { return m_owner; }
    // The caption a modal dialog takes when it initialises.
    void SetTitle(const QString &title) { m_title = title; }

    // Makes the layout and captions; a modal dialog also registers its
    // owner, applies its style, adds its widgets and becomes active. The
    // status of the registration steps (0 or a failure word).
    unsigned OnInitDialog();
    // Initialises and runs the modal loop: QDialog's result.
    int DoModal();
    // Tells the handler that the dialog goes.
    void NotifyDestroyDialog();
    // Lets the handler keep the layout and placement before the window goes.
    void OnPreDestroy();
    // Destroys a modeless dialog's window after its handler was told.
    void DestroyModeless();

    // A command of a button or menu: 0x100 when no handler took it.
    unsigned OnCommand(unsigned id);
    // Lays out the status bar and the button row in rect, taking off what
    // they use: 0.
    unsigned ArrangeToolBars(QRect &rect, int show);
    void ReDraw(int erase) override;
    // Puts the handler's text of each configured pane into the status bar,
    // while the dialog is active.
    void UpdateStatusBar() override;

    // The size the dialog opens at: its widgets at their size hints (the
    // window manager's preferred size) with the button row and the status
    // bar under them, wide enough for a slot of every button. Qt's own
    // hint when a widget has none.
    QSize sizeHint() const override;

    QPushButton *Button(unsigned id) const;
    unsigned GetButtonConf() const { return m_buttonConf; }
    int RowHeight() const { return m_rowHeight; }
    // The strip the row fills with the button face, empty without a row.
    QRect ButtonStrip() const { return m_strip; }
    LcStatusBar *GetStatusBar() const { return m_statusBar.data(); }
    bool HasStandardButtons() const { return m_withButtons; }

    unsigned LFM_ModifyStyle(unsigned long long mask, unsigned long long value) override;
    unsigned LFM_ModifyControl(unsigned id, void *value, int c) override;
    unsigned LFM_SetFont(void *font) override;
    unsigned LFM_StatusBar(int show, LcStatusBar **out) override;
    // A modeless dialog is shown before its widgets are added; the first
    // activation after that gives it the size they ask for, unless its
    // owner sized it since it was shown.
    unsigned LFM_SetActive(int active, int b) override;

protected:
    bool event(QEvent *event) override;
    // A wrapped child window that is destroyed is told to the window.
    void childEvent(QChildEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    struct UserButton
    {
        unsigned flags;
        unsigned (*callback)(void *);
        QPushButton *button;
        unsigned id;
    };

    void MakeStandardButtons();
    // sizeHint's size, invalid when a widget has no hint.
    QSize FittedSize() const;
    unsigned UserButtonControl(const LtUserButtonConf *conf);
    unsigned SpacingControl(const int *array);
    void PlaceButton(QPushButton *button, int x, int width, int y, int height);

    std::vector<int> m_spacing;
    unsigned m_buttonConf = kDefaultButtonConf;
    int m_rowHeight = 0;
    int m_movementDisabled = 0;
    unsigned (*m_modalWidgetFunc)(void *) = nullptr;
    std::vector<UserButton> m_userButtons;
    unsigned m_nextUserButton = kFirstUserButton;
    int m_initialised = 0;
    LcDialogWindow *m_owner;
    QString m_title;
    bool m_withButtons;
    bool m_destroying = false;
    QPushButton *m_standard[4] = {};
    QPointer<LcStatusBar> m_statusBar;
    QRect m_strip;
    // The size at the first showing, and whether the opening size was
    // taken from the widgets.
    QSize m_shownSize;
    bool m_fitted = false;
};
