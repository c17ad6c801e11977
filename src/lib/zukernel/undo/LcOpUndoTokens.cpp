// The write and read tokens of the undo block list.
#include "node/ZuglDB.h"
#include "node/ZuglNode.h"
#include "object/LcOaBase.h"
#include "partition/LcOaPartition.h"
#include "path/LcOaPathLinkMap.h"
#include "state/LcOpState.h"
#include "undo/LcOpUndoBlockList.h"
#include "undo/LcOpUndoReadToken.h"
#include "undo/LcOpUndoWriteToken.h"

namespace
{

// The kind word in front of each object of the object table.
enum ObjectKind
{
    // The writer stores these values in the stream and the reader compares against them, so both
    // sides must use the same numbers.
    eOBJECT_BASE = 0,
    eOBJECT_OGL = 1
};

// Called in both constructors' base initialisers. A null state gives a null root, which
// RootPathLinkMap accepts.
LcOaPartition *RootOf(LcOpState *state)
{
    return state ? const_cast<LcOaPartition *>(state->GetPartition()) : nullptr;
}

// The path-link map of an undo stream is rooted at the root partition.
void RootPathLinkMap(LcOaBaseStreamContext *context, LcOaPartition *root)
{
    // The partition is set even when the context has no path-link map; with a null root the map's
    // root is cleared.
    context->SetRootPartition(root);
    if (LcOaPathLinkMap *map = context->GetPathLinkMap())
        map->SetRoot(root ? root->GetFirstInstance() : nullptr);
}

} // namespace

LcOpUndoWriteToken::LcOpUndoWriteToken(LcOpUndoBlockList *list, LcOpState *state, Action action)
    : LcOpElementWriteContext(nullptr, action, state, RootOf(state), nullptr), m_list(list), m_sink(list, 0),
      m_stream(&m_sink)
{
    m_stream.SetFormat(LcOaBase::GetStreamFormat());
    m_stream.SetFormatVersion(LcOaBase::eCURRENT_VERSION);
    LcOaBase::SetBaseStreamContext(&m_stream, &m_base_context);
    ZuglDB::SetStreamContext(&m_stream, &m_gl_context);
    RootPathLinkMap(&m_base_context, GetPartition());
    // The base class is constructed before m_stream exists, so it starts with a null stream and
    // gets the real one here, once format and contexts are set.
    SetStream(&m_stream);
}

LcOpUndoWriteToken::~LcOpUndoWriteToken()
{
    // The stream stays begun between records.
    m_sink.CloseStream(&m_stream);
    // The base class is destroyed after m_stream, so it must not keep a pointer to it.
    SetStream(nullptr);
    // References of objects registered but never written.
    for (Object &o : m_objects) {
        if (o.m_ogl)
            static_cast<ZuglNode *>(o.m_object)->Unref();
        else
            static_cast<LcOaBase *>(o.m_object)->Unref();
    }
    m_gl_context.Clear();
}

// Gives an object its index in m_objects and takes one reference, at its first registration only.
// Registering A, B, A answers 0, 1, 0 and leaves two entries, each with one reference to release.
// ogl must match the pointer's real type, as it later picks the cast back from void*.
unsigned LcOpUndoWriteToken::RegisterObject(const void *object, int ogl)
{
    auto found = m_numbers.find(object);
    if (found != m_numbers.end())
        return found->second & ~kOglFlag;
    unsigned number = (unsigned)m_objects.size();
    if (ogl)
        static_cast<ZuglNode *>(const_cast<void *>(object))->Ref();
    else
        static_cast<LcOaBase *>(const_cast<void *>(object))->Ref();
    m_numbers[object] = number | (ogl ? kOglFlag : 0);
    m_objects.push_back(Object{const_cast<void *>(object), ogl});
    return number;
}

unsigned LcOpUndoWriteToken::WriteBase(LcOaBase *object)
{
    // Null takes no table entry; its number fails the reader's range check and so reads back as
    // null.
    return object ? RegisterObject(object, 0) : 0xFFFFFFFFu;
}

unsigned LcOpUndoWriteToken::WriteOgl(ZuglNode *node)
{
    return node ? RegisterObject(node, 1) : 0xFFFFFFFFu;
}

