// LcOpSelectionSet: a named, saved selection: explicit items or a search,
// with an author, a date and comments.
#pragma once

#include <cstdint>

#include "comment/LcOpCommentList.h"
#include "selection/LcOpImplicitSelection.h"
#include "string/LcUWideString.h"
#include "string/LcUWideStringBuffer.h"

class LcOaGroup;
class LcOaNode;
class LcOaPathLink;
class LcOpState;
class LcUComponent;
class LcUXMLStream;

class LcOpSelectionSet
{
public:
    LcOpSelectionSet() = default;
    LcOpSelectionSet(const LcOpSelectionSet &other) = default;
    LcOpSelectionSet &operator=(const LcOpSelectionSet &other) = default;

    // Component "LcOpSelectionSet": starts the selection component.
    static int Initialise();
    static int Terminate();
    static int IsInitialised();
    static LcUComponent *GetComponent();

    // Names, comments (in order), authors, times and contents equal.
    bool operator==(const LcOpSelectionSet &other) const;
    bool operator!=(const LcOpSelectionSet &other) const { return !(*this == other); }

    // Shows the set's items that hide overrides hide, as one edit: every
    // hidden node inside an item and on the way up to it is shown, and the
    // other children of a group on that way are hidden, so that only the
    // way to the item comes to light. A node whose lock is refused stays
    // as it is.
    void MakeVisible(LcOpState *state) const;

    // The content, WideString author, the comments, Time time, WideString
    // name.
    void WriteContents(LcUWriteStream *stream) const;
    void ReadContents(LcUReadStream *stream, unsigned version);
    // The old layout: author, comments, time (Int32 below format version
    // 5, else Time), name, then the content's old form.
    void WriteContentsTK3(LcUWriteStream *stream, int useRedundantBits, const LcOaPathMap *map) const;
    void ReadContentsTK3(LcUReadStream *stream, LcOaPartition *partition, unsigned version,
                         const LcOaPathMap *map);

    // Element "selectionset": attribute "name", the content's "findspec"
    // and the "comments". Author, time and explicit items have no XML form.
    void SerialiseXML(LcUXMLStream *stream);
    void SerialiseContentsXML(LcUXMLStream *stream);

    LcOpImplicitSelection m_content;
    LcUWideStringBuffer m_name;
    LcUWideString m_author;
    // Seconds; 0 when not set. 32 bits, written sign-extended as a Time.
    // Seconds since 1970, 64-bit as the stream's time; the oldest layout's
    // 32-bit form clamps it.
    std::int64_t m_time = 0;
    LcOpCommentList m_comments;

private:
    void EnsureChildrenVisible(LcOaGroup *group, LcOpState *state) const;
    void EnsurePathVisible(const LcOaPathLink *path, LcOaNode *below, LcOpState *state) const;
    int IsNodeOrParentHidden(const LcOaPathLink *path) const;
};
