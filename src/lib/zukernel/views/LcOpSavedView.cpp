/*
 * Holds what the kinds of saved view have in common: name, comments, kind and parent link, with
 * their copying, merging and storage. WriteView puts the kind in front of a node's contents, and
 * ReadView uses it to make the right class through CreateFromType before the virtual ReadContents
 * fills the node. In XML, SerialiseElementXML frames the virtual attribute and content steps that
 * subclasses extend. Index paths are built by climbing the parent links.
 */
#include "views/LcOpSavedView.h"

#include "memory/LcUMemory.h"
#include "stream/LcUReadStream.h"
#include "stream/LcUWriteStream.h"
#include "string/LcUStringBuffer.h"
#include "string/LcUWideLiteral.h"
#include "string/LcUWideString.h"
#include "views/LcOpAnimView.h"
#include "views/LcOpCutView.h"
#include "views/LcOpFolderView.h"
#include "views/LcOpView.h"
#include "xml/LcUXMLStream.h"

namespace
{

// Every node holds pointers or 64-bit reals.
constexpr unsigned kAlignment = 8;

// From this format version on a node carries a comment list; before, one
// 8-bit comment text.
constexpr int kCommentListVersion = 3;

// Folders nested deeper than this are refused when read: no document needs
// them, and each level costs the reader stack.
constexpr int kMaxReadDepth = 200;

thread_local int t_read_depth = 0;

constexpr LcUWideLiteral kName(u"name");

} // namespace

LcOpSavedView::LcOpSavedView(const LcOpSavedView &other) : m_type(other.m_type)
{
    Init(other);
}

LcOpSavedView &LcOpSavedView::operator=(const LcOpSavedView &other)
{
    if (this != &other)
        Init(other);
    return *this;
}

void LcOpSavedView::Init(const LcOpSavedView &other)
{
    m_name.SetString(other.m_name.GetString());
    m_comments = other.m_comments;
    m_type = other.m_type;
    // A copy is in no group's list, so it must not claim a parent; whoever adds it sets the link.
    // Assignment comes through here too and clears the target's link as well.
    m_parent = nullptr;
}

void LcOpSavedView::Merge(LcOpSavedView *other, const unsigned short *)
{
    if (other && other != this)
        m_comments.Merge(&other->m_comments);
}

void LcOpSavedView::WriteContents(LcUWriteStream *stream) const
{
    stream->WriteWideString(m_name.GetString());
    m_comments.WriteContents(stream);
}

void LcOpSavedView::ReadContents(LcUReadStream *stream, LcOaPartition *)
{
    stream->ReadWideString(&m_name);
    if (stream->GetCurrentReadVersion() >= kCommentListVersion) {
        m_comments.ReadContents(stream);
        return;
    }
    // Older data gives at most one comment. Clearing first keeps comments already in the node from
    // mixing with it, and an empty text adds none.
    m_comments.Clear();
    LcUStringBuffer old;
    stream->ReadString(&old);
    if (stream->IsError() || !old.GetString() || !old.GetString()[0])
        return;
    LcUWideString body;
    body.SetFromMultiString(old.GetString());
    LcOpComment *comment = new LcOpComment(0);
    comment->SetUser(nullptr);
    comment->SetBody(body);
    if (!m_comments.PushBackOwn(comment))
        delete comment;
}

// Does nothing by default; LcOpGroupView passes the action on to its children and LcOpView applies
// it to its own data.
void LcOpSavedView::UpdateModel(LcOpModelAction *) {}

void LcOpSavedView::SerialiseElementXML(LcUXMLStream *stream, const unsigned short *element)
{
    stream->BeginElement(element);
    SerialiseAttributesXML(stream);
    SerialiseContentsXML(stream);
    stream->EndElement();
}

void LcOpSavedView::SerialiseAttributesXML(LcUXMLStream *stream)
{
    stream->ValueWideStringBuffer(kName, &m_name);
}

void LcOpSavedView::SerialiseContentsXML(LcUXMLStream *stream)
{
    stream->ChildElement(LcOpCommentList::elementName(), LcOpCommentList::elementCallback, &m_comments);
}

void LcOpSavedView::AddComment(const unsigned short *body, std::uint64_t id)
{
    LcOpComment *comment = new LcOpComment(id);
    comment->SetBody(body);
    if (!m_comments.PushBackOwn(comment))
        delete comment;
}

void LcOpSavedView::MakePath(LcUInt32Vector *out) const
{
    if (!out)
        return;
    out->Clear();
    std::vector<unsigned> reversed;
    // Indices are collected from the node upwards, so they come out reversed. Child 1 of the
    // folder at root index 4 collects {1, 4} and yields {4, 1}; the root itself adds no entry.
    for (const LcOpSavedView *v = this; v->m_parent; v = v->m_parent)
        reversed.push_back((unsigned)v->m_parent->FindChild(v));
    for (auto it = reversed.rbegin(); it != reversed.rend(); ++it)
        out->PushBack(*it);
}

void LcOpSavedView::CorrectPath(const LcUInt32Vector &changed, LcUInt32Vector *path, int inserted)
{
    int n = changed.Size();
    if (!path || n == 0 || path->Size() < n)
        return;
    for (int i = 0; i < n - 1; ++i)
        if ((*path)[i] != changed[i])
            return;
    // With changed {2, 3}, the path {2, 5, 1} becomes {2, 6, 1} after an insertion and {2, 4, 1}
    // after a removal, while {2, 1} and {0, 5} stay. Entries beyond this level are left alone, as
    // they count within the shifted node.
    if ((*path)[n - 1] >= changed[n - 1])
        (*path)[n - 1] += inserted ? 1 : -1;
}

LcOpSavedView *LcOpSavedView::CreateFromType(int type)
{
    switch (type) {
    case eVIEW:
        return new LcOpView();
    case eANIM:
        return new LcOpAnimView();
    case eCUT:
        return new LcOpCutView();
    case eFOLDER:
        return new LcOpFolderView();
    default:
        return nullptr;
    }
}

void LcOpSavedView::WriteView(LcUWriteStream *stream, const LcOpSavedView *view)
{
    // The kind eGROUP can stand for an absent node because CreateFromType makes nothing for it;
    // ReadView then returns null without an error and reads no contents.
    stream->WriteEnum(view ? (unsigned)view->m_type : (unsigned)eGROUP);
    if (view)
        view->WriteContents(stream);
}

LcOpSavedView *LcOpSavedView::ReadView(LcUReadStream *stream, LcOaPartition *partition)
{
    unsigned type = stream->ReadEnum();
    if (stream->IsError())
        return nullptr;
    // The kind is unsigned, so one comparison covers the whole range. The depth counts nodes being
    // read on this thread, and with 200 under way the next one is refused.
    if (type > eFOLDER || t_read_depth >= kMaxReadDepth) {
        stream->SetError(LcUStream::ePARSE_ERROR);
        return nullptr;
    }
    LcOpSavedView *view = CreateFromType((int)type);
    if (view) {
        ++t_read_depth;
        view->ReadContents(stream, partition);
        --t_read_depth;
    }
    // The node is returned even if reading its contents set a stream error, so callers must check
    // the stream as well as the pointer.
    return view;
}

void *LcOpSavedView::operator new(std::size_t size) noexcept
{
    return LcUMemory::Alloc((unsigned)size, kAlignment);
}

void LcOpSavedView::operator delete(void *block, std::size_t size)
{
    // The virtual destructor makes the size that of the object's real class, even when deleted
    // through a base pointer, so it matches the size passed to Alloc.
    if (block)
        LcUMemory::Dealloc(block, (unsigned)size, kAlignment);
}
