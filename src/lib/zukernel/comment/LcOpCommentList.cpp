/*
 * Joins comment lists and stores them in binary and XML form, keeping clear who owns each comment:
 * one that PushBackOwn refuses is deleted on the spot. Binary reading replaces the list, while XML
 * reading has ChildElements hand the children to newcommentCallback, which appends them.
 */
#include "comment/LcOpCommentList.h"

#include "error/LcUError.h"
#include "stream/LcUReadStream.h"
#include "stream/LcUWriteStream.h"
#include "string/LcUWideLiteral.h"
#include "string/LcUWideString.h"
#include "xml/LcUXMLStream.h"

namespace
{

// Room reserved up front for a count read from a stream, so that a damaged
// count cannot make the reader allocate for comments that are not there.
constexpr int kMaxReserve = 128;

constexpr LcUWideLiteral kComments(u"comments");
constexpr LcUWideLiteral kComment(u"comment");

// Comments skipped over the limit by the read under way on this thread, so
// that the read posts one warning for them rather than one each.
thread_local int t_skipped = 0;

} // namespace

void LcOpCommentList::Append(const LcOpCommentList &other)
{
    // The loop below asks for other.Size() anew on each turn, so a list appended to itself would
    // keep moving its own end away; the copy fixes the count.
    if (&other == this) {
        LcOpCommentList copy(other);
        Append(copy);
        return;
    }
    for (int i = 0; i < other.Size(); ++i)
        PushBackCopy(*other[i]);
}

void LcOpCommentList::Merge(LcOpCommentList *other)
{
    if (!other || other == this)
        return;
    // Only comments held before the merge are compared, so equal ones within the other list all
    // stay: [A] merged with [A, B, B] gives [A, B, B].
    int before = Size();
    for (int i = 0; i < other->Size(); ++i) {
        LcOpComment *c = (*other)[i];
        int duplicate = 0;
        for (int j = 0; j < before && !duplicate; ++j)
            duplicate = *(*this)[j] == *c;
        if (duplicate || !PushBackOwn(c))
            delete c;
    }
    // Each pointer now belongs to this list or is deleted, so the other has to let go of them
    // without deleting.
    other->ClearAndTakeOwn();
}

void LcOpCommentList::WriteContents(LcUWriteStream *stream) const
{
    stream->WriteInt32(Size());
    for (int i = 0; i < Size(); ++i)
        (*this)[i]->WriteContents(stream);
}

void LcOpCommentList::ReadContents(LcUReadStream *stream)
{
    Clear();
    int n = stream->ReadInt32();
    if (n <= 0 || stream->IsError())
        return;
    // A count of 1000000 reserves 128 places; beyond that the list grows only as comments are
    // really read.
    Reserve(n < kMaxReserve ? n : kMaxReserve);
    for (int i = 0; i < n && !stream->IsError(); ++i) {
        LcOpComment *c = new LcOpComment(0);
        c->ReadContents(stream);
        if (!PushBackOwn(c)) {
            delete c;
            break;
        }
    }
}

void LcOpCommentList::SerialiseXML(LcUXMLStream *stream)
{
    if (stream->IsWriting() && Size() == 0)
        return;
    stream->BeginElement(kComments);
    SerialiseContentsXML(stream);
    stream->EndElement();
}

void LcOpCommentList::SerialiseContentsXML(LcUXMLStream *stream)
{
    if (!stream->IsWriting()) {
        // The outer count is put back afterwards, so that a read nested in another does not
        // disturb its tally.
        int outer = t_skipped;
        t_skipped = 0;
        stream->ChildElements(newcommentCallback, this);
        if (t_skipped > 0)
            LcUError::Post(LcUError::eWARNING, LcOpComment::GetComponent(),
                           "Too many comments in one list: %d skipped", t_skipped);
        t_skipped = outer;
        return;
    }
    for (int i = 0; i < Size(); ++i)
        if ((*this)[i])
            (*this)[i]->SerialiseXML(stream);
}

const unsigned short *LcOpCommentList::elementName()
{
    return kComments;
}

void LcOpCommentList::elementCallback(LcUXMLStream *stream, const unsigned short *, void *list)
{
    static_cast<LcOpCommentList *>(list)->SerialiseXML(stream);
}

void LcOpCommentList::newcommentCallback(LcUXMLStream *stream, const unsigned short *name, void *data)
{
    LcOpCommentList *list = static_cast<LcOpCommentList *>(data);
    if (!LcUWideString::Equal(name, kComment)) {
        LcUError::Post(LcUError::eWARNING, LcOpComment::GetComponent(), "Invalid comment type found");
        return;
    }
    // Comments already in the list count too: with 10 held, 65526 more are taken. A skipped one is
    // not parsed, only counted.
    if (list->Size() >= kMaxXMLComments) {
        ++t_skipped;
        return;
    }
    LcOpComment *comment = new LcOpComment(0);
    comment->SerialiseXML(stream);
    if (!list->PushBackOwn(comment))
        delete comment;
}
