// Drawing-layer node base: reference counting, the process-wide type table,
// registration with the archive and persistence through it, and sizes.
#include "node/ZuglNode.h"

#include <cstdarg>
#include <vector>

#include "container/LcUInt32Vector.h"
#include "container/LcUVoidPtrDict.h"
#include "error/LcUComponent.h"
#include "error/LcUError.h"
#include "memory/LcUMemory.h"
#include "node/ZuglTypeEntry.h"
#include "stream/LcUReadStream.h"
#include "stream/LcUWriteStream.h"
#include "string/LcUString.h"

// Two growing tables, type number to entry and archive entry to type number, carry both
// registration and persistence. Registering a class that has a create function also asks the
// registry callback for an archive number, and the static stubs given with it forward to the
// object's own read or write methods. Write turns a node's type into that number, and Read uses
// the second table to tell whether the object it got is a node at all. The tables exist only
// between Initialise and Terminate, and a class gets an archive number only if the register
// callback was set before it registers.
int ZuglNode::m_class_type = 0;

namespace
{

LcUComponent s_component;

// Type number -> entry (slot 0 always null), and archive entry -> type number.
std::vector<ZuglTypeEntry *> *s_types = nullptr;
// 0 marks an entry that belongs to no node class. Several entries may map to one type, as the TK3
// and read-only ones do.
std::vector<int> *s_entry_types = nullptr;
ZuglNode::RegisterCallback s_register = nullptr;
ZuglNode::UnregisterCallback s_unregister = nullptr;
ZuglNode::ReleaseCallback s_release = nullptr;
// Archive entry -> reader of the read-only classes (null for other entries).
std::vector<ZuglNode::ReadCallback> *s_read_only = nullptr;

} // namespace

// ---------------------------------------------------------------------------
// Component

int ZuglNode::Initialise()
{
    if (s_component.Initialise("ZuglNode", "ZuglNode.cpp")) {
        LcUError::Initialise();
        LcUMemory::Initialise();
        LcUString::Initialise();
        // The null slot 0 lets type 0 mean "no type", so the first class registered gets 1.
        s_types = new std::vector<ZuglTypeEntry *>(1, nullptr);
        s_entry_types = new std::vector<int>();
        s_read_only = new std::vector<ReadCallback>();
        RegisterSubClass(&m_class_type, "ZuglNode", 0, nullptr);
    }
    return 1;
}

int ZuglNode::Terminate()
{
    if (s_component.Terminate()) {
        // Has to run while the tables still exist, since it finds its entry through them.
        UnregisterSubClass(&m_class_type);
        // Frees the entries of classes that are still registered; the slots of unregistered ones
        // are null, which delete accepts.
        for (ZuglTypeEntry *entry : *s_types)
            delete entry;
        delete s_types;
        delete s_entry_types;
        delete s_read_only;
        s_types = nullptr;
        s_entry_types = nullptr;
        s_read_only = nullptr;
        LcUString::Terminate();
        LcUMemory::Terminate();
        LcUError::Terminate();
    }
    return 1;
}

int ZuglNode::IsInitialised()
{
    return s_component.IsInitialised();
}

void ZuglNode::PostError(int severity, const char *format, ...)
{
    va_list args;
    va_start(args, format);
    LcUError::PostV(severity, &s_component, 0, nullptr, format, args);
    va_end(args);
}

// ---------------------------------------------------------------------------
// Objects

ZuglNode::~ZuglNode() = default;

int ZuglNode::GetType() const
{
    return m_class_type;
}

// Being noexcept, a null result makes the new expression yield null without running the
// constructor.
void *ZuglNode::operator new(std::size_t size) noexcept
{
    return LcUMemory::Alloc((unsigned)size, 4);
}

void ZuglNode::operator delete(void *p, std::size_t size)
{
    LcUMemory::Dealloc(p, (unsigned)size, 4);
}

// A count of 0 or 1 both end in deletion, so a node that was never referenced can be freed this
// way too.
void ZuglNode::Unref()
{
    if (m_ref_count > 1)
        --m_ref_count;
    else
        delete this;
}

// Lets a holder give up its reference and leave the node alive at count 0, for example to hand it
// to a caller. The count never drops below 0.
void ZuglNode::UnrefNoDelete()
{
    if (m_ref_count > 0)
        --m_ref_count;
}

// The types must match exactly, a subclass does not count, so EqualsImpl may cast other to its own
// class. other must not be null.
int ZuglNode::Equals(const ZuglNode *other) const
{
    if (other->GetType() != GetType())
        return 0;
    return EqualsImpl(other);
}

