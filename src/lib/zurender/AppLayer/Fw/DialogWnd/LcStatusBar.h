#pragma once
// LcStatusBar: the status bar at the bottom of a framework window, a row
// of fixed-width text panes chosen by the window's status-bar
// configuration: the message pane first, then one pane per configured bit
// (two for 0x8). Bit 0x1 allows a progress bar behind the message pane's
// text. The owning window sizes the panes (LcBaseMgr::StatusBarPanes) and
// asks its handler for their texts.
#include <QWidget>

#include <vector>

class QLabel;
class QProgressBar;

class LcStatusBar : public QWidget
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

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void PlacePanes();
    void PlaceProgress();

    QProgressBar *m_progress = nullptr;
    int m_progressWidth;
    unsigned m_configuration;
    std::vector<unsigned> m_indicators;
    std::vector<QLabel *> m_panes;
    std::vector<int> m_widths;
};
