/*
 * Holds the desktop layer's process-wide state in static members and the services built on it:
 * start-up and shut-down, dialog font and metrics, window enabling, event pumping, automation
 * status and the error handler. Initialise must run first, since it sets up error posting and
 * reads the metrics that the dialog height methods use. PumpMessages works with a file-local event
 * filter and a shared list of held closes, so a long operation can process events without its
 * windows being closed under it. The state has no locking.
 */
#include "app/LcOmApp.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QFont>
#include <QFontMetrics>
#include <QMainWindow>
#include <QMenuBar>
#include <QPointer>
#include <QWidget>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <unistd.h>
#include <vector>

#include "app/LcOmMessageBox.h"
#include "app/LcOmMessageFilter.h"
#include "base/LcAuTypes.h"
#include "error/LcUError.h"
#include "errorinfo/LcAuComError.h"
#include "partition/LcOaPartition.h"
#include "registry/LcUSysRegistry.h"
#include "string/LcUStringBuffer.h"
#include "string/LcUWideString.h"
#include "string/LcUWideStringBuffer.h"
#include "text/LcOmWin32BasicString.h"
#include "viewer/LcOaViewer.h"

// The metrics stay 0 and the font null until ReadDialogMetrics finds their strings. An auto error
// code of -1 goes with "no error", the state ClearAutoError restores.
QMainWindow *LcOmApp::m_main_wnd = nullptr;
QFont *LcOmApp::m_dialog_font = nullptr;
int LcOmApp::m_edit_height = 0;
int LcOmApp::m_toggle_height = 0;
int LcOmApp::m_vertical_spacing = 0;
int LcOmApp::m_edit_border = 0;
bool LcOmApp::m_b_automated = false;
bool LcOmApp::m_b_auto_action = false;
bool LcOmApp::m_b_auto_error = false;
QString LcOmApp::m_s_auto_error;
int LcOmApp::m_i_auto_error = -1;
QString LcOmApp::m_auto_file_save_name;
bool LcOmApp::m_b_auto_close = true;
int LcOmApp::m_in_pump_messages = 0;
LcOmMessageFilter *LcOmApp::m_mf = nullptr;

namespace
{

// The numbered string of the host's resource module as UTF-8; 0 when absent.
int LoadString(unsigned id, LcUStringBuffer *out)
{
    LcUWideStringBuffer text;
    if (!LcOmWin32BasicString::LoadResString(id, &text))
        return 0;
    LcUWideString::ExtractMultiString(text.GetString(), out);
    return 1;
}

// The numbered string read as exactly one integer (blanks around it allowed).
int LoadInt(unsigned id, int *value)
{
    // The number must fill the whole text between the blanks: " 90 " gives 90, while "90px", an
    // empty text or a value too large for int gives 0. On failure *value is left as it was, which
    // lets ReadDialogMetrics pass its members directly.
    LcUStringBuffer text;
    if (!LoadString(id, &text))
        return 0;
    const char *begin = text.GetString();
    const char *end = begin + text.GetLength();
    while (begin < end && (*begin == ' ' || *begin == '\t'))
        ++begin;
    while (end > begin && (end[-1] == ' ' || end[-1] == '\t'))
        --end;
    int number = 0;
    auto [stop, error] = std::from_chars(begin, end, number);
    if (error != std::errc() || stop != end || begin == end)
        return 0;
    *value = number;
    return 1;
}

const char *SeverityName(int severity)
{
    switch (severity) {
    case LcUError::eERROR:
        return "eERROR";
    case LcUError::eWARNING:
        return "eWARNING";
    case LcUError::ePRECONDITION:
        return "ePRECONDITION";
    case LcUError::eASSERT:
        return "eASSERT";
    case LcUError::eDEBUG:
        return "eDEBUG";
    default:
        return "UKNOWN";
    }
}

// The closes and quits that arrived while PumpMessages ran. They are not
// carried out inside the pump: the outermost pump puts them back into the
// queue when it returns, so every later pump sees them waiting (and answers
// 0) and the host's own event loop carries them out once the long operation
// has given control back.
struct HeldCloses
{
    // QPointer turns null when its window is destroyed, so a window that dies between hold and
    // requeue leaves no dangling pointer. Its entry still counts in Any until the list is reset.
    std::vector<QPointer<QWidget>> windows;
    bool quit = false;

    bool Any() const { return quit || !windows.empty(); }
    void Hold(QWidget *window)
    {
        // Each window is held once, however often its close arrives during a pump, so it is
        // requeued once.
        for (const QPointer<QWidget> &held : windows)
            if (held == window)
                return;
        windows.emplace_back(window);
    }
};

// One instance serves all pump depths, so a nested pump also reports a close that the outer one
// has already taken.
HeldCloses &Held()
{
    static HeldCloses held;
    return held;
}

// Installed on the application object, this filter sees events before their receivers do. It takes
// quits sent to the application and closes of top-level windows; the close of an embedded widget
// passes through as usual.
class CloseHold : public QObject
{
protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Quit && watched == QCoreApplication::instance()) {
            Held().quit = true;
        } else if (event->type() == QEvent::Close && watched->isWidgetType() &&
                   static_cast<QWidget *>(watched)->isWindow()) {
            Held().Hold(static_cast<QWidget *>(watched));
        } else {
            return false;
        }
        // Ignoring the event tells QWidget::close that the close was refused, so the window stays
        // open; returning true keeps the event from its receiver.
        event->ignore();
        return true;
    }
};

