#pragma once
// LcBar: the framework's tool bar, a QToolBar of actions that carry the
// command ids of their buttons. It knows the framework window it serves
// (its handled window) and the kind of manager that made it, and hands a
// released button to the press callback when one is set, else to the
// handler of the handled window's base window. A bar that is not dynamic
// cannot be dragged. A floating bar never shows a close box.
//
// Its colours follow the palette: face, highlight, shadow and light; a
// light colour equal to the face colour is taken as the highlight colour,
// so checked buttons still stand out. In the flat look (the default) its
// buttons paint as the plain tool bar's while up and not hot; the hot
// button is raised, a checked or pressed one sunken and, unless hot,
// filled with the light colour inside a face-coloured frame; disabled
// pictures are embossed (highlight one pixel down and right under the
// shadow).
#include <QColor>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QToolBar>

class QStyle;
#include <unordered_map>

class LcToolBar;
class LcToolBarMgr;

class LcBar : public QToolBar
{
public:
    using PressFunc = void (*)(void *handled, void *bar, unsigned id);
    // Kinds of the manager that made the bar.
    static constexpr unsigned kApplication = 0, kFrame = 1, kWidget = 2, kDialog = 4;
    // The styles of a button.
    static constexpr unsigned kButton = 0, kSeparator = 1, kCheck = 2, kDropDown = 8;

    LcBar(QWidget *handled, unsigned kind, const QString *name, LcToolBarMgr *manager,
          QWidget *parent = nullptr);
    ~LcBar() override;

    // Adds the buttons of tool-bar resource id: 0, or 0x40000002 when
    // there is no such resource.
    unsigned LoadToolBar(unsigned id);
    QAction *AddButton(unsigned command, const QIcon &icon);
    QAction *AddBarSeparator();
    // Buttons count separators, as in the resource.
    int ButtonCount() const { return static_cast<int>(actions().size()); }
    QAction *Button(int index) const;
    QAction *CommandButton(unsigned command) const;
    // The state of the button of command (none: nothing happens); what a
    // handler's refresh of the bar calls for each button.
    void EnableButton(unsigned command, int enable);
    void CheckButton(unsigned command, int check);
    unsigned ButtonStyle(int index) const;
    void SetButtonStyle(int index, unsigned style);

    void SetButtonPressFunc(PressFunc function) { m_press = function; }
    // The application handle the bar was made for; the bar then takes part
    // in the idle refresh of application bars, and tells the handle when
    // its window goes (the handle tells the bar when it goes first).
    void SetLcToolBar(LcToolBar *bar);
    LcToolBar *GetLcToolBar() const { return m_toolBar; }
    const QString &Name() const { return m_name; }
    void SetName(const QString &name);
    void SetType(unsigned kind) { m_kind = kind; }
    unsigned GetType() const { return m_kind; }
    void SetWnd(QWidget *handled) { m_handled = handled; }
    void SetDynamic(int dynamic);
    int IsDynamic() const { return m_dynamic; }
    LcToolBarMgr *Manager() const { return m_manager; }
    QWidget *GetHandledWindow() const;
    void SetFlatLook(int flat);
    int IsFlatLook() const { return m_flat; }
    // The size of a button and of its picture.
    void GetSizes(QSize *button, QSize *image) const;
    // The window the bar was made in while it still stands, else null.
    QWidget *GetParentFrame() const { return m_parentFrame.data(); }
    // Whether any button shows a text beside or under its picture.
    bool HasButtonText() const;

    QColor FaceColour() const { return m_face; }
    QColor HighlightColour() const { return m_highlight; }
    QColor ShadowColour() const { return m_shadow; }
    QColor LightColour() const { return m_light; }
    // The style that paints the buttons in the flat look.
    QStyle *ButtonStyle() const;

    // A released button: the press callback, else the handled window's
    // handler. Presses that reach nobody are dropped.
    void Dispatch(unsigned command);
    // The drop-down arrow of command's button: the handler of the frame,
    // dialog or container the bar serves hears of it as a press of command,
    // with the bar wrapped in a temporary handle; a plain window does not.
    void DropDown(unsigned command);

    // The command-state refresh of an application bar (kind 0, no handled
    // window of its own, a handle): when the handle names a handled window,
    // every button is enabled and that window's base window sets the
    // states; when it names none, every button is disabled. Other bars are
    // refreshed by their windows.
    void UpdateApplicationBar();
    // The refresh of every application bar that still has its window; the
    // framework's idle processing runs it.
    static void UpdateApplicationBars();

protected:
    void changeEvent(QEvent *event) override;
    bool event(QEvent *event) override;

private:
    void ReadColours();
    void KeepNoCloseBox();
    class FlatStyle;

    QWidget *m_handled;
    QPointer<QWidget> m_parentFrame;
    unsigned m_kind;
    QString m_name;
    LcToolBarMgr *m_manager;
    LcToolBar *m_toolBar = nullptr;
    int m_dynamic = 1;
    int m_flat = 1;
    PressFunc m_press = nullptr;
    QColor m_face, m_highlight, m_shadow, m_light;
    // The button of each command, so a refresh of every button stays
    // linear in the number of buttons.
    std::unordered_map<unsigned, QAction *> m_commands;
    // Outlives the buttons: they drop it in the bar's destructor.
    FlatStyle *m_style = nullptr;
};