// Frees a node that nobody holds and leaves others as they were: a count of 0 goes to 1 and Unref
// deletes, while 2 goes to 3 and back to 2.
void ZuglNode::Release(ZuglNode *node)
{
    if (node) {
        node->Ref();
        node->Unref();
    }
}

unsigned ZuglNode::InternalSizeOf() const
{
    return (unsigned)sizeof(ZuglNode);
}
std::uint64_t ZuglNode::ExternalSizeOf(LcUVoidPtrDict *, int, Location) const
{
    return 0;
}
void ZuglNode::WriteContents(LcUWriteStream *) const {}
void ZuglNode::ReadContents(LcUReadStream *) {}
void ZuglNode::WriteContentsTK3(LcUWriteStream *) const {}
void ZuglNode::ReadContentsTK3(LcUReadStream *) {}

// ---------------------------------------------------------------------------
// Type table

ZuglTypeEntry *ZuglNode::GetEntry(int type)
{
    if (type <= 0 || !s_types || type >= (int)s_types->size())
        return nullptr;
    return (*s_types)[(size_t)type];
}

int ZuglNode::IsTypeValid(int type)
{
    return GetEntry(type) != nullptr;
}

const char *ZuglNode::GetTypeName(int type)
{
    ZuglTypeEntry *entry = GetEntry(type);
    return entry ? entry->m_name : nullptr;
}

int ZuglNode::GetTypeParent(int type)
{
    ZuglTypeEntry *entry = GetEntry(type);
    return entry && entry->m_parent ? entry->m_parent->m_type : 0;
}

// An unknown type counts as abstract. A class with a create function but no register callback has
// entry -1 and so is not abstract, though Write still refuses it.
int ZuglNode::IsTypeAbstract(int type)
{
    ZuglTypeEntry *entry = GetEntry(type);
    return !entry || entry->m_persistent_entry == 0;
}

int ZuglNode::GetEntryForType(int type)
{
    ZuglTypeEntry *entry = GetEntry(type);
    return entry ? entry->m_persistent_entry : 0;
}

int ZuglNode::GetTypeForEntry(int entry)
{
    if (entry < 0 || !s_entry_types || entry >= (int)s_entry_types->size())
        return 0;
    return (*s_entry_types)[(size_t)entry];
}

// A type is its own ancestor here; an unknown type gives 0.
int ZuglNode::IsTypeOfType(int type, int ancestor)
{
    for (ZuglTypeEntry *entry = GetEntry(type); entry; entry = entry->m_parent)
        if (entry->m_type == ancestor)
            return 1;
    return 0;
}

// Appends direct and indirect subclasses in ascending type number, without the type itself and
// without clearing out.
void ZuglNode::FindSubTypes(int type, int, LcUInt32Vector *out)
{
    if (!IsTypeValid(type))
        return;
    for (int t = 1; t < (int)s_types->size(); ++t)
        if (t != type && IsTypeOfType(t, type))
            out->PushBack(t);
}

void ZuglNode::SetRegisterCallbacks(RegisterCallback reg, UnregisterCallback unreg)
{
    s_register = reg;
    s_unregister = unreg;
}

void ZuglNode::SetReleaseCallback(ReleaseCallback release)
{
    s_release = release;
}

// ---------------------------------------------------------------------------
// Registration

void ZuglNode::RegisterSubClass(int *classType, const char *name, int parentType, CreateFunction create)
{
    if (!s_types)
        return;
    int size = (int)s_types->size();
    // A repeated registration only raises the count, and UnregisterSubClass must be called as
    // often to remove the class.
    if (*classType > 0 && *classType < size && (*s_types)[(size_t)*classType]) {
        ++(*s_types)[(size_t)*classType]->m_count;
        return;
    }
    // A class registered again takes its old number if that slot exists and is empty, otherwise
    // the next new one. With a table of size 3, an old number 2 is reused, but an old number 5
    // becomes 3.
    int type = *classType > 0 && *classType < size ? *classType : size;
    ZuglTypeEntry *entry = new ZuglTypeEntry;
    entry->m_type = type;
    entry->m_name = name;
    // The parent has to be registered first: an unknown parent number gives null, which ends the
    // ancestor chain here.
    entry->m_parent = GetEntry(parentType);
    entry->m_count = 1;
    if (type == size)
        s_types->push_back(entry);
    else
        (*s_types)[(size_t)type] = entry;
    *classType = type;
    entry->m_persistent_entry = create ? RegisterPersistentClass(name, WriteStub, create, ReadStub, type) : 0;
}

