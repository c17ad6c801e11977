#pragma once
// LcStatusBar: the status bar at the bottom of a framework window, a row
// of fixed-width text panes chosen by the window's status-bar
// configuration: the message pane first, then one pane per configured bit
// (two for 0x8). Bit 0x1 allows a progress bar behind the message pane's
// text. The owning window sizes the panes (LcBaseMgr::StatusBarPanes) and
// asks its handler for their texts. It is a QStatusBar so that a frame (a
// QMainWindow) can hold it: the frame's messages, menu prompts among them,
// show in the message pane.
#include <QStatusBar>

#include <functional>
#include <vector>

class QLabel;
class QProgressBar;

class LcHandler;

class LcStatusBar : public QStatusBar
{
public:
    static constexpr unsigned kProgressAllowed = 0x1;
    static constexpr int kProgressGap = 10;

    LcStatusBar(int progressWidth, unsigned configuration, QWidget *parent = nullptr);

    unsigned GetConfiguration() const { return m_configuration; }
    // The pane of a configuration bit: its index, or 0 (the message pane)
    // when no configured bit is in bit.
    int GetPaneIndex(unsigned bit) const;
    int PaneCount() const { return static_cast<int>(m_panes.size()); }
    unsigned PaneIndicator(int index) const;
    // Sets the width of each pane, in pane order; missing widths are 0.
    void SetPaneWidths(const std::vector<int> &widths);
    QRect PaneRect(int index) const;
    void SetPaneText(int index, const QString &text);
    QString PaneText(int index) const;
    // Shows (nonzero) or removes the progress bar in the message pane, when
    // the configuration allows one; 0.
    unsigned ShowProgress(int show);
    QProgressBar *Progress() const { return m_progress; }
    // Gives the pane widths for a width of the bar, asked at every resize
    // (a frame lays its status bar out itself).
    void SetPaneWidthsFor(std::function<std::vector<int>(int)> widths);
    // Puts the handler's text of each configured pane into its pane.
    void ShowHandlerTexts(LcHandler *handler);

protected:
    void resizeEvent(QResizeEvent *event) override;
    // The panes draw the bar; the message goes into the message pane.
    void paintEvent(QPaintEvent *event) override;

private:
    void PlacePanes();
    void PlaceProgress();

    QProgressBar *m_progress = nullptr;
    int m_progressWidth;
    unsigned m_configuration;
    std::vector<unsigned> m_indicators;
    std::vector<QLabel *> m_panes;
    std::vector<int> m_widths;
    std::function<std::vector<int>(int)> m_widthsFor;
};
