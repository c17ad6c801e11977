/*
 * Holds, streams and frees one change of the saved-view tree. The type decides who owns the view,
 * so OwnsView is asked before the view is deleted or updated. The type also decides what follows
 * the path in the stream, and reading has to branch exactly as writing does.
 */
#include "standard/LcOpSavedViewsDelta.h"

#include "element/LcOpElementReadContext.h"
#include "element/LcOpElementWriteContext.h"
#include "standard/LcOpSavedViewsElement.h"
#include "stream/LcUReadStream.h"
#include "stream/LcUWriteStream.h"
#include "views/LcOpSavedView.h"

namespace
{

// No saved-view tree is nested this deep; a longer path in a stream is
// damage, refused before anything is allocated for it.
constexpr int kMaxPathLength = 4096;

void WritePath(LcUWriteStream *stream, const LcUInt32Vector &path)
{
    // The length goes first: the path 2, 0 is written as 2, 2, 0.
    stream->WriteInt32(path.Size());
    for (int i = 0; i < path.Size(); ++i)
        stream->WriteInt32(path[i]);
}

// 0 with stream error 16 for a length out of bounds.
int ReadPath(LcUReadStream *stream, LcUInt32Vector *path)
{
    path->Clear();
    int n = stream->ReadInt32();
    if (stream->IsError())
        return 0;
    if (n < 0 || n > kMaxPathLength) {
        stream->SetError(LcUStream::ePARSE_ERROR);
        return 0;
    }
    for (int i = 0; i < n && !stream->IsError(); ++i)
        path->PushBack(stream->ReadInt32());
    return !stream->IsError();
}

} // namespace

void LcOpSavedViewsDelta::UpdateModel(LcOpModelAction *action)
{
    if (OwnsView(m_type) && m_view)
        m_view->UpdateModel(action);
}

LcOpSavedViewsDelta::~LcOpSavedViewsDelta()
{
    if (OwnsView(m_type))
        delete m_view;
}

void LcOpSavedViewsDelta::Set(Type type, const LcUInt32Vector &path, LcOpSavedView *view)
{
    // Judged by the old type, so this must run before m_type changes. Passing the view already
    // held keeps it alive.
    if (OwnsView(m_type) && m_view != view)
        delete m_view;
    m_type = type;
    m_path = path;
    m_view = view;
}

void LcOpSavedViewsDelta::WriteContents(LcOpElementWriteContext *context) const
{
    LcUWriteStream *stream = context->GetStream();
    stream->WriteEnum((unsigned)m_type);
    WritePath(stream, m_path);
    if (m_type == eINSERT || m_type == eREPLACE) {
        LcOpSavedView::WriteView(stream, m_view);
    } else if (m_type == eMOVE) {
        // Worked out at write time, since the view may have moved in the tree. Without a view the
        // path is empty, which reads back as no view.
        LcUInt32Vector own;
        if (m_view)
            m_view->MakePath(&own);
        WritePath(stream, own);
    }
}

void LcOpSavedViewsDelta::ReadContents(LcOpElementReadContext *context)
{
    LcUReadStream *stream = context->GetStream();
    // Frees an owned view first, so each early return below leaves a delta of type eNONE without a
    // view.
    Set(eNONE, LcUInt32Vector(), nullptr);
    unsigned type = stream->ReadEnum();
    LcUInt32Vector path;
    if (stream->IsError() || !ReadPath(stream, &path))
        return;
    if (type < eINSERT || type > eMOVE) {
        // Applying it changes nothing.
        m_path = path;
        return;
    }
    LcOpSavedView *view = nullptr;
    if (type == eINSERT || type == eREPLACE) {
        view = LcOpSavedView::ReadView(stream, context->GetPartition());
    } else if (type == eMOVE) {
        LcUInt32Vector own;
        if (!ReadPath(stream, &own))
            return;
        // The view stays the tree's; the delta only points at it, so the state's saved views must
        // already be in place.
        const LcOpSavedViewsElement *element = LcOpSavedViewsElement::Get(context->GetState());
        // The root folder itself is never moved.
        if (element && own.Size() > 0)
            view = const_cast<LcOpSavedView *>(element->Get(own));
    }
    // A remove arrives here with a null view, as its path says everything.
    Set((Type)type, path, view);
}
