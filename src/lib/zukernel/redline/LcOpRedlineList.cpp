/*
 * Streams a view's redlines in binary and XML and merges two lists. Both readers make an object of
 * the stored kind, let it read its own contents and then offer it to PushBackOwn; an object the
 * list refuses is still the caller's and is deleted. The binary form drops kinds the format
 * version cannot hold, while the XML form writes them all.
 */
#include "redline/LcOpRedlineList.h"

#include "error/LcUError.h"
#include "stream/LcUReadStream.h"
#include "stream/LcUWriteStream.h"
#include "string/LcUWideLiteral.h"
#include "string/LcUWideString.h"
#include "xml/LcUXMLStream.h"

namespace
{

// Room reserved up front for a count read from a document.
constexpr int kMaxReserve = 128;

constexpr LcUWideLiteral kRedlines(u"redlines");

// These must match the names each kind writes in its own SerialiseXML, or its elements would be
// skipped on reading.
constexpr LcUWideLiteral kLine(u"rlline");
constexpr LcUWideLiteral kEllipse(u"rlellipse");
constexpr LcUWideLiteral kCloud(u"rlcloud");
constexpr LcUWideLiteral kTag(u"rltag");
constexpr LcUWideLiteral kText(u"rltext");

// The kind an element name stands for, -1 for none.
int KindOf(const unsigned short *name)
{
    if (LcUWideString::Equal(name, kLine))
        return LcOpRedline::eRL_LINE;
    if (LcUWideString::Equal(name, kEllipse))
        return LcOpRedline::eRL_ELLIPSE;
    if (LcUWideString::Equal(name, kCloud))
        return LcOpRedline::eRL_CLOUD;
    if (LcUWideString::Equal(name, kTag))
        return LcOpRedline::eRL_TAG;
    if (LcUWideString::Equal(name, kText))
        return LcOpRedline::eRL_TEXT;
    return -1;
}

// Redlines skipped over the limit by the read under way on this thread.
thread_local int t_skipped = 0;

} // namespace

void LcOpRedlineList::WriteContents(LcUWriteStream *stream) const
{
    int version = stream->GetFormatVersion();
    int n = 0;
    // Counted with the same test as the writing loop, because the reader expects exactly n
    // entries: five redlines with one unsupported give a count of 4.
    for (int i = 0; i < Size(); ++i)
        n += LcOpRedline::IsSupported((*this)[i], version) ? 1 : 0;
    stream->WriteInt32(n);
    for (int i = 0; i < Size(); ++i) {
        const LcOpRedline *r = (*this)[i];
        if (!LcOpRedline::IsSupported(r, version))
            continue;
        stream->WriteEnum((unsigned)r->GetType());
        r->WriteContents(stream);
    }
}

void LcOpRedlineList::ReadContents(LcUReadStream *stream)
{
    Clear();
    int n = stream->ReadInt32();
    // A zero or negative count leaves the list empty without raising an error.
    if (n <= 0 || stream->IsError())
        return;
    Reserve(n < kMaxReserve ? n : kMaxReserve);
    for (int i = 0; i < n && !stream->IsError(); ++i) {
        unsigned type = stream->ReadEnum();
        if (stream->IsError())
            return;
        // The range is checked while the value is still unsigned, so a huge number cannot turn
        // into a negative kind.
        LcOpRedline *r =
            type <= (unsigned)LcOpRedline::eRL_TEXT ? LcOpRedline::CreateFromType((int)type) : nullptr;
        if (!r) {
            stream->SetError(LcUStream::ePARSE_ERROR);
            return;
        }
        // A redline whose contents fail part way is still offered to the list; the loop condition
        // then ends the read.
        r->ReadContents(stream);
        if (!PushBackOwn(r))
            delete r;
    }
}

void LcOpRedlineList::Merge(LcOpRedlineList *other)
{
    if (!other || other == this)
        return;
    // Fixed before anything is appended, so newcomers are not compared with each other: merging A,
    // B, B into a list holding A gives A, B, B.
    int before = Size();
    for (int i = 0; i < other->Size(); ++i) {
        LcOpRedline *r = (*other)[i];
        // A null entry counts as a duplicate and is dropped; deleting null does nothing.
        int duplicate = !r;
        for (int j = 0; j < before && !duplicate; ++j)
            duplicate = (*this)[j] && (*this)[j]->Equals(r);
        if (duplicate || !PushBackOwn(r))
            delete r;
    }
    // Each pointer has by now been taken over or deleted, so the other list must let go of them
    // without deleting.
    other->ClearAndTakeOwn();
}

void LcOpRedlineList::SerialiseXML(LcUXMLStream *stream)
{
    if (stream->IsWriting() && Size() == 0)
        return;
    stream->BeginElement(kRedlines);
    SerialiseContentsXML(stream);
    stream->EndElement();
}

void LcOpRedlineList::SerialiseContentsXML(LcUXMLStream *stream)
{
    if (!stream->IsWriting()) {
        // Saved and restored so that a nested read on this thread keeps its own count.
        int outer = t_skipped;
        t_skipped = 0;
        stream->ChildElements(newredlineCallback, this);
        if (t_skipped > 0)
            LcUError::Post(LcUError::eWARNING, LcOpRedline::GetComponent(),
                           "Too many redlines in one list: %d skipped", t_skipped);
        t_skipped = outer;
        return;
    }
    for (int i = 0; i < Size(); ++i)
        if ((*this)[i])
            (*this)[i]->SerialiseXML(stream);
}

void LcOpRedlineList::elementCallback(LcUXMLStream *stream, const unsigned short *, void *list)
{
    // The pointer must have been registered as an LcOpRedlineList, since nothing checks it.
    static_cast<LcOpRedlineList *>(list)->SerialiseXML(stream);
}

void LcOpRedlineList::newredlineCallback(LcUXMLStream *stream, const unsigned short *name, void *data)
{
    LcOpRedlineList *list = static_cast<LcOpRedlineList *>(data);
    int kind = KindOf(name);
    if (kind < 0) {
        LcUError::Post(LcUError::eWARNING, LcOpRedline::GetComponent(), "Invalid redline type found");
        return;
    }
    // Checked after the kind, so unknown elements do not add to the skipped count, and before an
    // object is made for the excess.
    if (list->Size() >= kMaxXMLRedlines) {
        ++t_skipped;
        return;
    }
    LcOpRedline *redline = LcOpRedline::CreateFromType(kind);
    if (!redline)
        return;
    redline->SerialiseXML(stream);
    if (!list->PushBackOwn(redline))
        delete redline;
}
