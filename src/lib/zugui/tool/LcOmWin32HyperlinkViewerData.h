#pragma once
// LcOmWin32HyperlinkViewerData: what one window viewer keeps of the link
// labels drawn in it: the hit list (each label's rectangle in client
// coordinates and its link, nearest label first or last as the tool walks
// them) and two tooltips over the viewer's window, one for the links and one
// for the smart tags of the item under the pointer. Made by the first tool
// that needs it; the viewer owns it (LcOmWin32KernelViewer::SetHyperlinkData).
//
// The tooltips' automatic-hide delay is the setting "tooltip autopopup"
// (milliseconds, 0 for the longest) of sections "overrides\hyperlinks" and
// "overrides\smarttags".

#include <QRect>
#include <memory>
#include <vector>

#include "tool/LcOmToolTipWindow.h"

class LcOmWin32Hyperlink;
class LcOmWin32KernelViewer;
class LcOpKernelViewer;

struct LcOmWin32LinkHit
{
    QRect m_rect;
    LcOmWin32Hyperlink *m_link;
};

class LcOmWin32HyperlinkViewerData
{
public:
    static constexpr const char *kLinkSection = "overrides\\hyperlinks";
    static constexpr const char *kSmartTagSection = "overrides\\smarttags";
    static constexpr const char *kAutoPopValue = "tooltip autopopup";
    // The smart-tag tooltip's one tool, over the whole client area.
    static constexpr unsigned kSmartTagTool = 1;

    explicit LcOmWin32HyperlinkViewerData(LcOmWin32KernelViewer *viewer);
    ~LcOmWin32HyperlinkViewerData();
    LcOmWin32HyperlinkViewerData(const LcOmWin32HyperlinkViewerData &) = delete;
    LcOmWin32HyperlinkViewerData &operator=(const LcOmWin32HyperlinkViewerData &) = delete;

    // The viewer's holder, made and handed to the viewer when it has none;
    // null for a viewer that is not a desktop window viewer.
    static LcOmWin32HyperlinkViewerData *Get(LcOpKernelViewer *viewer);

    std::vector<LcOmWin32LinkHit> &EditHits() { return m_hits; }
    const std::vector<LcOmWin32LinkHit> &GetHits() const { return m_hits; }
    LcOmToolTipWindow &GetLinkTip() { return m_link_tip; }
    LcOmToolTipWindow &GetSmartTagTip() { return m_smart_tag_tip; }
    LcOmWin32KernelViewer *GetViewer() const { return m_viewer; }

    // Removes and adds the smart-tag tool over the whole client area.
    void ResetSmartTagTool();

private:
    std::vector<LcOmWin32LinkHit> m_hits;
    LcOmToolTipWindow m_link_tip;
    LcOmToolTipWindow m_smart_tag_tip;
    LcOmWin32KernelViewer *m_viewer;
};