// Gives an already registered type a second archive entry with the TK3 stubs. Both entries map to
// the same type, so Read accepts either.
void ZuglNode::RegisterSubClassTK3(int type, const char *name, CreateFunction create)
{
    ZuglTypeEntry *entry = GetEntry(type);
    if (entry)
        entry->m_tk3_entry = RegisterPersistentClass(name, WriteStubTK3, create, ReadStubTK3, type);
}

void ZuglNode::UnregisterSubClass(int *classType)
{
    ZuglTypeEntry *entry = GetEntry(*classType);
    if (!entry)
        return;
    if (--entry->m_count > 0)
        return;
    // A class is unregistered from the archive with its last registration.
    if (entry->m_persistent_entry != 0)
        UnregisterPersistentClass(entry->m_persistent_entry);
    if (entry->m_tk3_entry != 0)
        UnregisterPersistentClass(entry->m_tk3_entry);
    (*s_types)[(size_t)entry->m_type] = nullptr;
    delete entry;
}

int ZuglNode::RegisterPersistentClass(const char *name, WriteCallback write, CreateFunction create,
                                      ReadCallback read, int type)
{
    if (!s_register)
        return -1;
    int entry = s_register(name, write, create, read, type);
    if (entry < 0)
        return entry;
    // Registry numbers may skip ahead, and the gap is filled with 0. With size 3 and entry 7 the
    // table grows to 8, and slots 3 to 6 stay unknown.
    if ((int)s_entry_types->size() <= entry)
        s_entry_types->resize((size_t)entry + 1, 0);
    (*s_entry_types)[(size_t)entry] = type;
    return entry;
}

int ZuglNode::RegisterReadOnlyClass(const char *name, int type, CreateFunction create, ReadCallback read)
{
    if (!name || !create || !read || !s_read_only || !IsTypeValid(type))
        return 0;
    // The registry gets the common stub instead of read, so that the node is tracked as being
    // read; the stub finds read by entry number. The type's own entry is untouched, so Write never
    // uses this one.
    const int entry = RegisterPersistentClass(name, nullptr, create, ReadStubReadOnly, type);
    if (entry <= 0)
        return entry;
    if ((int)s_read_only->size() <= entry)
        s_read_only->resize((size_t)entry + 1, nullptr);
    (*s_read_only)[(size_t)entry] = read;
    return entry;
}

void ZuglNode::UnregisterReadOnlyClass(int entry)
{
    // Ignores entries that are not read-only classes, so a second call with the same number does
    // nothing.
    if (!s_read_only || entry <= 0 || entry >= (int)s_read_only->size() || !(*s_read_only)[(size_t)entry])
        return;
    (*s_read_only)[(size_t)entry] = nullptr;
    UnregisterPersistentClass(entry);
}

void ZuglNode::UnregisterPersistentClass(int entry)
{
    // Only entries the registry gave (0 or more) are handed back.
    if (entry < 0)
        return;
    if (s_unregister)
        s_unregister(entry);
    // Cleared even without an unregister callback, so that Read no longer takes this entry for a
    // node.
    if (s_entry_types && entry < (int)s_entry_types->size())
        (*s_entry_types)[(size_t)entry] = 0;
}

// ---------------------------------------------------------------------------
// Persistence

int ZuglNode::WriteStub(LcUWriteStream *stream, int, const void *object)
{
    static_cast<const ZuglNode *>(object)->WriteContents(stream);
    return 1;
}

namespace
{

// The nodes whose contents this thread is reading right now, innermost last.
// A document that refers to one of them from inside its own contents is a
// cycle: the node is not complete, and nobody holds it yet, so handing it out
// would let a failing reader free it while its contents are still being read.
thread_local std::vector<const ZuglNode *> t_reading;

// Tied to scope so that the push and pop stay paired on every way out of a stub, and nested reads
// unwind innermost first.
struct ReadingScope
{
    explicit ReadingScope(const ZuglNode *node) { t_reading.push_back(node); }
    ~ReadingScope() { t_reading.pop_back(); }
    ReadingScope(const ReadingScope &) = delete;
    ReadingScope &operator=(const ReadingScope &) = delete;
};

bool IsBeingRead(const ZuglNode *node)
{
    for (const ZuglNode *n : t_reading) {
        if (n == node)
            return true;
    }
    return false;
}

} // namespace

int ZuglNode::ReadStub(LcUReadStream *stream, int, void *object)
{
    // Must come before ReadContents, which may read further nodes through Read and meet this one
    // again.
    ReadingScope scope(static_cast<ZuglNode *>(object));
    static_cast<ZuglNode *>(object)->ReadContents(stream);
    return 1;
}

