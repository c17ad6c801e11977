/*
 * Reports the progress of long work as a bar in a window or status bar, as a pop-up with Cancel,
 * or through the application's callback handler. Reports may come from a worker thread: OnGui
 * queues widget work to the GUI thread in order, and the texts are guarded by m_textLock. The
 * pop-up is not built at the start but at the first percent. Cancelling does not stop the work; it
 * sets a flag that SetPercent and SetText return, and runs m_onCancel if set. Release ends the bar
 * and deletes it, waiting for a pop-up that is still there.
 */
#include "Utils/LcProgressBar.h"

#include "Api/LcApplication.h"
#include "Api/LcCallBackHandler.h"
#include "Api/LcRenderInfoHandler.h"
#include "DialogWnd/LcStatusBar.h"
#include "Utils/LfDialogFont.h"
#include "Utils/LfTexts.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QFont>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QMoveEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QThread>

#include <algorithm>

namespace
{
// The process-wide pop-up position; (-2, -2) centres the pop-up.
constexpr int kCentre = -2;
constexpr unsigned kPositionLimit = 2048;
std::atomic<int> g_popupX{kCentre}, g_popupY{kCentre};

// The message numbers of the pop-up's texts.
constexpr int kPopupCaption = 9205, kPopupCancel = 9206;
// The progress controls' ids, kept as object names.
constexpr const char *kWindowControlId = "8888", *kStatusControlId = "17234";
constexpr int kControlHeight = 13;

// Also false when there is no Qt application, so OnGui and Release test for that separately and
// then run their work in place.
bool OnGuiThread()
{
    QCoreApplication *qt = QCoreApplication::instance();
    return qt && QThread::currentThread() == qt->thread();
}

QString Message(int key)
{
    std::string text;
    LfGetNotifyResourceString(key, text);
    return QString::fromStdString(text);
}

// The handler is looked up when a report arrives: the one in force at the
// start may be gone by then.
LcRenderInfoHandler *CurrentInfoHandler()
{
    LcApplication *app = LfApp();
    return app ? app->GetRenderInfoHandler() : nullptr;
}

LcCallBackHandler *Host()
{
    LcApplication *app = LfApp();
    return app ? app->GetCallBackHandler() : nullptr;
}

// The pop-up: Cancel, the title bar's close and Escape all ask to cancel;
// only the bar closes it. Its moves are kept as the process-wide position.
class LcProgressPopup : public QDialog
{
public:
    LcProgressPopup(QWidget *parent, std::function<void()> cancel)
        : QDialog(parent,
                  Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint),
          m_cancel(std::move(cancel))
    {
        setObjectName("LcProgressPopup");
    }
    void reject() override { m_cancel(); }

protected:
    // The base handler is left out on purpose: QDialog's own would call reject() as well, and one
    // click on the close button would ask to cancel twice.
    void closeEvent(QCloseEvent *event) override
    {
        event->ignore();
        m_cancel();
    }
    void moveEvent(QMoveEvent *event) override
    {
        QDialog::moveEvent(event);
        // Only moves made while visible are kept; OpenPopup places the pop-up before showing it,
        // and that must not replace the centre setting.
        if (isVisible()) {
            g_popupX = pos().x();
            g_popupY = pos().y();
        }
    }

private:
    std::function<void()> m_cancel;
};

std::string Cut(const char *text)
{
    // Texts keep at most 512 characters.
    constexpr size_t kTextLimit = 512;
    std::string kept = text ? text : "";
    if (kept.size() > kTextLimit)
        kept.resize(kTextLimit);
    return kept;
}
} // namespace

LcProgressBar::LcProgressBar(int argument, int threaded) : m_argument(argument), m_threaded(threaded)
{
    // The bar may be created on a worker thread. Queued work runs on the thread its context object
    // belongs to, so the object is moved to the GUI thread.
    m_gui = new QObject;
    if (QCoreApplication *qt = QCoreApplication::instance())
        m_gui->moveToThread(qt->thread());
}

LcProgressBar::~LcProgressBar()
{
    // The context goes first: queued reports and the pop-up's signals die
    // with it, then the pop-up itself.
    if (OnGuiThread())
        delete m_gui;
    else
        m_gui->deleteLater();
    m_gui = nullptr;
    if (m_popup && OnGuiThread())
        delete m_popup.data();
    if (m_control && OnGuiThread())
        delete m_control.data();
}

