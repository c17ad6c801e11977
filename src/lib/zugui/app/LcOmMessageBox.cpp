/*
 * Shows message boxes and text prompts on the GUI thread and turns Qt's buttons into LcUError
 * answers. A request passes through OnGuiThread, which picks the thread, to ShowHere or InputHere,
 * which look for a script first and open a real box only when none is set. The scripts are shared
 * between threads, so they are read and replaced under one lock.
 */
#include "app/LcOmMessageBox.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QInputDialog>
#include <QMessageBox>
#include <QThread>
#include <mutex>
#include <vector>

#include "error/LcUError.h"

namespace
{

// Guards both scripts below. It is held only while a script is copied or replaced, not while one
// runs.
std::mutex g_scriptLock;
LcOmMessageBox::Script g_script;
LcOmMessageBox::InputScript g_inputScript;

QMessageBox::StandardButtons ButtonsOf(unsigned style)
{
    switch (style & LcUError::eMB_BUTTONMASK) {
    case LcUError::eMB_OKCANCEL:
        return QMessageBox::Ok | QMessageBox::Cancel;
    case LcUError::eMB_ABORTRETRYIGNORE:
        return QMessageBox::Abort | QMessageBox::Retry | QMessageBox::Ignore;
    case LcUError::eMB_YESNOCANCEL:
        return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    case LcUError::eMB_YESNO:
        return QMessageBox::Yes | QMessageBox::No;
    case LcUError::eMB_RETRYCANCEL:
        return QMessageBox::Retry | QMessageBox::Cancel;
    // A plain OK style and a button value without a case both end here, so the box has at least
    // one button.
    default:
        return QMessageBox::Ok;
    }
}

QMessageBox::Icon IconOf(unsigned style)
{
    switch (style & LcUError::eMB_ICONMASK) {
    case LcUError::eMB_ICONERROR:
        return QMessageBox::Critical;
    case LcUError::eMB_ICONQUESTION:
        return QMessageBox::Question;
    case LcUError::eMB_ICONWARNING:
        return QMessageBox::Warning;
    case LcUError::eMB_ICONINFORMATION:
        return QMessageBox::Information;
    default:
        return QMessageBox::NoIcon;
    }
}

int AnswerOf(int button)
{
    switch (button) {
    case QMessageBox::Ok:
        return LcUError::eID_OK;
    case QMessageBox::Abort:
        return LcUError::eID_ABORT;
    case QMessageBox::Retry:
        return LcUError::eID_RETRY;
    case QMessageBox::Ignore:
        return LcUError::eID_IGNORE;
    case QMessageBox::Yes:
        return LcUError::eID_YES;
    case QMessageBox::No:
        return LcUError::eID_NO;
    // Cancel has no case of its own; it shares this branch with unlisted values, so an unexpected
    // result reads as a refusal and not as consent.
    default:
        return LcUError::eID_CANCEL;
    }
}

// The standard buttons of a style in the order their labels are given.
std::vector<QMessageBox::StandardButton> ButtonOrder(unsigned style)
{
    std::vector<QMessageBox::StandardButton> order;
    const QMessageBox::StandardButtons buttons = ButtonsOf(style);
    // This list fixes the order, whatever order the platform lays the buttons out in:
    // eMB_YESNOCANCEL gives Yes, No, Cancel.
    for (QMessageBox::StandardButton button :
         {QMessageBox::Ok, QMessageBox::Abort, QMessageBox::Retry, QMessageBox::Ignore, QMessageBox::Yes,
          QMessageBox::No, QMessageBox::Cancel})
        if (buttons.testFlag(button))
            order.push_back(button);
    return order;
}

int ShowHere(const QString &text, unsigned style, QWidget *parent, const QStringList &labels)
{
    LcOmMessageBox::Script script;
    {
        // The script is copied under the lock and called after its release. A script that itself
        // calls SetScript would otherwise block on a mutex its own thread holds.
        std::lock_guard<std::mutex> guard(g_scriptLock);
        script = g_script;
    }
    if (script)
        return script(text, style);
    QMessageBox box(IconOf(style), QCoreApplication::applicationName(), text, ButtonsOf(style), parent);
    const std::vector<QMessageBox::StandardButton> order = ButtonOrder(style);
    // Labels pair with buttons by position. With Yes, No, Cancel and two labels, Yes and No get
    // new texts and Cancel keeps the standard one; surplus labels are ignored.
    for (std::size_t i = 0; i < order.size() && i < std::size_t(labels.size()); ++i)
        box.button(order[i])->setText(labels[qsizetype(i)]);
    return AnswerOf(box.exec());
}

int InputHere(const QString &title, const QString &prompt, QString *text, QWidget *parent)
{
    LcOmMessageBox::InputScript script;
    {
        std::lock_guard<std::mutex> guard(g_scriptLock);
        script = g_inputScript;
    }
    if (script)
        return script(prompt, text);
    bool ok = false;
    QString entered = QInputDialog::getText(parent, title, prompt, QLineEdit::Normal, *text, &ok);
    // Cancel leaves the caller's text as it was. OK on an empty field still counts as an answer
    // and stores the empty text.
    if (!ok)
        return 0;
    *text = entered;
    return 1;
}

// Runs work on the GUI thread and gives its answer; from another thread the
// caller waits until the GUI thread has run it. Without an application
// object there is no GUI thread to ask, and the answer is the fallback.
template <typename Work>
int OnGuiThread(Work work, int fallback)
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app)
        return fallback;
    // Work runs directly here, because a blocking queued call to the thread's own event loop would
    // wait for itself forever.
    if (QThread::currentThread() == app->thread())
        return work();
    // The fallback stays as the answer if the call cannot be delivered. A caller must not hold a
    // lock the GUI thread needs, since it is blocked until the work is done.
    int answer = fallback;
    QMetaObject::invokeMethod(app, work, Qt::BlockingQueuedConnection, &answer);
    return answer;
}

} // namespace

int LcOmMessageBox::Show(const QString &text, unsigned style, QWidget *parent, const QStringList &labels)
{
    // Capturing by reference is sound because OnGuiThread returns only after the work has ended.
    // Without an application object even a set script is not asked, and the answer is Cancel.
    return OnGuiThread([&] { return ShowHere(text, style, parent, labels); }, int(LcUError::eID_CANCEL));
}

int LcOmMessageBox::Input(const QString &title, const QString &prompt, QString *text, QWidget *parent)
{
    if (!text)
        return 0;
    return OnGuiThread([&] { return InputHere(title, prompt, text, parent); }, 0);
}

void LcOmMessageBox::SetScript(Script script)
{
    std::lock_guard<std::mutex> guard(g_scriptLock);
    g_script = std::move(script);
}

void LcOmMessageBox::SetInputScript(InputScript script)
{
    std::lock_guard<std::mutex> guard(g_scriptLock);
    g_inputScript = std::move(script);
}
