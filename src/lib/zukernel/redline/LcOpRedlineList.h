// LcOpRedlineList: the redlines of a view in drawing order; it owns them,
// and a copy of the list copies every redline through its own Copy. Its XML
// form is the element "redlines" holding one element per redline; an empty
// list writes nothing, and reading appends what it finds.
#pragma once

#include "container/LcUOwnAbstractPtrVector.h"
#include "redline/LcOpRedline.h"

class LcOpRedlineList : public LcUOwnAbstractPtrVector<LcOpRedline>
{
public:
    LcOpRedlineList() = default;
    LcOpRedlineList(const LcOpRedlineList &other) = default;
    LcOpRedlineList &operator=(const LcOpRedlineList &other) = default;

    // Int32 the number of redlines the stream's format version can hold,
    // then each of them: Enum its kind and its contents.
    void WriteContents(LcUWriteStream *stream) const;
    // Replaces the redlines; a kind that cannot be made sets stream error 16
    // and ends the list.
    void ReadContents(LcUReadStream *stream);
    // Moves the other's redlines here, deleting those equal to one this list
    // held before; the other ends empty.
    void Merge(LcOpRedlineList *other);

    // Writes "redlines" when the list holds a redline (every kind, whatever
    // the version); reads it always.
    void SerialiseXML(LcUXMLStream *stream);
    void SerialiseContentsXML(LcUXMLStream *stream);
    // The handler an owner registers for its "redlines" child.
    static void elementCallback(LcUXMLStream *stream, const unsigned short *name, void *list);
    // The handler of the children of "redlines" while reading: a known kind
    // is read and appended, anything else is skipped with a warning.
    static void newredlineCallback(LcUXMLStream *stream, const unsigned short *name, void *list);

    // Redlines read from one "redlines" element at most; the rest of a
    // larger list is skipped with a warning.
    static constexpr int kMaxXMLRedlines = 65536;
};