// On the GUI thread the work has run when this returns; from elsewhere it is only queued, in call
// order, so a start comes before its percents. Queued work captures the bar itself, and is dropped
// if m_gui is destroyed first.
void LcProgressBar::OnGui(std::function<void()> work)
{
    if (OnGuiThread() || !QCoreApplication::instance())
        work();
    else
        QMetaObject::invokeMethod(m_gui, std::move(work), Qt::QueuedConnection);
}

// Lets repaints and Cancel clicks through while the long work itself occupies the GUI thread. The
// flag stops recursion: a handler run by processEvents() may report progress and come back here.
void LcProgressBar::PumpOnce()
{
    static bool pumping = false;
    if (pumping || !OnGuiThread())
        return;
    pumping = true;
    QCoreApplication::processEvents();
    pumping = false;
}

unsigned LcProgressBar::Start(QWidget *window, int style)
{
    switch (style) {
    case 0:
        return StartProgress(nullptr, nullptr, nullptr, 0, 0);
    case 1:
        // A window that is not an LcStatusBar becomes null here; the start still answers 0, but
        // StartOnGui then creates no control.
        return StartProgress(nullptr, dynamic_cast<LcStatusBar *>(window), nullptr, 1, 0);
    case 2:
        return StartProgress(window, nullptr, nullptr, 2, 0);
    case 3:
        return StartProgress(nullptr, nullptr, window, 3, 0);
    default:
        return kRefused;
    }
}

unsigned LcProgressBar::StartProgress(QWidget *parent, LcStatusBar *statusBar, QWidget *window, int style,
                                      int host)
{
    // These are set on the calling thread before anything is queued, so a SetPercent right after
    // the start already sees the new style and a cleared cancel flag.
    m_style = style;
    m_active = 1;
    m_cancelAllowed = 1;
    m_lastPercent = 0;
    m_cancelled = 0;
    m_host = host;
    {
        std::lock_guard<std::mutex> lock(m_textLock);
        m_title.clear();
    }
    // From a worker thread the pointers are used only when this runs, so the widgets must live
    // until then.
    OnGui([this, parent, statusBar, window] {
        m_parent = statusBar ? statusBar : parent;
        m_statusBar = statusBar;
        m_window = window;
        StartOnGui();
    });
    return 0;
}

void LcProgressBar::StartOnGui()
{
    // The host's ProgressHandler gets 1 at the start, 2 with each percent and 3 at the end; no
    // control is made for it. Style 2 makes none here either, since SetPercent requests the
    // pop-up.
    if (m_host) {
        if (LcCallBackHandler *host = Host())
            host->ProgressHandler(1, 0);
        return;
    }
    const int style = m_style;
    if (style == 3 && m_window) {
        auto *control = new QProgressBar(m_window);
        control->setObjectName(kWindowControlId);
        control->setRange(0, 100);
        control->setTextVisible(false);
        control->setGeometry(m_window->rect());
        control->show();
        m_control = control;
    } else if (style == 1 && m_statusBar) {
        auto *control = new QProgressBar(m_statusBar);
        control->setObjectName(kStatusControlId);
        control->setRange(0, 100);
        control->setTextVisible(false);
        const int height = QFontMetrics(m_statusBar->font()).height() - 2;
        // The width is one and a half times m_controlWidth less 2, so 100 gives 148. A font height
        // of 14 gives 12, which is raised to the minimum of 13.
        control->setGeometry(2, 2, m_controlWidth * 3 / 2 - 2, std::max(height, kControlHeight));
        control->show();
        m_statusBar->repaint();
        m_control = control;
    }
}

unsigned LcProgressBar::SetPercent(double percent)
{
    m_lastPercent = percent;
    const int style = m_style;
    if (m_host || style == 1 || style == 3) {
        // The fraction is cut off, not rounded: 57.9 is reported as 57.
        const int whole = static_cast<int>(percent);
        OnGui([this, whole] { PercentOnGui(whole); });
    } else if (style == 2) {
        int state = m_popupState;
        // Request the pop-up once; later percents only move its control.
        // A pop-up an earlier progress ended may still wait for its
        // deletion: this progress asks for its own.
        if ((state == kNoPopup || state == kPopupGone || (state == kPopupRequested && m_popupEnded)) &&
            m_popupState.compare_exchange_strong(state, 1))
            OnGui([this] { OpenPopup(); });
        else
            OnGui([this] {
                // The value is read when this runs, so several queued updates all show the latest
                // percent rather than replaying old ones.
                if (m_popupControl)
                    m_popupControl->setValue(static_cast<int>(m_lastPercent.load()));
            });
    }
    // Pumping comes before the flag is read, so a Cancel click waiting in the queue is answered by
    // this very call.
    PumpOnce();
    return m_cancelled ? kCancelled : 0;
}

