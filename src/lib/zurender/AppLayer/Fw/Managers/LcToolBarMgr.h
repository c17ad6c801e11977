#pragma once
// LcToolBarMgr: the tool bars of one framework window. Each bar is made
// from its tool-bar resource the first time it is asked for, and the
// standard bars get their button styles. Widgets and dialogs show one bar:
// the buttons of each further bar are merged into the first, after a
// separator, and every id answers that bar. A bar whose window went is
// forgotten.
#include <QPointer>
#include <QRect>
#include <vector>

#include "Misc/LcBar.h"

class QMenu;

class LcToolBarMgr
{
public:
    static void *operator new(std::size_t size);
    static void operator delete(void *block);

    struct Record
    {
        int id;
        QPointer<LcBar> bar;
        int shown;
    };

    LcToolBarMgr() = default;
    virtual ~LcToolBarMgr();
    LcToolBarMgr(const LcToolBarMgr &) = delete;
    LcToolBarMgr &operator=(const LcToolBarMgr &) = delete;

    unsigned Init(QWidget *owner, unsigned kind);
    QWidget *Owner() const { return m_owner.data(); }
    unsigned Kind() const { return m_kind; }
    const std::vector<Record> &Records() const { return m_records; }

    LcBar *FindToolBar(int id);
    // The bar of id, made when needed; null without an owner or resource.
    LcBar *GetToolBar(int id);
    // The check and drop-down styles of the standard bar id's buttons.
    static void SetButtonStyles(int id, LcBar *bar);

    virtual LcBar *NewToolBar(int id) = 0;
    virtual unsigned ShowToolBar(LcBar *bar, int show) = 0;
    // Lays the bars out; out receives the room left for the content.
    virtual unsigned ArrangeToolBars(QRect *out, int show);
    virtual unsigned SetDockingStyle(int) { return 0; }

    // The right-button menu of the bars: one checked entry per shown bar,
    // ids from 1000, owned by the caller.
    QMenu *BuildToolBarMenu() const;
    // Toggles the bar of the menu entry with id: ShowToolBar's answer, or 0
    // for no bar.
    unsigned ChooseToolBar(unsigned id);
    // Shows the menu at the cursor and acts on the choice.
    unsigned ToolBarMenu();

protected:
    // A bar of the manager's kind made from resource id, or null.
    LcBar *MakeBar(int id);
    void Prune();

private:
    LcBar *Merge(LcBar *into, LcBar *added);

    QPointer<QWidget> m_owner;
    unsigned m_kind = 0;
    std::vector<Record> m_records;
};
