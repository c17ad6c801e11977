// LcOpCommentList: the owning, ordered list of comments that every commented
// review object holds; copies are deep. Its XML form is the element
// "comments" holding one "comment" per entry; an empty list writes nothing,
// and reading appends behind the comments the list already holds.
#pragma once

#include "comment/LcOpComment.h"
#include "container/LcUOwnPtrVector.h"

class LcOpCommentList : public LcUOwnPtrVector<LcOpComment>
{
public:
    LcOpCommentList() = default;
    LcOpCommentList(const LcOpCommentList &other) = default;
    LcOpCommentList &operator=(const LcOpCommentList &other) = default;
    ~LcOpCommentList() = default;

    // Appends a copy of each of the other's comments; the other is unchanged.
    void Append(const LcOpCommentList &other);
    // Moves the other's comments to the end of this list, deleting those
    // equal to one this list held before the merge; the other ends empty.
    void Merge(LcOpCommentList *other);

    // Int32 count, then each comment.
    void WriteContents(LcUWriteStream *stream) const;
    // Replaces the comments. A comment whose read failed is kept and the
    // reading stops there; a negative count gives an empty list.
    void ReadContents(LcUReadStream *stream);

    // Writes "comments" when the list holds a comment; reads it always.
    void SerialiseXML(LcUXMLStream *stream);
    void SerialiseContentsXML(LcUXMLStream *stream);
    static const unsigned short *elementName();
    // The handler an owner registers for its "comments" child.
    static void elementCallback(LcUXMLStream *stream, const unsigned short *name, void *list);
    // The handler of the children of "comments" while reading: a "comment"
    // is read and appended, anything else is skipped with a warning.
    static void newcommentCallback(LcUXMLStream *stream, const unsigned short *name, void *list);

    // Comments read from one "comments" element at most; a document that
    // holds more is cut there with a warning, so that a small document
    // cannot make the reader allocate without bound.
    static constexpr int kMaxXMLComments = 65536;
};