void LcProgressBar::PercentOnGui(int percent)
{
    if (m_host) {
        // The host cancels by its return value. On the GUI thread the SetPercent under way returns
        // it; a worker learns of it from a later call.
        if (LcCallBackHandler *host = Host(); host && host->ProgressHandler(2, percent) == kCancelled)
            m_cancelled = 1;
        return;
    }
    // The host gets the percent as reported, but the control needs the clamp: QProgressBar ignores
    // values outside its range, so 104 would leave it short of full.
    if (m_control)
        m_control->setValue(std::clamp(percent, 0, 100));
}

unsigned LcProgressBar::SetText(const char *text, int main)
{
    const std::string kept = Cut(text);
    {
        std::lock_guard<std::mutex> lock(m_textLock);
        // A new main text starts a new stage, so the old sub text is dropped with it.
        if (main) {
            m_mainText = kept;
            m_subText.clear();
        } else {
            m_subText = kept;
        }
    }
    const int style = m_style;
    if (m_host || style == 1 || style == 2)
        OnGui([this, kept, main] { TextOnGui(kept, main); });
    PumpOnce();
    return m_cancelled ? kCancelled : 0;
}

std::string LcProgressBar::ComposedText()
{
    std::lock_guard<std::mutex> lock(m_textLock);
    if (m_mainText.empty() && m_subText.empty())
        return {};
    // The separator stays when one part is empty: main text "Load" without a sub text gives "Load:
    // ".
    return m_mainText + ": " + m_subText;
}

void LcProgressBar::TextOnGui(std::string text, int main)
{
    std::string sub, title;
    {
        std::lock_guard<std::mutex> lock(m_textLock);
        // Kept even when no pop-up is open, because OpenPopup takes its title and group text from
        // these copies. A text set after SetTitle therefore replaces that title.
        m_groupText = m_subText;
        m_title = m_mainText;
        sub = m_subText;
        title = m_mainText;
    }
    if (m_host) {
        if (LcCallBackHandler *host = Host(); host && host->ProgressContext(text.c_str(), main) == kCancelled)
            m_cancelled = 1;
        return;
    }
    if (m_style == 2 && m_popup) {
        if (m_popupGroup)
            m_popupGroup->setTitle(QString::fromStdString(sub));
        m_popup->setWindowTitle(QString::fromStdString(title));
    } else if (m_style == 1 && m_control && m_statusBar) {
        if (m_statusBar->GetConfiguration() & 0x8)
            m_statusBar->SetPaneText(m_statusBar->GetPaneIndex(0x8), QString::fromStdString(ComposedText()));
    }
}

unsigned LcProgressBar::SetTitle(const char *text)
{
    const std::string kept = Cut(text);
    {
        std::lock_guard<std::mutex> lock(m_textLock);
        m_title = kept;
    }
    // The title is already stored at this point, so a refused call made before the pop-up opens
    // still takes effect when it does.
    if (!(m_active && m_style == 2 && m_popupOpen))
        return kRefused;
    OnGui([this, kept] {
        if (m_popup)
            m_popup->setWindowTitle(QString::fromStdString(kept));
    });
    return 0;
}

unsigned LcProgressBar::DisableCancel(int disable)
{
    // Stored before the check as well, so that OpenPopup creates the button in the right state.
    m_cancelAllowed = disable == 0;
    if (!(m_active && m_style == 2 && m_popupOpen))
        return kRefused;
    OnGui([this, disable] {
        // Once the user has cancelled, allowing cancel again does not bring the button back.
        if (m_popupCancel)
            m_popupCancel->setEnabled(disable == 0 && !m_cancelled);
    });
    return 0;
}

unsigned LcProgressBar::Centre()
{
    g_popupX = kCentre;
    g_popupY = kCentre;
    return 0;
}

