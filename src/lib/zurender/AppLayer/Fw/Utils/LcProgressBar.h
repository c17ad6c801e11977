#pragma once
// LcProgressBar: the progress display of renders and other long kit work.
// It draws into a status bar (style 1), a small pop-up with a Cancel
// button (style 2) or a given window (style 3), or hands every report to
// the host's callback handler. Any thread may report; the display itself
// lives on the GUI thread, so reports from another thread are queued
// there, and the answers (64 once the user cancelled) come from state the
// reporting thread reads without waiting. On the GUI thread a report
// pumps the event queue once (never re-entered), so the pop-up's Cancel
// works while the GUI thread renders.
#include "Utils/LcProgressInterface.h"

#include "DialogWnd/LcStatusBar.h"

#include <QDialog>
#include <QGroupBox>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>

#include <atomic>
#include <functional>
#include <mutex>
#include <string>

class LcRenderInfoHandler;

class LcProgressBar : public LcProgressInterface
{
public:
    static constexpr unsigned kCancelled = 64;
    static constexpr unsigned kRefused = 0x20000012;
    // What the pop-up's state word holds.
    enum PopupState
    {
        kNoPopup = 0,
        kPopupRequested = 1,
        kPopupGone = 2,
        kDeleteWithPopup = 3
    };

    LcProgressBar(int argument, int threaded);
    ~LcProgressBar() override;
    LcProgressBar(const LcProgressBar &) = delete;
    LcProgressBar &operator=(const LcProgressBar &) = delete;

    int GetKind() override { return 1; }
    // window: the status bar (style 1), the pop-up's parent (2) or the
    // window to draw in (3).
    unsigned Start(QWidget *window, int style) override;
    unsigned End() override;
    unsigned SetTitle(const char *text) override;
    unsigned SetSubText(const char *text) override { return SetText(text, 0); }
    unsigned SetPercent(double percent) override;
    unsigned DisableCancel(int disable) override;
    // Resets the process-wide pop-up position to "centre"; 0.
    unsigned Centre() override;

    unsigned StartProgress(QWidget *parent, LcStatusBar *statusBar, QWidget *window, int style, int host);
    // main: the text becomes the main text (and the sub-text is cleared);
    // else the sub-text. 64 once cancelled.
    unsigned SetText(const char *text, int main);
    // The renderer's reports, passed on the GUI thread to the application's
    // rendering-information handler in force when they arrive (the first
    // argument names the one in force at the start; it may be gone then).
    void ReportRenderingInfo(LcRenderInfoHandler *handler, unsigned type, double value);
    void ReportRenderView(LcRenderInfoHandler *handler, void *value);
    void ReportPrimitiveList(LcRenderInfoHandler *handler, void *value);
    void ReportSelectedPrimitiveList(LcRenderInfoHandler *handler, void *value);

    // Called on the GUI thread when the user presses Cancel.
    void SetCancelHandler(std::function<void()> handler) { m_onCancel = std::move(handler); }

    int IsActive() const { return m_active.load(); }
    int IsCancelled() const { return m_cancelled.load(); }
    int GetStyle() const { return m_style.load(); }
    int GetPopupState() const { return m_popupState.load(); }
    // The pop-up while it is open (GUI thread only).
    QDialog *Popup() const { return m_popup; }
    QProgressBar *Control() const { return m_control; }
    // Lives as long as the bar: a QPointer on it tells when the bar is gone.
    QObject *Context() const { return m_gui; }

    // The process-wide pop-up position. Each value is taken only below
    // 2048; 0x20000012 when either is refused (the other is still set).
    static unsigned SetPopupPosition(unsigned x, unsigned y);
    // Negative values (the centre mark among them) answer 0.
    static void PopupPosition(unsigned *x, unsigned *y);

    // Ends the bar and deletes it, at once or, while its pop-up is open,
    // when the pop-up is gone. 2 for none.
    static unsigned Release(LcProgressBar *bar);

private:
    void OnGui(std::function<void()> work);
    void PumpOnce();
    void StartOnGui();
    void EndOnGui();
    void PercentOnGui(int percent);
    void TextOnGui(std::string text, int main);
    void OpenPopup();
    void PopupGone();
    void UserCancelled();
    std::string ComposedText();

    int m_argument;
    std::atomic<int> m_style{0};
    int m_threaded;
    std::atomic<int> m_host{0};
    std::atomic<int> m_active{0};
    std::atomic<int> m_cancelled{0};
    std::atomic<int> m_popupState{kNoPopup};
    std::atomic<int> m_cancelAllowed{1};
    std::atomic<int> m_popupOpen{0};
    // The pop-up was ended and waits for its deletion; the pop-up opened
    // last (GUI thread).
    std::atomic<int> m_popupEnded{0};
    int m_popupGeneration = 0;
    std::atomic<double> m_lastPercent{0};
    // The texts; written by the reporting thread, read on the GUI thread.
    std::mutex m_textLock;
    std::string m_mainText, m_subText, m_groupText, m_title;
    // GUI-thread state.
    QObject *m_gui = nullptr;
    QPointer<QWidget> m_parent;
    QPointer<LcStatusBar> m_statusBar;
    QPointer<QWidget> m_window;
    QPointer<QProgressBar> m_control;
    QPointer<QDialog> m_popup;
    QPointer<QProgressBar> m_popupControl;
    QPointer<QGroupBox> m_popupGroup;
    QPointer<QPushButton> m_popupCancel;
    int m_controlWidth = 120;
    std::function<void()> m_onCancel;
};

LcProgressBar *LfProgressBarCreate(int argument, int threaded);
unsigned LfProgressBarRelease(LcProgressBar *bar);
