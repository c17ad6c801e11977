#pragma once
// LcWndMgr: the layout of the widgets of one window. The widgets sit in a
// binary tree of placement nodes: a widget is added beside (left, right,
// above, below) a widget already there, which splits that place in two
// with a splitter bar between, or stacked on it, sharing its place. A
// stack shows one member at a time: the first whose entity mask accepts
// the window's current entity, else its head. A split keeps its position
// either as a fraction of its extent or in pixels from its start.
//
// Every redraw walks the tree and moves the widget windows, splitter bars
// and caption rows into place; a removed widget may keep its place as a
// placeholder, which paints a notice until a widget takes it again.
#include "Api/LcRect.h"

#include <QPointer>
#include <QRect>
#include <QString>

#include <cstddef>
#include <vector>

class LcWidget;
class LcSplitWnd;
class LcStatic;
class LcContainerHistory;
class QWidget;
struct _LtEntity;
struct _LtEntityRef;

class LcWndMgr
{
public:
    static void *operator new(std::size_t size);
    static void operator delete(void *block);

    // Placement flags of a widget.
    static constexpr unsigned kLeftOf = 0x1, kRightOf = 0x2, kAbove = 0x4, kBelow = 0x8, kStacked = 0x10,
                              kHidden = 0x20, kThinBorder = 0x40, kScrollable = 0x80, kSunken = 0x400,
                              kNoCaption = 0x800;
    // Manager style bits.
    static constexpr unsigned long long kFractions = 0x10000, kNoSplitters = 0x20000, kGroupFrames = 0x100000,
                                        kCaptionRows = 0x10000000;
    // Widget style bits: shown, and may be split.
    static constexpr unsigned long long kWidgetShown = 0x1, kMaySplit = 0x20;

    LcWndMgr();
    ~LcWndMgr();
    LcWndMgr(const LcWndMgr &) = delete;
    LcWndMgr &operator=(const LcWndMgr &) = delete;

    unsigned Initialise(QWidget *container, unsigned long long style);
    unsigned AddWidget(LcWidget *widget, LcWidget *relative, unsigned placement, double position);
    unsigned RemoveWidget(LcWidget *widget, int keepPlace);
    unsigned ReplaceWidget(LcWidget *replacement, LcWidget *old);
    unsigned ModifyWidgetPlacementStyle(LcWidget *widget, unsigned clear, unsigned set);
    // Takes every widget out of the layout, wrapped foreign windows (base
    // type 17) first: each is destroyed through the application (destroy)
    // or moved out of sight. Kept places go too; the layout is empty.
    unsigned RemoveAllWidgets(int destroy);
    // Lays a drop-zone widget (type 16) over a placed widget: the zone
    // follows the widget's place and frame and covers it from then on.
    unsigned SetDropZone(LcWidget *widget, LcWidget *dropZone);
    // The drop zone laid over a placed widget, or null.
    LcWidget *GetDropZone(const LcWidget *widget) const;
    // Lays the tree out in rect (null: the container's client area).
    unsigned ReDraw(const QRect *rect, int repaint);
    // The size the tree asks for when its window opens: each shown widget's
    // window at its size hint, side by side in columns and one above the
    // other in rows with the splitter gap between, a stack at its largest
    // member. Invalid for an empty tree, or when a shown widget's window
    // has no size hint of its own: the window then keeps its own size.
    QSize PreferredSize() const;
    // Paints the placeholders of the last layout: the button face and the
    // notice that nothing is placed there.
    void RePaint(class QPainter &painter) const;
    // The margins a widget's padding keeps free in the last layout, with
    // the colour they are filled with (none: not filled).
    int CountPaddedPlaces() const { return static_cast<int>(m_padded.size()); }
    // The band of a group frame round each widget (manager style 0x100000):
    // one and a half text lines of the container's font.
    int GroupBand() const;
    unsigned OnSplitter(unsigned id, int delta);
    void SetEntity(_LtEntity *entity) { m_entity = entity; }
    void SetEntity(_LtEntityRef *chain);
    void DeleteEntity(_LtEntity *entity);
    _LtEntity *GetEntity() const { return m_entity; }
    // Fills out, in tree and stack order, with up to count widgets of the
    // type; how many.
    unsigned FindManagedWidget(unsigned short type, LcWidget **out, unsigned count) const;
    bool Contains(const LcWidget *widget) const;

    // A new tree of the split positions (null for a leaf or an empty tree),
    // and the positions copied back from one.
    LcContainerHistory *GetContainerHistory() const;
    unsigned SetContainerHistory(const LcContainerHistory *history);

    void SetFractions(int on) { m_fractions = on; }
    int GetFractions() const { return m_fractions; }
    void SetGap(int gap) { m_gap = gap; }
    int GetGap() const { return m_gap; }
    void SetStyle(unsigned long long style) { m_style = style; }
    unsigned long long GetStyle() const { return m_style; }

    // What the layout knows of a widget's place, for the tests and the
    // windows that hold the manager: its split position and its
    // splitter, and whether a place is a placeholder.
    double GetSplitPosition(const LcWidget *widget) const;
    LcSplitWnd *GetSplitter(const LcWidget *widget) const;
    int CountSplitters() const;
    int CountPlaceholders() const;
    // The scroll area that holds a scrollable widget larger than its place.
    class LcScrollWindow *GetScrollWindow(const LcWidget *widget) const;
    // A widget's caption row, or null.
    LcStatic *GetCaptionLabel(const LcWidget *widget) const;

    // A window text with the entity marker "#z" at its end expanded: the
    // marker becomes ": " and the name after other text, a blank, the name
    // and a blank alone, and two blanks without a name.
    static QString ExpandEntityMarker(const QString &text, const char *name);

private:
    struct Node;
    Node *Find(const LcWidget *widget) const;
    // The leaf a drop zone overlays, or null.
    Node *FindDropZone(const LcWidget *dropZone) const;
    QSize PreferredSize(const Node *node) const;
    // Every node of the tree, splits and stack members, in tree order.
    std::vector<Node *> Nodes() const;
    void Layout(Node *node, const LcRect &rect, int repaint);
    void LayoutLeaf(Node *leaf, LcRect rect, int repaint);
    void Place(Node *leaf, LcRect rect);
    bool AllHidden(const Node *node) const;
    // Frees the nodes; with putBack the scrolled widget windows go back into
    // the container and the splitters and captions go.
    void Free(Node *node, int putBack);

    QPointer<QWidget> m_container;
    Node *m_root = nullptr;
    unsigned m_nextSplitter = 0;
    int m_gap = 1;
    int m_fractions = 0;
    _LtEntity *m_entity = nullptr;
    unsigned long long m_style = 0;
    std::vector<QRect> m_placeholders;
    // The padded places of the last layout and their widgets' background
    // colours, whose margins the paint fills.
    struct Padded
    {
        QRect outer;
        QRect inner;
        int colour;
    };
    std::vector<Padded> m_padded;
    // The group frames of the last layout: the place, the band and the
    // caption.
    struct Group
    {
        QRect place;
        int band;
        QString caption;
    };
    std::vector<Group> m_groups;
};