unsigned LcProgressBar::End()
{
    const int style = m_style;
    if (!m_host && style == 2) {
        OnGui([this] {
            if (m_popup) {
                // Hidden at once but deleted later, since End may be called from inside one of the
                // pop-up's own events. m_popupEnded lets a new progress ask for another pop-up
                // before this one is destroyed.
                m_popup->hide();
                m_popup->deleteLater();
                m_popupEnded = 1;
            }
        });
    } else if (m_host || style == 1 || style == 3) {
        OnGui([this] { EndOnGui(); });
    }
    // Cleared on the calling thread without queueing, so an OpenPopup still in the queue finds the
    // bar ended and gives up.
    m_active = 0;
    return 0;
}

void LcProgressBar::EndOnGui()
{
    if (m_host) {
        // The end is reported as 100 whatever percent was reached, also after a cancel.
        if (LcCallBackHandler *host = Host())
            host->ProgressHandler(3, 100.0);
        return;
    }
    if (!m_control)
        return;
    {
        std::lock_guard<std::mutex> lock(m_textLock);
        m_mainText.clear();
        m_subText.clear();
    }
    if (m_style == 1 && m_statusBar && (m_statusBar->GetConfiguration() & 0x8))
        m_statusBar->SetPaneText(m_statusBar->GetPaneIndex(0x8), QString());
    delete m_control.data();
    if (m_style == 3 && m_window)
        m_window->repaint();
}

void LcProgressBar::OpenPopup()
{
    if (m_host || m_statusBar || m_window || m_style != 2 || (m_popup && !m_popupEnded))
        return;
    if (!m_active) {
        // The bar ended before its pop-up could open.
        PopupGone();
        return;
    }
    // An ended pop-up still waiting for its deletion is no longer this
    // bar's: its end reports nothing.
    m_popupEnded = 0;
    // Each pop-up remembers its number. If pop-up 1 is destroyed after pop-up 2 has opened, 1 no
    // longer matches and PopupGone is not run, which would otherwise mark the running progress
    // inactive.
    const int generation = ++m_popupGeneration;
    auto *popup = new LcProgressPopup(m_parent, [this] { UserCancelled(); });
    popup->setAttribute(Qt::WA_DeleteOnClose, false);
    auto *row = new QHBoxLayout(popup);
    auto *group = new QGroupBox(popup);
    group->setObjectName("50011");
    auto *inner = new QHBoxLayout(group);
    auto *control = new QProgressBar(group);
    control->setObjectName("50010");
    control->setRange(0, 100);
    // Percents reported between the request and this moment had no control to move, so it starts
    // from the latest one.
    control->setValue(static_cast<int>(m_lastPercent.load()));
    inner->addWidget(control);
    auto *cancel = new QPushButton(Message(kPopupCancel), popup);
    cancel->setObjectName("2");
    cancel->setDefault(true);
    cancel->setEnabled(m_cancelAllowed != 0);
    QObject::connect(cancel, &QPushButton::clicked, m_gui, [this] { UserCancelled(); });
    row->addWidget(group);
    row->addWidget(cancel);
    std::string title, groupText;
    {
        std::lock_guard<std::mutex> lock(m_textLock);
        title = m_title;
        groupText = m_groupText;
    }
    popup->setWindowTitle(title.empty() ? Message(kPopupCaption) : QString::fromStdString(title));
    group->setTitle(QString::fromStdString(groupText));
    if (LcApplication *app = LfApp(); app && app->GetFont())
        LfSetDialogFont(popup, static_cast<const QFont *>(app->GetFont()), 1);
    QObject::connect(popup, &QObject::destroyed, m_gui, [this, generation] {
        if (generation == m_popupGeneration)
            PopupGone();
    });
    m_popup = popup;
    m_popupControl = control;
    m_popupGroup = group;
    m_popupCancel = cancel;
    m_popupOpen = 1;
    popup->adjustSize();
    const int x = g_popupX, y = g_popupY;
    // Both must be unset to centre. If only x was set, y is still -2 and the pop-up goes to the
    // top edge through the max below.
    if (x == kCentre && y == kCentre) {
        const QRect area = m_parent          ? m_parent->window()->geometry()
                           : popup->screen() ? popup->screen()->availableGeometry()
                                             : QRect(0, 0, 640, 480);
        // This needs the final size, hence adjustSize() before it. A 200 by 100 pop-up in the 640
        // by 480 fallback goes to (319 - 99, 239 - 49), which is (220, 190).
        popup->move(area.center() - popup->rect().center());
    } else {
        popup->move(std::max(x, 0), std::max(y, 0));
    }
    popup->show();
}

