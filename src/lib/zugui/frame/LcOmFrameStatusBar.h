// LcOmFrameStatusBar: the main frame's status bar. It holds a row of panes,
// each with an indicator id: the message pane first, stretched, then panes
// of fixed width. Panes made owner-drawn are drawn by the bar itself: the
// render progress (pane 1) and the two download channels (panes 2 and 3),
// each a state (0 idle, 1 running, 2 clipped or remote) and a fill level of
// 0 to kLevels. A pane is drawn as its state's icon from bitmap 103 of the
// host's resource module (20 by 10 pixel images) above a 4-pixel outline
// along the bottom of the pane, filled blue to its level's share of the
// pane's width.
//
// Progress changes that leave the state and level as they were invalidate
// nothing, so a viewer that reports its progress many times a frame costs
// one repaint per visible change. GetInvalidations counts the repaints asked
// for per pane.
#pragma once

#include <QImage>
#include <QStatusBar>
#include <QString>
#include <functional>
#include <vector>

class LcOmDesktopResourceModule;
struct LcUFileURLStatusData;

class LcOmFrameStatusBar : public QStatusBar
{
public:
    // Fill levels of a progress pane: the fraction done times this.
    static constexpr int kLevels = 30;
    // Width of the owner-drawn panes, in pixels.
    static constexpr int kOwnerDrawnWidth = 32;
    // Size of the state icons of bitmap kIconBitmap.
    static constexpr int kIconWidth = 20;
    static constexpr int kIconHeight = 10;
    static constexpr unsigned kIconBitmap = 103;
    // Height of the progress outline along a pane's bottom.
    static constexpr int kBarHeight = 4;
    // Panes whose progress the bar keeps.
    static constexpr int kRenderPane = 1;
    static constexpr int kFirstDownloadPane = 2;
    static constexpr int kSecondDownloadPane = 3;

    struct Progress
    {
        int state = 0;
        int level = 0;
    };

    // The icons come from module (none without one).
    explicit LcOmFrameStatusBar(const LcOmDesktopResourceModule *module, QWidget *parent = nullptr);
    ~LcOmFrameStatusBar() override;

    // Makes one pane per id, in order; 0 for an empty list.
    int SetIndicators(const std::vector<unsigned> &ids);
    int GetCount() const { return int(m_panes.size()); }
    unsigned GetItemID(int index) const;
    // The index of the pane with that id, -1 when none.
    int CommandToIndex(unsigned id) const;
    // Makes the pane owner-drawn, without borders, width pixels wide.
    void SetOwnerDrawn(int index, int width);
    bool IsOwnerDrawn(int index) const;
    void SetPaneText(int index, const QString &text);
    QString GetPaneText(int index) const;
    // The pane's rectangle in the bar.
    QRect GetItemRect(int index) const;

    // Pane 1: level = fraction × kLevels, truncated. Nothing when state and
    // level are unchanged; otherwise the pane is invalidated and, with
    // immediate, repainted at once.
    void SetRenderProgress(int state, double fraction, int immediate);
    // Panes 2 and 3 from the file URL layer's two channels: their raw states
    // 2 and 3 become 1 and 2, any other 0.
    void SetDownloadProgress(const LcUFileURLStatusData &status, int immediate);
    const Progress &GetProgress(int pane) const;
    // Repaints asked for the pane so far.
    int GetInvalidations(int index) const;

    // Whether a model is loaded: pane 2 then shows a level of 0 full. The
    // frame sets it.
    void SetModelLoadedQuery(std::function<bool()> query) { m_model_loaded = std::move(query); }

    // Draws owner-drawn pane index into rect.
    void DrawItem(QPainter &painter, int index, const QRect &rect);
    // The fill length of a level in a pane that wide.
    static int FillLength(int level, int paneWidth);

private:
    class Pane;
    void Invalidate(int index, int immediate);
    void LoadIcons();

    const LcOmDesktopResourceModule *m_module;
    std::vector<Pane *> m_panes;
    Progress m_progress[3];
    std::vector<QImage> m_icons;
    bool m_icons_loaded = false;
    std::function<bool()> m_model_loaded;
};
