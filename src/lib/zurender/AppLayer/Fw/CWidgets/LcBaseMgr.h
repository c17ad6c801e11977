#pragma once
// LcBaseMgr: the part of a widget-holding window that owns its managers
// and keeps its framework style, its kind and the configuration of its
// status bar. The status bar's panes follow the configuration bits; their
// widths come either from the window's pane weights or from a fixed split
// in sixteenths of the width: the message pane 7/16, pane 1004 5/16, and
// what is left shared evenly by the other optional panes.
#include <QWidget>

#include <cstddef>
#include <memory>
#include <vector>

class LcBar;
class LcToolBar;
class LcMenuMgr;
class LcToolBarMgr;

class LcBaseMgr
{
public:
    static void *operator new(std::size_t size);
    static void operator delete(void *block);
    static void *operator new[](std::size_t size);
    static void operator delete[](void *block);

    // Style bits the manager acts on.
    static constexpr unsigned long long kStatusBarShown = 0x80000, kNoParentNotify = 0x1000000,
                                        kToolBars = 0x40000;
    // Control ids.
    static constexpr unsigned kSplitterWidthControl = 0x20000, kStatusConfigControl = 0x20001,
                              kPaneWeightsControl = 0x20002;
    // Configuration of a new window: the message pane, 1004 and 1005.
    static constexpr unsigned kDefaultStatusConfig = 7;

    struct Pane
    {
        unsigned indicator;
        int width;
    };

    LcBaseMgr(unsigned long long style, unsigned kind);
    virtual ~LcBaseMgr();
    LcBaseMgr(const LcBaseMgr &) = delete;
    LcBaseMgr &operator=(const LcBaseMgr &) = delete;

    // Lets the window's handler set the states of the buttons of bar, or
    // of every standard bar when bar is null (LcBaseWnd); 0.
    virtual unsigned UpdateToolBars(LcToolBar *bar);
    virtual QWidget *Window() = 0;
    virtual void ReDraw(int erase) = 0;
    virtual unsigned LFM_ModifyStyle(unsigned long long mask, unsigned long long value);
    virtual unsigned LFM_ModifyControl(unsigned id, void *value, int c);

    unsigned long long Style() const { return m_style; }
    void SetStyle(unsigned long long style) { m_style = style; }
    unsigned GetType() const { return m_kind; }
    unsigned GetStatusBarConfig() const { return m_statusConfig; }
    int GetParentNotify() const { return m_parentNotify; }
    // The pane weights: element 0 counts the elements, itself included.
    const int *GetPaneWeights() const { return m_paneWeights; }
    int GetSplitterGap() const { return m_splitterGap; }

    // The indicator ids of the configuration's panes, in pane order; the
    // message pane (0) comes first.
    static std::vector<unsigned> PaneIndicators(unsigned config);
    // The panes and their widths in a status bar of the given width.
    std::vector<Pane> StatusBarPanes(int width) const;

    // Makes the tool-bar manager of the window's kind (frame, widget or
    // dialog) when style bit 0x40000 asks for one: 0, or 2 for another
    // kind.
    unsigned InitToolBarMgr();
    LcToolBarMgr *GetToolBarMgr() const { return m_toolBarMgr.get(); }
    void DropToolBarMgr();
    LcMenuMgr *GetMenuMgr() const { return m_menuMgr.get(); }
    void SetMenuMgr(std::unique_ptr<LcMenuMgr> manager);
    // The bar of id, made when needed, its button states refreshed, and
    // named after the standard bar it is (511 text 8139, 512 text 8140, 513
    // and 551 text 8141, others no name); null without a manager or bar.
    LcBar *ShowToolBar(int id, int);
    LcBar *FindToolBar(int id) const;

private:
    std::unique_ptr<LcToolBarMgr> m_toolBarMgr;
    std::unique_ptr<LcMenuMgr> m_menuMgr;
    unsigned long long m_style;
    unsigned m_kind;
    unsigned m_statusConfig = kDefaultStatusConfig;
    int m_parentNotify = 1;
    int *m_paneWeights = nullptr;
    // Half the splitter bar width a window asked for.
    int m_splitterGap = 0;
};