// Queues again what the pumps held, in the order a user asked for it:
// windows first, then the quit that follows them.
void RequeueHeldCloses()
{
    // Must run after the filter is removed and at depth 0. The calls are queued, not direct, so
    // nothing closes while the long operation is still on the stack. If another pump runs first,
    // it delivers these calls under its own filter, holds the closes again and requeues them.
    HeldCloses &held = Held();
    for (const QPointer<QWidget> &window : held.windows)
        if (window)
            QMetaObject::invokeMethod(window.data(), "close", Qt::QueuedConnection);
    if (held.quit)
        QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit,
                                  Qt::QueuedConnection);
    held = HeldCloses();
}

// Handles direct children only; Qt passes a disabled state on to their descendants. With
// windowsOnly, embedded controls are skipped and only child windows change.
void SetEnabledChildren(QWidget *parent, QWidget *except, int enable, bool windowsOnly)
{
    for (QObject *child : parent->children()) {
        if (!child->isWidgetType() || child == except)
            continue;
        QWidget *widget = static_cast<QWidget *>(child);
        if (windowsOnly && !widget->isWindow())
            continue;
        widget->setEnabled(enable != 0);
    }
}

} // namespace

void LcOmApp::Initialise()
{
    // Error posting and its handler come first so that they are in place while the partitions and
    // viewers start. Terminate accordingly shuts LcUError down last.
    LcUError::Initialise();
    LcUError::SetHandler(&LcOmApp::ErrorHandler, -1, nullptr, -1);
    LcOaPartition::Initialise();
    LcOaViewer::Initialise();
    ReadDialogMetrics();
}

void LcOmApp::Terminate()
{
    LcOaPartition::Terminate();
    LcOaViewer::Terminate();
    LcUError::Terminate();
}

// Reads the strings in a fixed order and stops at the first that is missing or malformed, keeping
// what was set so far. The border is assigned last, so it stays 0 until one run has read all five.
void LcOmApp::ReadDialogMetrics()
{
    int size = 0;
    if (!LoadInt(kFontSizeString, &size))
        return;
    LcUStringBuffer face;
    if (!LoadString(kFontFaceString, &face))
        return;
    delete m_dialog_font;
    m_dialog_font = new QFont(QString::fromUtf8(face.GetString()));
    // The string holds tenths of a point: 85 gives 8.5 points. A size of 0 or less keeps QFont's
    // default size.
    if (size > 0)
        m_dialog_font->setPointSizeF(size / 10.0);
    if (!LoadInt(kEditHeightString, &m_edit_height))
        return;
    if (!LoadInt(kToggleHeightString, &m_toggle_height))
        return;
    if (!LoadInt(kVerticalSpacingString, &m_vertical_spacing))
        return;
    m_edit_border = kEditBorder;
}

void LcOmApp::SetDialogFont(QWidget *window, QWidget *model)
{
    if (!window)
        return;
    if (model)
        window->setFont(model->font());
    else if (m_dialog_font)
        window->setFont(*m_dialog_font);
    window->update();
}

int LcOmApp::GetDialogTextHeight(const QDialog *dialog)
{
    // Eight vertical dialog units are the height of the dialog's font.
    int height = dialog ? QFontMetrics(dialog->font()).height() : 0;
    // With an edit height of 24 and a border of 6 this gives 24 - 12 = 12.
    if (height == 0)
        return m_edit_height - 2 * m_edit_border;
    return height;
}

int LcOmApp::GetDialogEditHeight(const QDialog *dialog)
{
    if (!dialog)
        return m_edit_height;
    // This is the reverse of the text height sum: a font 16 pixels high with a border of 6 gives
    // 16 + 12 = 28.
    return QFontMetrics(dialog->font()).height() + 2 * m_edit_border;
}

void LcOmApp::EnableAllBut(QWidget *window, int enable)
{
    bool frameSeen = false;
    QWidget *from = nullptr;
    // Climbs from window to its topmost ancestor and at each level switches the siblings of the
    // widget it came from. The ancestors themselves are never switched, because disabling one
    // would disable window along with it.
    for (QWidget *current = window; current; current = current->parentWidget()) {
        if (QWidget *parent = current->parentWidget())
            SetEnabledChildren(parent, current, enable, false);
        else if (frameSeen)
            SetEnabledChildren(current, from, enable, false);
        else
            SetEnabledChildren(current, from, enable, true);
        // A main window that itself has a parent counts as a frame inside a host. Above it, the
        // topmost level switches embedded children as well as windows. A window with no parent
        // gets only its child windows switched, so its own controls remain usable.
        if (qobject_cast<QMainWindow *>(current) && current->parentWidget())
            frameSeen = true;
        from = current;
    }
    // menuWidget is asked because QMainWindow::menuBar would create an empty bar where none
    // exists. This part runs even when window is null.
    if (m_main_wnd && m_main_wnd->menuWidget()) {
        if (QMenuBar *bar = qobject_cast<QMenuBar *>(m_main_wnd->menuWidget())) {
            for (QAction *item : bar->actions())
                item->setEnabled(enable != 0);
            bar->update();
        }
    }
}

