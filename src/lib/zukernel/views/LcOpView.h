// LcOpView: a saved viewpoint: a named view with its clip planes, the
// redlines drawn over it and the element records captured with it (shared
// by reference count with its copies).
#pragma once

#include "record/LcOpElementRecord.h"
#include "redline/LcOpRedlineList.h"
#include "views/LcOpAnonView.h"
#include "views/LcOpSavedView.h"

class LcOpView : public LcOpSavedView, public LcOpAnonView
{
public:
    LcOpView() : LcOpSavedView(eVIEW) {}
    LcOpView(const LcOpView &other) = default;
    LcOpView &operator=(const LcOpView &other) = default;

    LcOpSavedView *Copy() const override { return new LcOpView(*this); }
    // Comments; from another plain view also its viewpoint and clip planes,
    // its redlines (merged) and its records (shared) when it has any.
    void Merge(LcOpSavedView *other, const unsigned short *suffix) override;
    // The node's name and comments, the viewpoint, the clip planes, then
    // (read from format version 3 on) the redlines and the records.
    void WriteContents(LcUWriteStream *stream) const override;
    void ReadContents(LcUReadStream *stream, LcOaPartition *partition) override;
    // A world-space move carries the view along; the records follow every
    // action.
    void UpdateModel(LcOpModelAction *action) override;

    const LcOpRedlineList &GetRedlines() const { return m_redlines; }
    LcOpRedlineList *EditRedlines() { return &m_redlines; }
    const LcOpElementRecordList &GetRecords() const { return m_records; }
    LcOpElementRecordList *EditRecords() { return &m_records; }

private:
    LcOpRedlineList m_redlines;
    LcOpElementRecordList m_records;
};