int ZuglNode::WriteStubTK3(LcUWriteStream *stream, int, const void *object)
{
    static_cast<const ZuglNode *>(object)->WriteContentsTK3(stream);
    return 1;
}

int ZuglNode::ReadStubTK3(LcUReadStream *stream, int, void *object)
{
    ReadingScope scope(static_cast<ZuglNode *>(object));
    static_cast<ZuglNode *>(object)->ReadContentsTK3(stream);
    return 1;
}

int ZuglNode::ReadStubReadOnly(LcUReadStream *stream, int entry, void *object)
{
    ReadCallback read = s_read_only && entry > 0 && entry < (int)s_read_only->size()
                            ? (*s_read_only)[(size_t)entry]
                            : nullptr;
    if (!read) {
        stream->SetError(LcUStream::eUNREADABLE_ENTRY);
        return 0;
    }
    ReadingScope scope(static_cast<ZuglNode *>(object));
    return read(stream, entry, static_cast<ZuglNode *>(object));
}

void ZuglNode::Write(LcUWriteStream *stream, const ZuglNode *node)
{
    if (!node) {
        stream->WriteObjectExt(nullptr, 0, nullptr);
        return;
    }
    // Abstract (0), written without callbacks (-1) or refused by the
    // registry (negative): nothing can be written.
    int entry = GetEntryForType(node->GetType());
    if (entry <= 0) {
        stream->SetError(LcUStream::eEXTENSION_CONFLICT);
        return;
    }
    stream->WriteObjectExt(node, entry, nullptr);
}

// The type is given by the caller rather than taken from the node, and its TK3 entry decides the
// layout written.
void ZuglNode::WriteTK3(LcUWriteStream *stream, const ZuglNode *node, int type)
{
    if (!node) {
        stream->WriteObjectExt(nullptr, 0, nullptr);
        return;
    }
    ZuglTypeEntry *entry = GetEntry(type);
    int tk3 = entry ? entry->m_tk3_entry : 0;
    if (tk3 <= 0) {
        stream->SetError(LcUStream::eEXTENSION_CONFLICT);
        return;
    }
    stream->WriteObjectExt(node, tk3, nullptr);
}

ZuglNode *ZuglNode::Read(LcUReadStream *stream)
{
    int entry = -1;
    void *object = stream->ReadObjectExt(&entry, nullptr);
    // Null can be a stored null node or a failed read; only the stream's error state tells them
    // apart.
    if (!object)
        return nullptr;
    ZuglNode *node = static_cast<ZuglNode *>(object);
    // Checked before anything that could release the node. Until the entry is known to be ours,
    // the pointer is only compared, not followed.
    if (IsBeingRead(node)) {
        stream->SetError(LcUStream::ePARSE_ERROR);
        return nullptr;
    }
    if (GetTypeForEntry(entry) == 0) {
        // Not one of ours. A fresh definition is freed by the registry that
        // made it, as nobody else will ever hold it; a reference names an
        // object its first reader owns (possibly one still being read), so
        // it is left alone.
        stream->SetError(LcUStream::eWRONG_ENTRY);
        if (s_release && !stream->WasLastObjectReference())
            s_release(entry, object);
        return nullptr;
    }
    if (stream->IsError()) {
        // Frees a partly read node that nobody holds, but only balances the count of one that has
        // other holders.
        Release(node);
        return nullptr;
    }
    return node;
}

// A null result from Read passes through without a new error, so a stored null is accepted for any
// type.
ZuglNode *ZuglNode::ReadChecked(LcUReadStream *stream, int type)
{
    ZuglNode *node = Read(stream);
    if (node && !node->IsOfType(type)) {
        stream->SetError(LcUStream::eWRONG_ENTRY);
        Release(node);
        return nullptr;
    }
    return node;
}

// ---------------------------------------------------------------------------
// Sizes

std::uint64_t ZuglNode::SizeOf(int type, Location location) const
{
    LcUVoidPtrDict visited;
    return CalcSizeOf(&visited, type, location);
}

std::uint64_t ZuglNode::CalcSizeOf(LcUVoidPtrDict *visited, int type, Location location) const
{
    void *found = nullptr;
    if (visited->Find(this, &found))
        return 0;
    // Entered before the contents are measured, so that a shared node counts once and a cycle
    // ends.
    visited->Enter(this, nullptr);
    std::uint64_t external = ExternalSizeOf(visited, type, location);
    // The type filters only the node's own size; what it refers to is still added. With 40
    // internal and 100 external bytes, a matching node or type 0 gives 140, another type 100.
    if (type != 0 && !IsOfType(type))
        return external;
    return external + InternalSizeOf();
}
