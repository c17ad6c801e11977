// LcOmDockState: the frame's saved arrangement of its bars, the profile
// section "Docking Frames": the value "Bars", how many records follow, and
// one docking record per bar in the sections "Docking Frames-Bar<i>" (the
// values of LcOmControlBarInfo: bar id, shown, floating, side, place).
//
// A saved arrangement is taken whole or not at all: a record that lacks a
// value or holds one that is no number (truncated), a value outside what a
// bar can have (out of range) or two records of one bar (duplicate ids)
// refuse every record, so the frame keeps its default arrangement rather
// than a mix of saved and default places. CheckRecord reads one record the
// same way; the frame uses it for the records its bars keep themselves.
#pragma once

#include <QSize>
#include <functional>
#include <string>

#include "bars/LcOmControlBarInfo.h"

class LcOmDockState
{
public:
    enum Error
    {
        eERR_NONE = 0,
        eERR_NOT_SAVED,    // no arrangement is saved
        eERR_TRUNCATED,    // a record lacks a value or holds one that is no number
        eERR_OUT_OF_RANGE, // a value no bar can have
        eERR_DUPLICATE_ID  // two records of one bar
    };

    // Records a saved arrangement may hold; more is damage.
    static constexpr int kMaxBars = 1024;
    // Control ids are 16-bit.
    static constexpr int kMaxBarId = 0xFFFF;
    // A floating bar is kept this far inside the right and bottom screen
    // edges, and below the top edge by kFloatingTop, so its title can still
    // be taken with the mouse.
    static constexpr int kFloatingMargin = 100;
    static constexpr int kFloatingTop = 10;

    // Reads the arrangement saved under section; on any error the list is
    // left empty. The error says why.
    Error LoadState(const char *section);
    // Replaces the saved arrangement by the list (old records beyond the new
    // count are deleted). 1 when every value was written.
    int SaveState(const char *section) const;

    // Reads one docking record in full; eERR_NOT_SAVED when the section
    // holds none.
    static Error CheckRecord(const std::string &section, LcOmControlBarInfo *out = nullptr);
    // eERR_DUPLICATE_ID when two records of the list name one bar.
    static Error CheckUnique(const LcOmControlBarInfoList &list);

    // From the last record to the first: a floating bar's place is brought
    // back onto a screen of that size; a docked record whose bar id names no
    // bar of the frame is removed.
    static void Check(LcOmControlBarInfoList *list, const std::function<bool(int barId)> &isBar,
                      const QSize &screen);
    // A floating bar's place on a screen of that size.
    static QPoint KeepOnScreen(QPoint place, const QSize &screen);

    LcOmControlBarInfoList m_arrBarInfo;
};
