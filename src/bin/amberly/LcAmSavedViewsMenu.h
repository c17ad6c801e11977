// LcAmSavedViewsMenu: the drop-down of the saved-viewpoints button. It walks
// the document's saved views as the state object reports them, depth
// first: views and animations become entries with consecutive ids from
// kFirstId (animations checked, views not), folders become sub-menus, and
// any other kind (a cut view) is left out. Entry i of the list belongs to
// id kFirstId + i. Once ids up to kLastId are given, the next item reached
// adds "..." (kMoreId, which does nothing) at the end of the top menu and
// the rest of the tree is left out, so a huge document cannot make an
// endless menu.
#pragma once

#include <vector>

#include "LcAmDispatch.h"

class QMenu;

class LcAmSavedViewsMenu
{
public:
    static constexpr int kFirstId = 40000;
    static constexpr int kLastId = 50000;
    static constexpr int kMoreId = 50001;

    // Fills top from the state's saved views and appends an entry per id to
    // entries (emptied first). False when a call failed and the building
    // was abandoned (entries then hold what was added so far).
    static bool Build(const LcAmDispatch &state, QMenu *top, std::vector<LcAmDispatch> *entries);

private:
    // One item; false to stop the whole building.
    static bool AddSavedViewToMenu(const LcAmDispatch &item, int *nextId, QMenu *top, QMenu *current,
                                   std::vector<LcAmDispatch> *entries, bool *failed);
};