void LcProgressBar::UserCancelled()
{
    // The title bar's close and Escape arrive here too, so a disabled button blocks them as well,
    // and m_onCancel is not run again after the first cancel.
    if (m_popupCancel && !m_popupCancel->isEnabled())
        return;
    m_cancelled = 1;
    if (m_popupCancel)
        m_popupCancel->setEnabled(false);
    if (m_onCancel)
        m_onCancel();
}

// Runs when the current pop-up is destroyed, or when the bar ended before one could open. Both
// must come through here, since a bar released meanwhile is deleted only by this exchange.
void LcProgressBar::PopupGone()
{
    m_popupOpen = 0;
    m_active = 0;
    // The deletion waits for the pop-up's destruction to finish.
    if (m_popupState.exchange(kPopupGone) == kDeleteWithPopup)
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [this] { delete this; }, Qt::QueuedConnection);
}

// The handler passed in is not used; the current one is looked up on the GUI thread, and without
// one the report is dropped.
void LcProgressBar::ReportRenderingInfo(LcRenderInfoHandler *, unsigned type, double value)
{
    OnGui([type, value] {
        if (LcRenderInfoHandler *handler = CurrentInfoHandler())
            handler->SetRenderingInfo(type, value);
    });
}

void LcProgressBar::ReportRenderView(LcRenderInfoHandler *, void *value)
{
    // Only the pointer is queued, so from a worker thread the object behind it must outlive the
    // call until the GUI thread has run this. The two list reports below work the same way.
    OnGui([value] {
        if (LcRenderInfoHandler *handler = CurrentInfoHandler())
            handler->OnRenderView(static_cast<_view_config *>(value));
    });
}

void LcProgressBar::ReportPrimitiveList(LcRenderInfoHandler *, void *value)
{
    OnGui([value] {
        if (LcRenderInfoHandler *handler = CurrentInfoHandler())
            handler->OnRenderPrimitiveList(static_cast<_pref *>(value));
    });
}

void LcProgressBar::ReportSelectedPrimitiveList(LcRenderInfoHandler *, void *value)
{
    OnGui([value] {
        if (LcRenderInfoHandler *handler = CurrentInfoHandler())
            handler->OnRenderSelectedPrimitiveList(static_cast<_pref *>(value));
    });
}

// Each coordinate is judged alone: (3000, 100) is refused, yet y becomes 100. Negative numbers
// turn into huge unsigned ones and are refused too.
unsigned LcProgressBar::SetPopupPosition(unsigned x, unsigned y)
{
    unsigned result = 0;
    if (x < kPositionLimit)
        g_popupX = static_cast<int>(x);
    else
        result = kRefused;
    if (y < kPositionLimit)
        g_popupY = static_cast<int>(y);
    else
        result = kRefused;
    return result;
}

// A centred pop-up is reported as 0, 0, because the -2 marker does not fit the unsigned results.
void LcProgressBar::PopupPosition(unsigned *x, unsigned *y)
{
    const int px = g_popupX, py = g_popupY;
    if (x)
        *x = px < 0 ? 0 : static_cast<unsigned>(px);
    if (y)
        *y = py < 0 ? 0 : static_cast<unsigned>(py);
}

// The caller must not use the bar afterwards: it may be deleted before this returns, or later on
// the GUI thread. Null gives 2.
unsigned LcProgressBar::Release(LcProgressBar *bar)
{
    if (!bar)
        return 2;
    bar->End();
    const auto decide = [bar] {
        int state = bar->m_popupState;
        // While the pop-up is open (or about to), its last event deletes
        // the bar.
        if (state == kPopupRequested || state == kDeleteWithPopup) {
            // If the state changed in between, the exchange fails and the bar is deleted directly
            // below, as no later pop-up event would do it.
            if (bar->m_popupState.compare_exchange_strong(state, kDeleteWithPopup))
                return;
        }
        delete bar;
    };
    // Queued behind the work End has just queued to the same thread, so the pop-up is already
    // ended when the decision is made.
    if (OnGuiThread() || !QCoreApplication::instance())
        decide();
    else
        QMetaObject::invokeMethod(QCoreApplication::instance(), decide, Qt::QueuedConnection);
    return 0;
}

LcProgressBar *LfProgressBarCreate(int argument, int threaded)
{
    return new (std::nothrow) LcProgressBar(argument, threaded);
}

unsigned LfProgressBarRelease(LcProgressBar *bar)
{
    return LcProgressBar::Release(bar);
}
