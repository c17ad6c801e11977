// LcOpView: a saved viewpoint: a named view with its clip planes, the
// redlines drawn over it and the element records captured with it (shared
// by reference count with its copies). Its XML element "view" holds the
// name (and, while a photographer is attached to the stream, the "href" of
// its picture), then "viewpoint", "clipplaneset", "comments" and
// "redlines"; the element records have no XML form.
#pragma once

#include "record/LcOpElementRecord.h"
#include "redline/LcOpRedlineList.h"
#include "views/LcOpAnonView.h"
#include "views/LcOpSavedView.h"

class LcUComponent;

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
    void SerialiseXML(LcUXMLStream *stream) override;
    // "name", and "href" when writing with a photographer that made a
    // picture.
    void SerialiseAttributesXML(LcUXMLStream *stream) override;
    // Overrides both bases' contents, so the anonymous part of a view
    // describes the whole view.
    void SerialiseContentsXML(LcUXMLStream *stream) override;

    // Counted component "LcOpView", under which the warnings of the saved
    // views' XML forms are posted; it starts the redline and element-record
    // components.
    static int Initialise();
    static int Terminate();
    static int IsInitialised();
    static const LcUComponent *GetComponent();

    // Both bases allocate through the small-block allocator; this chooses
    // one for the whole view.
    static void *operator new(std::size_t size) noexcept;
    static void operator delete(void *block, std::size_t size);

    const LcOpRedlineList &GetRedlines() const { return m_redlines; }
    LcOpRedlineList *EditRedlines() { return &m_redlines; }
    const LcOpElementRecordList &GetRecords() const { return m_records; }
    LcOpElementRecordList *EditRecords() { return &m_records; }

private:
    LcOpRedlineList m_redlines;
    LcOpElementRecordList m_records;
};