// Writes the count, then a kind word and the object for each entry. Numbers are not written: an
// object's place in the table is its number, so the order of m_objects must be kept.
void LcOpUndoWriteToken::WriteObjects()
{
    m_stream.WriteNat32((unsigned)m_objects.size());
    for (Object &o : m_objects) {
        m_stream.WriteInt32(o.m_ogl ? eOBJECT_OGL : eOBJECT_BASE);
        if (o.m_ogl) {
            ZuglNode::Write(&m_stream, static_cast<ZuglNode *>(o.m_object));
            static_cast<ZuglNode *>(o.m_object)->Unref();
        } else {
            LcOaBase::Write(&m_stream, static_cast<LcOaBase *>(o.m_object));
            static_cast<LcOaBase *>(o.m_object)->Unref();
        }
    }
    // Both containers are cleared together: numbering starts again at 0, and the destructor finds
    // no reference already given up here.
    m_objects.clear();
    m_numbers.clear();
}

LcOpUndoReadToken::LcOpUndoReadToken(LcOpUndoBlockList *list, LcOpState *state, Action action)
    : LcOpElementReadContext(nullptr, action, state, RootOf(state), nullptr), m_list(list),
      m_sink(list, LcOpUndoPos(), LcOpUndoPos()), m_stream(&m_sink)
{
    // Format and version are those the write token sets, so that values are read in the form they
    // were written.
    const LcUStreamFormat *format = LcOaBase::GetStreamFormat();
    m_stream.SetFormat(format);
    if (format)
        m_stream.AddAvailableFormat(format);
    m_stream.SetFormatVersion(LcOaBase::eCURRENT_VERSION);
    m_stream.SetCurrentReadVersion(LcOaBase::eCURRENT_VERSION);
    LcOaBase::SetBaseStreamContext(&m_stream, &m_base_context);
    ZuglDB::SetStreamContext(&m_stream, &m_gl_context);
    RootPathLinkMap(&m_base_context, GetPartition());
    SetStream(&m_stream);
}

LcOpUndoReadToken::~LcOpUndoReadToken()
{
    // The stream stays begun between records.
    m_sink.CloseReadStream(&m_stream);
    SetStream(nullptr);
    ReleaseObjects();
    m_gl_context.Clear();
}

void LcOpUndoReadToken::ReleaseObjects()
{
    for (Object &o : m_objects) {
        if (o.m_ogl)
            static_cast<ZuglNode *>(o.m_object)->Unref();
        else
            static_cast<LcOaBase *>(o.m_object)->Unref();
    }
    m_objects.clear();
}

LcOaBase *LcOpUndoReadToken::ReadBase(unsigned number)
{
    // The kind is checked too, because the void* may only be cast back to the type it was stored
    // as.
    if (number >= m_objects.size() || m_objects[number].m_ogl)
        return nullptr;
    return static_cast<LcOaBase *>(m_objects[number].m_object);
}

ZuglNode *LcOpUndoReadToken::ReadOgl(unsigned number)
{
    if (number >= m_objects.size() || !m_objects[number].m_ogl)
        return nullptr;
    return static_cast<ZuglNode *>(m_objects[number].m_object);
}

void LcOpUndoReadToken::ReadObjects()
{
    // The former table goes first, so that numbers index the new one alone.
    ReleaseObjects();
    unsigned count = m_stream.ReadNat32();
    for (unsigned i = 0; i < count && !m_stream.IsError(); ++i) {
        int kind = m_stream.ReadInt32();
        if (m_stream.IsError())
            break;
        if (kind == eOBJECT_OGL) {
            ZuglNode *node = ZuglNode::Read(&m_stream);
            if (!node)
                break;
            // The table holds its own reference to each object until ReleaseObjects.
            node->Ref();
            m_objects.push_back(Object{node, 1});
        } else if (kind == eOBJECT_BASE) {
            LcOaBase *object = LcOaBase::Read(&m_stream);
            if (!object)
                break;
            object->Ref();
            m_objects.push_back(Object{object, 0});
        } else {
            m_stream.SetError(LcUStream::ePARSE_ERROR);
        }
    }
    // An object may read as null without a stream error, so the size is compared as well. With a
    // count of 3 and a null second object, the loop stops at size 1 and the table is emptied;
    // every number then reads as null, and none names an object from a partial table.
    if (m_stream.IsError() || m_objects.size() != count)
        ReleaseObjects();
}