int LcOmApp::PumpMessages()
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app)
        return 1;
    // A count, not a flag: an event run by the pump may pump again, and the
    // outer pump still runs once the inner one returns. The outermost pump
    // alone holds closes, so an inner one cannot requeue a close that the
    // outer one's event processing would take again at once.
    static CloseHold hold;
    // Only the step from depth 0 to 1 installs the filter, and only the step back to 0 removes it.
    if (m_in_pump_messages++ == 0)
        app->installEventFilter(&hold);
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    // The answer has to be taken before RequeueHeldCloses, which empties the list.
    const int closeWaiting = Held().Any() ? 1 : 0;
    if (--m_in_pump_messages == 0) {
        app->removeEventFilter(&hold);
        RequeueHeldCloses();
    }
    return closeWaiting ? 0 : 1;
}

void LcOmApp::RegisterCustomMessageFilter()
{
    // The filter is created once; registering again only refreshes its two switches from the
    // registry.
    if (!m_mf)
        m_mf = new LcOmMessageFilter;
    const LcUSysRegistry::Mode mode =
        LcUSysRegistry::eUser | LcUSysRegistry::eInherit | LcUSysRegistry::eWriteDefault;
    m_mf->EnableBusyDialog(LcUSysRegistry::GetBoolean("CustomMessageFilter", "EnableBusyDialog", 1, mode));
    m_mf->EnableNotRespondingDialog(
        LcUSysRegistry::GetBoolean("CustomMessageFilter", "EnableNotRespondingDialog", 1, mode));
}

void LcOmApp::RevokeCustomMessageFilter()
{
    // The filter object is kept: the process may register it again.
}

void LcOmApp::SetAutomated(bool automated)
{
    // Changing either automation status drops the recorded error, so an error from an earlier
    // action cannot be read as belonging to the next.
    ClearAutoError();
    m_b_automated = automated;
}

void LcOmApp::SetAutomatedAction(bool action)
{
    ClearAutoError();
    m_b_auto_action = action;
}

void LcOmApp::ClearAutoError()
{
    m_b_auto_error = false;
    m_s_auto_error.clear();
    m_i_auto_error = -1;
}

void LcOmApp::SetAutoError(const QString &text, int code)
{
    m_b_auto_error = true;
    m_s_auto_error = text;
    m_i_auto_error = code;
}

bool LcOmApp::IsAutoError(QString &text, int &code)
{
    // Both outputs are written even when the result is false; after a clear they are an empty text
    // and -1.
    text = m_s_auto_error;
    code = m_i_auto_error;
    return m_b_auto_error;
}

void LcOmApp::ThrowAutoError(const QString &text, int code)
{
    SetAutomatedAction(false);
    ClearAutoError();
    LcAuErrorInfo info;
    info.description = LcAuWiden(text.toUtf8().constData());
    // Only the low 16 bits of code survive: 0x12345 becomes 0x2345 and -1 becomes 0xFFFF. The
    // exception itself carries DISP_E_EXCEPTION, and this number travels in its error info.
    info.hr = HRESULT(code & 0xFFFF);
    throw LcAuComError(DISP_E_EXCEPTION, info);
}

// For an eERROR post from "Abc" with id 5, null data and text "x" the result is: eERROR: Abc
// id(5), data(0), "x". The text is appended outside the fixed buffer, so its length is not limited
// by it, whereas a very long component name is cut by snprintf.
QString LcOmApp::FormatError(int severity, const char *componentName, int id, const void *data,
                             const char *text)
{
    char head[256];
    std::snprintf(head, sizeof head, "%s: %s id(%d), data(%x), \"", SeverityName(severity),
                  componentName ? componentName : "", id, unsigned(uintptr_t(data)));
    return QString::fromUtf8(head) + QString::fromUtf8(text ? text : "") + QStringLiteral("\"");
}

int LcOmApp::ErrorHandler(int severity, const LcUComponent *component, int id, const void *data,
                          const char *text)
{
    // Warnings and debug notes return before any box is opened, so they never interrupt the user.
    if (severity == LcUError::eWARNING || severity == LcUError::eDEBUG)
        return 1;
    QString message = FormatError(severity, component ? component->GetName() : nullptr, id, data, text);
    int answer =
        LcOmMessageBox::Show(message, LcUError::eMB_ABORTRETRYIGNORE | LcUError::eMB_ICONERROR, m_main_wnd);
    // _exit ends the process at once, without running atexit handlers or static destructors. Any
    // other answer, Retry and Ignore alike, returns 1 to the poster.
    if (answer == LcUError::eID_ABORT)
        _exit(1);
    return 1;
}
