// The class registry, the document stream format and the graph entry points
// of the scene model's persistent objects.
#include "object/LcOaBase.h"

#include <cxxabi.h>

#include <cctype>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <string>
#include <typeinfo>
#include <vector>

#include "container/LcUInt32Vector.h"
#include "container/LcUVoidPtrDict.h"
#include "error/LcUComponent.h"
#include "error/LcUError.h"
#include "memory/LcUMemory.h"
#include "name/LcOaName.h"
#include "node/ZuglDB.h"
#include "node/ZuglNode.h"
#include "object/LcOaBaseStreamContext.h"
#include "stream/LcUReadStream.h"
#include "stream/LcUStream.h"
#include "stream/LcUStreamExtData.h"
#include "stream/LcUStreamFormat.h"
#include "stream/LcUWriteStream.h"
#include "string/LcUString.h"
#include "string/LcUStringBuffer.h"

// Keeps two linked registries: type records, numbered by type and chained to their parents, and
// stream format entries, numbered by class identifier, with the callbacks that store and load a
// class. Initialise must run before classes register, since registration quietly does nothing
// without the tables. Write sends an object through the write proxies of its type and then to the
// stream, with WriteStub as the callback for its contents; Read and ReadStub mirror this and apply
// read proxies to older documents. Per-thread stacks of the objects in progress stop cycles and
// excessive depth in both directions.
int LcOaBase::m_class_type = 0;

namespace
{

// Documents carry these identifiers: the table is part of the file format.
const char *const kFixedClassNames[LcOaBase::eNUM_FIXED_CLASSES] = {"LcOaBad",
                                                                    "LcOa_LcOcStaticGroup",
                                                                    "LcOa_LcOcStaticLeaf",
                                                                    "LcOa_csMaterial",
                                                                    "LcOa_csAppearance",
                                                                    "LcOa_csCoordSet3f",
                                                                    "LcOa_csNormalSet3f",
                                                                    "LcOa_csNormalSet3s",
                                                                    "LcOa_csColorSet3f",
                                                                    "LcOa_csColorSet4f",
                                                                    "LcOa_csTexCoordSet2f",
                                                                    "LcOa_csIndexSet",
                                                                    "LcOa_csTriStripSet",
                                                                    "LcOaCoreShape",
                                                                    "LcOaRunTranslation",
                                                                    "LcOaRunTransRot",
                                                                    "LcOaRunTransRotScale",
                                                                    "LcOaRunMatrix",
                                                                    "LcOaNodeModified",
                                                                    "LcOaGroupModified",
                                                                    "LcOaUnknownAttribute",
                                                                    "LcOaUnknownNode",
                                                                    "LcOaExGeometry",
                                                                    "LcOaUnknownGeometry",
                                                                    "LcOaUnknownGraph",
                                                                    "LcOaGroup",
                                                                    "LcOaUnknownLight",
                                                                    "LcOaDistantLight",
                                                                    "LcOaPointLight",
                                                                    "LcOaSpotLight",
                                                                    "LcOaUnknownMaterial",
                                                                    "LcOaExMaterial",
                                                                    "LcOaPartition",
                                                                    "LcOaSemanticPriority",
                                                                    "LcOaUnknownSemanticPriority",
                                                                    "LcOaExSemanticPriority",
                                                                    "LcOaTransform",
                                                                    "LcOaUnknownTransform",
                                                                    "LcOaExBaseTransform",
                                                                    "LcOaExTransform",
                                                                    "LcOaExTrans",
                                                                    "LcOaExTransRot",
                                                                    "LcOaUnknownShape",
                                                                    "LcOaSensor",
                                                                    "LcOaPath",
                                                                    "LcOpCsbMaterial",
                                                                    "LcOpCsbGeometry",
                                                                    "LcOpCsbTransform",
                                                                    "LcOlRLGeometry",
                                                                    "LcOlRLMaterial",
                                                                    "LcOlRLTransform",
                                                                    "LcOlRLGraph",
                                                                    "LcOaRefMultiString",
                                                                    "LcOaExGroup",
                                                                    "ZuglMaterial",
                                                                    "ZuglAppearance",
                                                                    "ZuglColorSet3f",
                                                                    "ZuglColorSet4f",
                                                                    "ZuglColorSet4ub",
                                                                    "ZuglNormalSet3f",
                                                                    "ZuglCoordSet3f",
                                                                    "ZuglTexCoordSet2f",
                                                                    "ZuglTriStripSet",
                                                                    "LcOaPassiveAttribute",
                                                                    "LcOaNat64Attribute",
                                                                    "LcOaUnknownNat64Attribute",
                                                                    "LcOaExNat64Attribute",
                                                                    "LcOaExAnonNat64Attribute",
                                                                    "LcOaNameAttribute",
                                                                    "LcOaUnknownNameAttribute",
                                                                    "LcOaExNameAttribute",
                                                                    "LcOaExGeometryAttribute",
                                                                    "LcOaRunDynamicTransform",
                                                                    "LcOaRunPath",
                                                                    "LcOaTextAttribute",
                                                                    "LcOaUnknownTextAttribute",
                                                                    "LcOaExTextAttribute",
                                                                    "LcOaURLAttribute",
                                                                    "LcOaUnknownURLAttribute",
                                                                    "LcOaExURLAttribute",
                                                                    "ZuglPointSet",
                                                                    "ZuglLineStripSet",
                                                                    "LcOaName",
                                                                    "LcOaData",
                                                                    "LcOaPropertyAttribute",
                                                                    "LcOaUnknownPropertyAttribute",
                                                                    "LcOaExPropertyAttribute",
                                                                    "ZuglCacheNode",
                                                                    "LcOaBinaryAttribute",
                                                                    "LcOpElementRecord",
                                                                    "LcOaPublishAttribute",
                                                                    "LcOaUnknownPublishAttribute",
                                                                    "LcOaExPublishAttribute",
                                                                    "ZuglGeomRef",
                                                                    "ZuglTriStripSet4",
                                                                    "ZuglLineStripSet4",
                                                                    "ZuglPointSet4",
                                                                    "LcOaVistrelMaterialAttribute",
                                                                    "LcOaVistrelTextureSpaceAttribute",
                                                                    "LcOaMultiGeometry"};

// A proxy turns an object into the form another format version needs. Each record carries one
// direction: the registering functions set either m_write or m_read and leave the other null, so
// loops over the list must test the pointer they want.
struct Proxy
{
    int m_version;
    LcOaBase::WriteProxy m_write;
    LcOaBase::ReadProxy m_read;
};

// One registered class. The name pointer is kept without a copy, so the string must outlive the
// registration, and m_parent points straight at another record, so a parent should stay registered
// as long as its subclasses.
struct TypeRecord
{
    int m_type;
    const char *m_name;
    TypeRecord *m_parent;
    // Zero means the class has no stream entry and counts as abstract. That is possible because
    // identifier 0 belongs to the first fixed name, LcOaBad.
    int m_class_id;
    int m_count;
    // Sorted by ascending version; Write and Read depend on this to apply the steps from older to
    // newer.
    std::vector<Proxy> m_proxies;
};

// What kind of object an identifier's create function makes, so that a
// reader knows whether it may treat the object as an LcOaBase and how to
// free one that nobody will hold.
enum EntryKind : unsigned char
{
    eKIND_NONE = 0,
    eKIND_BASE = 1, // an LcOaBase
    eKIND_ZUGL = 2, // a drawing-layer node
    eKIND_OTHER = 3 // a raw class that is no LcOaBase (names, element records)
};

LcUComponent s_component;
// -1 means that no slot is held; the stream context functions then do nothing or return null.
int s_slot = -1;
// Indexed by type number. Index 0 is a null filler, and the place of an unregistered class is null
// too, so lookups should go through GetRecord.
std::vector<TypeRecord *> *s_types = nullptr;
LcUStreamFormat *s_format = nullptr;
// This table and s_entry_kinds run parallel to the entries of s_format: whatever changes the
// number of entries must resize the two along with it, or an identifier would index the wrong row.
std::vector<int> *s_entry_types = nullptr;
std::vector<unsigned char> *s_entry_kinds = nullptr;
char s_format_name[32];
// Objects whose contents are being read on this thread, innermost last.
thread_local std::vector<const LcOaBase *> s_reading;
// Objects whose contents are being written on this thread, innermost last.
thread_local std::vector<const LcOaBase *> s_writing;

// Gives null for type 0, a negative number, one past the table, an unregistered class, and before
// Initialise. The type queries rest on this and need no range checks of their own.
TypeRecord *GetRecord(int type)
{
    if (!s_types || type <= 0 || type >= (int)s_types->size())
        return nullptr;
    return (*s_types)[(size_t)type];
}

// A linear search is enough because ReadStub never lets the stack grow beyond eMAX_READ_DEPTH.
int IsBeingRead(const LcOaBase *object)
{
    for (const LcOaBase *reading : s_reading)
        if (reading == object)
            return 1;
    return 0;
}

// Finds objects whose WriteContents has not returned yet. An object already finished is not on the
// stack, so a shared object may be referred to again, while a reference to an enclosing object is
// recognised as a cycle.
int IsBeingWritten(const LcOaBase *object)
{
    for (const LcOaBase *writing : s_writing)
        if (writing == object)
            return 1;
    return 0;
}

// Release functions of raw classes, by class identifier.
std::vector<LcOaBase::ReleaseFunction> &EntryReleases()
{
    // Built on first use, so a release function can be set at any time. The table is not part of
    // what Terminate deletes; UnregisterPersistentClass clears single places in it.
    static std::vector<LcOaBase::ReleaseFunction> releases;
    return releases;
}

// Unknown identifiers, including the -1 that Read starts with, come out as eKIND_NONE, which Read
// refuses like any other kind that is not eKIND_BASE.
int EntryKindOf(int classId)
{
    if (!s_entry_kinds || classId < 0 || classId >= (int)s_entry_kinds->size())
        return eKIND_NONE;
    return (*s_entry_kinds)[(size_t)classId];
}

void SetBadData(LcUStream *stream)
{
    // An error already set is kept, so the first cause is the one reported.
    if (!stream->IsError())
        stream->SetError(LcUStream::ePARSE_ERROR);
}

// Parses an integer the way "%d" does: blanks, an optional sign, digits;
// whatever follows is ignored.
int ParseVersionNumber(const char *text, int *value)
{
    // The cast matters: isspace is undefined for negative values, which a plain char can hold for
    // bytes above 127.
    while (*text && std::isspace((unsigned char)*text))
        ++text;
    int negative = 0;
    // The sign is consumed by hand because from_chars does not accept a leading plus. Blanks are
    // skipped above for the same reason: from_chars does not skip them.
    if (*text == '+' || *text == '-')
        negative = *text++ == '-';
    const char *end = text + std::strlen(text);
    long long number = 0;
    auto result = std::from_chars(text, end, number);
    // Fails on text without digits and on a number too large for long long. For " 42b" the number
    // is 42 and the parse stops at the b, which is no error.
    if (result.ec != std::errc() || result.ptr == text)
        return 0;
    if (negative)
        number = -number;
    // The limits are symmetric, so -2147483648 is refused although an int could hold it.
    if (number < -2147483647LL || number > 2147483647LL)
        return 0;
    *value = (int)number;
    return 1;
}

// Accepts the words of the older versions; the current word is matched by
// the stream before this is asked.
int AcceptEarlierVersion(const LcUStreamFormat *, const char *word, int *version)
{
    if (!word)
        return 0;
    static const char kPrefix[] = "tarnwick:";
    // A word such as "tarnwick:40" gives version 40, while "tarnwick:72" parses but lies outside
    // the range and is refused at once. A prefix with no number after it falls through to the
    // table below, where nothing can match it.
    if (std::strncmp(word, kPrefix, sizeof(kPrefix) - 1) == 0) {
        int number = 0;
        if (ParseVersionNumber(word + sizeof(kPrefix) - 1, &number)) {
            if (number >= 6 && number <= 71) {
                *version = number;
                return 1;
            }
            return 0;
        }
    }
    static const struct
    {
        const char *m_word;
        int m_version;
    } kLegacy[] = {
        {"zumodel-3.0", 5}, {"zumodel-1.4", 3}, {"zumodel-1.3a", 2}, {"zumodel-1.3", 1}, {"zumodel-1.2", 0}};
    // These words stand for the versions below 6, which the numbered form does not accept. Version
    // 4 has no word, so no document can announce it.
    for (const auto &legacy : kLegacy)
        if (std::strcmp(word, legacy.m_word) == 0) {
            *version = legacy.m_version;
            return 1;
        }
    return 0;
}

// Binds a class to an identifier in the stream format and returns it, or -1 without a format or a
// name. A name in the fixed table takes its place there, so "LcOa_csMaterial" gets 3 in each run
// whatever the order of registration. Other names get the next free number at the end, which
// depends on that order.
int RegisterEntry(const char *name, LcOaBase::WriteFunction write, LcOaBase::CreateFunction create,
                  LcOaBase::ReadFunction read, int type, unsigned char kind)
{
    if (!s_format || !name)
        return -1;
    int id = -1;
    for (int i = 0; i < LcOaBase::eNUM_FIXED_CLASSES; ++i)
        if (std::strcmp(kFixedClassNames[i], name) == 0) {
            id = i;
            break;
        }
    if (id < 0) {
        // The new identifier equals the old entry count. The format and both side tables must grow
        // by one together, before SetEntry and the two assignments below index them.
        id = s_format->GetNumEntries();
        s_format->SetNumEntries(id + 1);
        s_entry_types->push_back(0);
        s_entry_kinds->push_back(eKIND_NONE);
    }
    s_format->SetEntry(id, write, create, read, name, LcUStreamFormatEntry::ePARENT_BASE);
    (*s_entry_types)[(size_t)id] = type;
    (*s_entry_kinds)[(size_t)id] = kind;
    return id;
}

// The drawing layer registers its classes through these.
int RegisterZuglClass(const char *name, ZuglNode::WriteCallback write, ZuglNode::CreateFunction create,
                      ZuglNode::ReadCallback read, int type)
{
    // The type passed here is the drawing layer's own number; the kind marks it so that
    // GetTypeForEntry does not give it out as one of ours.
    return RegisterEntry(name, write, create, read, type, eKIND_ZUGL);
}

void UnregisterZuglClass(int classId)
{
    LcOaBase::UnregisterPersistentClass(classId);
}

void FreeRecord(TypeRecord *record)
{
    delete record;
}

} // namespace

// ---------------------------------------------------------------------------
// Object basics

LcOaBase::~LcOaBase() = default;

int LcOaBase::GetType() const
{
    return m_class_type;
}

unsigned LcOaBase::InternalSizeOf() const
{
    return sizeof(LcOaBase);
}

std::uint64_t LcOaBase::ExternalSizeOf(LcUVoidPtrDict *, int, Location) const
{
    return 0;
}

void LcOaBase::WriteContents(LcUWriteStream *) const {}

void LcOaBase::ReadContents(LcUReadStream *) {}

// Returning 0 tells Read that the data was not taken, and Read then drops its reference. An
// override that keeps the data must return nonzero, or it will be released under it.
int LcOaBase::SetExtData(LcUStreamExtData *)
{
    return 0;
}

LcUStreamExtData *LcOaBase::GetExtData() const
{
    return nullptr;
}

// A count of 0 is treated like 1: an object that nobody has referenced yet is deleted by a single
// Unref.
void LcOaBase::Unref()
{
    if (m_ref_count > 1)
        --m_ref_count;
    else
        delete this;
}

// Frees an object that has no holder and leaves a held one alone. A count of 0 goes to 1 and the
// Unref deletes the object; a count of 2 goes to 3 and back to 2. Reading and proxy code uses this
// on objects that may or may not have been adopted elsewhere.
void LcOaBase::TakeAndRelease(LcOaBase *object)
{
    if (object) {
        object->Ref();
        object->Unref();
    }
}

// Because this is declared noexcept, a null from the allocator makes the whole new expression
// yield null without running the constructor. Code that creates objects must therefore test the
// result instead of expecting an exception.
void *LcOaBase::operator new(std::size_t size) noexcept
{
    return LcUMemory::Alloc((unsigned)size, 8);
}

void LcOaBase::operator delete(void *block, std::size_t size)
{
    // The allocator is given the size and the alignment of 8 again, and both must match what
    // operator new asked for.
    if (block)
        LcUMemory::Dealloc(block, (unsigned)size, 8);
}

std::uint64_t LcOaBase::SizeOf(int type, Location where) const
{
    // The visited set lives for one call, so two calls on overlapping graphs each count the shared
    // part.
    LcUVoidPtrDict visited;
    return CalcSizeOf(&visited, type, where);
}

// The type filter applies to the object's own size alone; what it refers to is still walked, so
// matching objects below one that does not match are counted. Type 0 counts every object reached.
std::uint64_t LcOaBase::CalcSizeOf(LcUVoidPtrDict *visited, int type, Location where) const
{
    if (visited->Find(this, nullptr))
        return 0;
    // The object is marked before its parts are visited, so a path leading back to it adds 0
    // instead of recursing for ever, and a part shared by two parents is counted once.
    visited->Enter(this, nullptr);
    std::uint64_t size = ExternalSizeOf(visited, type, where);
    if (type == 0 || IsOfType(type))
        size += InternalSizeOf();
    return size;
}

LcUComponent *LcOaBase::GetComponent()
{
    return &s_component;
}

// ---------------------------------------------------------------------------
// Start-up

int LcOaBase::Initialise()
{
    // The setup runs when the component reports that it is needed; the function returns 1 either
    // way. The lower layers come first because the stream slot, the strings and the tables below
    // rely on them.
    if (s_component.Initialise("LcOaBase", "LcOaBase.cpp")) {
        LcUError::Initialise();
        LcUMemory::Initialise();
        LcUString::Initialise();
        LcUStream::Initialise();
        s_slot = LcUStream::RegisterUserData();
        s_types = new std::vector<TypeRecord *>;
        // Fills index 0, so that 0 can mean "no type" and real numbers start at 1.
        s_types->push_back(nullptr);
        // The root class has class identifier 0, so it is abstract and cannot be stored itself.
        s_types->push_back(new TypeRecord{1, "LcOaBase", nullptr, 0, 1, {}});
        m_class_type = 1;
        LcUStringBuffer name;
        name.Format("tarnwick:%d", (int)eCURRENT_VERSION);
        // At most 31 characters are copied into a static buffer of 32 that starts out zeroed, so
        // the last byte stays a terminator.
        std::strncpy(s_format_name, name.GetString(), sizeof(s_format_name) - 1);
        s_format = new LcUStreamFormat(s_format_name, 1);
        s_format->SetVersion(eCURRENT_VERSION);
        // The fixed identifiers are reserved before any class registers. Classes that are not in
        // the table are thus numbered from eNUM_FIXED_CLASSES upwards and cannot take a reserved
        // number.
        s_format->SetNumEntries(eNUM_FIXED_CLASSES);
        s_format->SetEarlierVersionCB(AcceptEarlierVersion);
        s_entry_types = new std::vector<int>(eNUM_FIXED_CLASSES, 0);
        s_entry_kinds = new std::vector<unsigned char>(eNUM_FIXED_CLASSES, eKIND_NONE);
        // Must follow the creation of the format and both side tables: the drawing layer registers
        // through RegisterEntry, which returns -1 without a format and writes to those tables with
        // one.
        ZuglDB::Initialise(RegisterZuglClass, UnregisterZuglClass);
        // A drawing-layer reader that meets one of our objects where it
        // expects a node hands it back here to be freed.
        ZuglNode::SetReleaseCallback(ReleaseReadObject);
    }
    return 1;
}

int LcOaBase::Terminate()
{
    if (s_component.Terminate()) {
        // The teardown runs against the order of Initialise. The drawing layer goes while the
        // format and the entry tables still exist, because unregistering its classes clears
        // entries in them.
        ZuglNode::SetReleaseCallback(nullptr);
        ZuglDB::Terminate();
        int type = m_class_type;
        UnregisterSubClass(&type);
        // Records of classes that are still registered are freed here. Their parent may be gone
        // already, the root among them, which does no harm because FreeRecord does not look at
        // m_parent. Empty places hold null, and deleting null does nothing.
        if (s_types)
            for (TypeRecord *record : *s_types)
                FreeRecord(record);
        delete s_types;
        s_types = nullptr;
        delete s_format;
        s_format = nullptr;
        delete s_entry_types;
        s_entry_types = nullptr;
        delete s_entry_kinds;
        s_entry_kinds = nullptr;
        m_class_type = 0;
        // The slot has to be given back before LcUStream is terminated.
        if (s_slot >= 0)
            LcUStream::UnregisterUserData(s_slot);
        s_slot = -1;
        LcUStream::Terminate();
        LcUString::Terminate();
        LcUMemory::Terminate();
        LcUError::Terminate();
    }
    return 1;
}

int LcOaBase::IsInitialised()
{
    return s_component.IsInitialised();
}

// ---------------------------------------------------------------------------
// Registration

void LcOaBase::RegisterSubClass(int *classType, const char *name, int parentType, CreateFunction create)
{
    if (!s_types)
        return;
    int size = (int)s_types->size();
    // A repeated registration just raises the count, and each one needs its own
    // UnregisterSubClass. Name, parent and create function of the later call are ignored.
    if (*classType > 0 && *classType < size && (*s_types)[(size_t)*classType]) {
        ++(*s_types)[(size_t)*classType]->m_count;
        return;
    }
    // A class that was unregistered and comes back keeps its old number, since UnregisterSubClass
    // leaves the caller's variable unchanged. With a table of size 5, a variable holding 3 whose
    // place is empty gets 3 again, while a variable holding 0 gets 5.
    int type = *classType > 0 && *classType < size ? *classType : size;
    // The parent must be registered before its subclasses: an unknown parent type gives a null
    // parent, and the new class would then not count as derived from anything.
    TypeRecord *record = new TypeRecord{type, name, GetRecord(parentType), 0, 1, {}};
    if (type == size)
        s_types->push_back(record);
    else
        (*s_types)[(size_t)type] = record;
    *classType = type;
    // Without a create function the class keeps identifier 0 and is abstract. Write refuses its
    // objects unless a proxy replaces them.
    if (create)
        record->m_class_id = RegisterPersistentClass(name, WriteStub, create, ReadStub, type);
}

void LcOaBase::UnregisterSubClass(int *classType)
{
    TypeRecord *record = GetRecord(*classType);
    if (!record)
        return;
    if (record->m_class_id != 0)
        UnregisterPersistentClass(record->m_class_id);
    // Other registrations may still need the record. Once the count reaches 0 the place is set to
    // null instead of being erased, because erasing would shift the numbers of the types after it.
    if (--record->m_count > 0)
        return;
    (*s_types)[(size_t)record->m_type] = nullptr;
    FreeRecord(record);
}

int LcOaBase::RegisterPersistentClass(const char *name, WriteFunction write, CreateFunction create,
                                      ReadFunction read, int type)
{
    // A nonzero type is a promise that the create function makes an LcOaBase, since readers cast
    // on the strength of this kind. Raw classes must pass 0; Read refuses their objects and frees
    // them through SetReleaseFunction.
    return RegisterEntry(name, write, create, read, type, type != 0 ? eKIND_BASE : eKIND_OTHER);
}

void LcOaBase::SetReleaseFunction(int classId, ReleaseFunction release)
{
    // Identifier 0 and failed registrations, which give -1, are ignored. The table grows as
    // needed, and the places between stay null, meaning no release function.
    if (classId <= 0)
        return;
    std::vector<ReleaseFunction> &releases = EntryReleases();
    if ((size_t)classId >= releases.size())
        releases.resize((size_t)classId + 1, nullptr);
    releases[(size_t)classId] = release;
}

void LcOaBase::UnregisterPersistentClass(int classId)
{
    if (!s_format || classId < 0 || classId >= s_format->GetNumEntries())
        return;
    // The identifier may be given to another class later, so the old release function must not
    // stay behind and be called on a foreign object.
    SetReleaseFunction(classId, nullptr);
    s_format->SetEntry(classId, nullptr, nullptr, nullptr, nullptr, LcUStreamFormatEntry::ePARENT_NOT_SET);
    s_format->EditEntry(classId)->m_read_as = -1;
    (*s_entry_types)[(size_t)classId] = 0;
    (*s_entry_kinds)[(size_t)classId] = eKIND_NONE;
    int count = s_format->GetNumEntries();
    // Just the empty run at the end is cut off. A gap in the middle stays, because later
    // identifiers are held in type records and must not move. The fixed identifiers are never cut.
    while (count - 1 > eNUM_FIXED_CLASSES && !s_format->GetEntry(count - 1).m_write)
        --count;
    if (count != s_format->GetNumEntries()) {
        s_format->SetNumEntries(count);
        s_entry_types->resize((size_t)count);
        s_entry_kinds->resize((size_t)count);
    }
}

void LcOaBase::RegisterWriteProxy(int type, WriteProxy proxy, int version)
{
    TypeRecord *record = GetRecord(type);
    if (!record)
        return;
    // Finds the first proxy that is not older than the new one; inserting there keeps the list in
    // ascending order.
    auto at = record->m_proxies.begin();
    while (at != record->m_proxies.end() && at->m_version < version)
        ++at;
    // When the entry found already writes for this version, the earlier registration wins and the
    // new one is dropped.
    if (at != record->m_proxies.end() && at->m_version == version && at->m_write)
        return;
    record->m_proxies.insert(at, Proxy{version, proxy, nullptr});
}

void LcOaBase::RegisterReadProxy(int type, ReadProxy proxy, int version)
{
    TypeRecord *record = GetRecord(type);
    if (!record)
        return;
    auto at = record->m_proxies.begin();
    while (at != record->m_proxies.end() && at->m_version < version)
        ++at;
    // Several read proxies may share a version. A later registration goes in front of the earlier
    // ones and is therefore asked first.
    record->m_proxies.insert(at, Proxy{version, nullptr, proxy});
}

// ---------------------------------------------------------------------------
// Type queries

int LcOaBase::IsTypeOfType(int type, int ancestor)
{
    // Climbs from the type to the root. A type counts as its own ancestor, and an unregistered
    // type has none, so the answer for it is 0.
    for (TypeRecord *record = GetRecord(type); record; record = record->m_parent)
        if (record->m_type == ancestor)
            return 1;
    return 0;
}

int LcOaBase::IsTypeValid(int type)
{
    return GetRecord(type) != nullptr;
}

const char *LcOaBase::GetTypeName(int type)
{
    TypeRecord *record = GetRecord(type);
    return record ? record->m_name : nullptr;
}

int LcOaBase::GetTypeParent(int type)
{
    TypeRecord *record = GetRecord(type);
    return record && record->m_parent ? record->m_parent->m_type : 0;
}

// The result 0 covers both an unknown type and an abstract one; IsTypeValid tells them apart.
int LcOaBase::GetEntryForType(int type)
{
    TypeRecord *record = GetRecord(type);
    return record ? record->m_class_id : 0;
}

int LcOaBase::GetTypeForEntry(int classId)
{
    if (!s_entry_types || classId < 0 || classId >= (int)s_entry_types->size())
        return 0;
    // A drawing-layer entry records the drawing layer's own type number,
    // which counts in another tree: read as one of ours it could name any
    // class here, a node among them.
    if (EntryKindOf(classId) != eKIND_BASE)
        return 0;
    return (*s_entry_types)[(size_t)classId];
}

int LcOaBase::IsTypeAbstract(int type)
{
    TypeRecord *record = GetRecord(type);
    return !record || record->m_class_id == 0;
}

// Appends to out without clearing it, and leaves out the type itself. With flag set, an abstract
// starting type yields nothing at all, although its subtypes may be storable. The validity test
// also covers the time before Initialise, when s_types is null.
void LcOaBase::FindSubTypes(int type, int flag, LcUInt32Vector *out)
{
    if (!IsTypeValid(type) || (flag && IsTypeAbstract(type)))
        return;
    for (int t = 1; t < (int)s_types->size(); ++t)
        if (t != type && IsTypeOfType(t, type))
            out->PushBack(t);
}

const char *LcOaBase::GetFixedClassName(int classId)
{
    return classId >= 0 && classId < eNUM_FIXED_CLASSES ? kFixedClassNames[classId] : nullptr;
}

const LcUStreamFormat *LcOaBase::GetStreamFormat()
{
    return s_format;
}

void LcOaBase::VersionToVersionString(int version, LcUStringBuffer *out)
{
    // Versions without a branch below leave the string empty. Versions 0, 1 and 2 are among them,
    // although AcceptEarlierVersion recognises their words when reading.
    out->SetString("");
    if (version == eCURRENT_VERSION && s_format)
        out->SetString(s_format->GetName());
    else if (version >= 6 && version <= 71)
        out->Format("tarnwick:%d", version);
    else if (version == 5)
        out->SetString("zumodel-3.0");
    else if (version == 3)
        out->SetString("zumodel-1.4");
}

void LcOaBase::SetBaseStreamContext(LcUStream *stream, LcOaBaseStreamContext *context)
{
    if (s_slot >= 0)
        stream->SetUserData(s_slot, context);
}

LcOaBaseStreamContext *LcOaBase::GetBaseStreamContext(LcUStream *stream)
{
    // Null before Initialise, so callers must be ready to work without a context; Write and Read
    // then skip their proxies.
    return s_slot >= 0 ? static_cast<LcOaBaseStreamContext *>(stream->GetUserData(s_slot)) : nullptr;
}

// ---------------------------------------------------------------------------
// Writing and reading references

int LcOaBase::WriteStub(LcUWriteStream *stream, int, const void *object)
{
    // A graph nested deeper than a reader accepts would make a document
    // that cannot be opened: refuse it while writing.
    if (s_writing.size() >= (size_t)eMAX_READ_DEPTH) {
        SetBadData(stream);
        return 0;
    }
    // The object stays on the stack while WriteContents runs, which is where nested references are
    // written, so the stack size equals the nesting depth. The pop must match the push, or later
    // writes on this thread would see false cycles.
    s_writing.push_back(static_cast<const LcOaBase *>(object));
    static_cast<const LcOaBase *>(object)->WriteContents(stream);
    s_writing.pop_back();
    // Errors inside the contents are not reported through this result; they stay on the stream,
    // where Write looks for them afterwards.
    return 1;
}

int LcOaBase::ReadStub(LcUReadStream *stream, int, void *object)
{
    LcOaBase *base = static_cast<LcOaBase *>(object);
    // Refuses before anything is read, so a document nested too deeply sets an error instead of
    // exhausting the call stack.
    if (s_reading.size() >= (size_t)eMAX_READ_DEPTH) {
        SetBadData(stream);
        return 0;
    }
    // The context hears of the object before its contents are read, so it knows the object even
    // when reading fails halfway.
    if (LcOaBaseStreamContext *context = GetBaseStreamContext(stream))
        context->NoteReadObject(base);
    s_reading.push_back(base);
    base->ReadContents(stream);
    s_reading.pop_back();
    return 1;
}

int LcOaBase::Write(LcUWriteStream *stream, const LcOaBase *object)
{
    // A null reference is a valid value with its own record in the stream and counts as success.
    if (!object) {
        stream->WriteObjectExt(nullptr, 0, nullptr);
        return 1;
    }
    TypeRecord *record = GetRecord(object->GetType());
    const LcOaBase *current = object;
    LcOaBaseStreamContext *context = GetBaseStreamContext(stream);
    // Write proxies matter just when the context asks for an older format. Without a context, or
    // at the current version, the object is written as it is.
    if (record && !record->m_proxies.empty() && context &&
        context->GetProxyWriteVersion() < eCURRENT_VERSION) {
        int version = context->GetProxyWriteVersion();
        // An object referred to a second time must give the same replacement, or the document
        // would hold two copies of what was one shared object.
        if (LcOaBase *known = context->FindProxy(object)) {
            current = known;
            record = GetRecord(current->GetType());
        } else {
            std::vector<const LcOaBase *> replaced;
            for (;;) {
                LcOaBase *out = nullptr;
                // For target version 40 and proxies at 30, 50 and 60, the one at 30 is passed over
                // and 50 is asked first. If it replaces the object, the search starts again on the
                // record of the replacement, whose class may differ.
                for (const Proxy &proxy : record->m_proxies) {
                    if (!proxy.m_write || proxy.m_version <= version)
                        continue;
                    out = nullptr;
                    int status = proxy.m_write(stream, current, &out);
                    if (status == ePROXY_REPLACED && out) {
                        // Collects the chain without its last member. When A becomes B and B
                        // becomes C, replaced holds A and B while current is C.
                        replaced.push_back(current);
                        break;
                    }
                    out = nullptr;
                    // Ends the search: out is null, so the outer loop stops too and current is
                    // written as it stands. Statuses other than this one, a failure or a
                    // replacement move on to the next proxy.
                    if (status == ePROXY_NONE)
                        break;
                    if (status == ePROXY_FAILED) {
                        // Replacements made so far are dropped.
                        for (size_t i = 1; i < replaced.size(); ++i)
                            TakeAndRelease(const_cast<LcOaBase *>(replaced[i]));
                        if (!replaced.empty())
                            TakeAndRelease(const_cast<LcOaBase *>(current));
                        return 0;
                    }
                }
                if (!out)
                    break;
                current = out;
                record = GetRecord(current->GetType());
                if (!record || record->m_proxies.empty())
                    break;
            }
            if (!replaced.empty()) {
                // The first and the last member of the chain are recorded as a pair; the steps
                // between were needed just to get there and are released.
                context->EnterProxy(const_cast<LcOaBase *>(replaced[0]), const_cast<LcOaBase *>(current));
                for (size_t i = 1; i < replaced.size(); ++i)
                    TakeAndRelease(const_cast<LcOaBase *>(replaced[i]));
            }
        }
    }
    if (!record || record->m_class_id == 0) {
        // The save fails; say which class it could not store, or the user
        // is left to guess at the disk. A class never registered has no
        // name here but its own.
        std::string name = record ? record->m_name : "";
        if (name.empty()) {
            int status = 0;
            // __cxa_demangle returns a malloc block, which std::free must release, or null on
            // failure, which std::free accepts. On failure the raw type name is reported.
            char *demangled = abi::__cxa_demangle(typeid(*current).name(), nullptr, nullptr, &status);
            name = demangled && status == 0 ? demangled : typeid(*current).name();
            std::free(demangled);
        }
        LcUError::Post(LcUError::eERROR, &s_component, "An object of class %s cannot be stored",
                       name.c_str());
        stream->SetError(LcUStream::eEXTENSION_CONFLICT);
        return 0;
    }
    // Tests current, the object after replacement, because that is the pointer WriteStub puts on
    // the stack. If A holds B and B refers back to A, A is found while B is being written; two
    // parents sharing a finished child pass.
    if (IsBeingWritten(current)) {
        // A reference back to an object whose contents are being written is
        // a cycle: readers refuse it, so no document may hold one.
        SetBadData(stream);
        return 0;
    }
    stream->WriteObjectExt(current, record->m_class_id, current->GetExtData());
    return stream->IsError() ? 0 : 1;
}

void LcOaBase::ReleaseReadObject(int classId, void *object)
{
    if (!object)
        return;
    switch (EntryKindOf(classId)) {
    case eKIND_BASE: {
        // The cast from void pointer holds because eKIND_BASE is recorded just for classes
        // registered with a type number.
        LcOaBase *base = static_cast<LcOaBase *>(object);
        // An object whose contents are still being read belongs to its reader.
        if (!IsBeingRead(base))
            TakeAndRelease(base);
        break;
    }
    case eKIND_ZUGL: {
        ZuglNode *node = static_cast<ZuglNode *>(object);
        // The pair of calls frees a node that nobody holds and leaves the count of a held one as
        // it was.
        node->Ref();
        node->Unref();
        break;
    }
    default:
        // Names count their own references but are not LcOaBase objects, so they are recognised by
        // their identifier. Any other raw class needs a function set through SetReleaseFunction;
        // without one the object is left untouched.
        if (classId == LcOaName::GetClassId() && classId > 0) {
            LcOaName *name = static_cast<LcOaName *>(object);
            name->Ref();
            name->Unref();
        } else if (classId > 0 && (size_t)classId < EntryReleases().size() &&
                   EntryReleases()[(size_t)classId]) {
            EntryReleases()[(size_t)classId](object);
        }
        break;
    }
}

void LcOaBase::ReleaseRefusedObject(LcUReadStream *stream, int classId, void *object)
{
    // The stream returned an object it had already delivered earlier, so an earlier reader may
    // hold it, or be about to, and it must not be freed from here.
    if (stream && stream->WasLastObjectReference())
        return;
    ReleaseReadObject(classId, object);
}

LcOaBase *LcOaBase::Read(LcUReadStream *stream)
{
    int classId = -1;
    LcUStreamExtData *ext = nullptr;
    void *raw = stream->ReadObjectExt(&classId, &ext);
    // Extension data is handed over with a reference, so each early exit of this function has to
    // release it.
    if (!raw) {
        if (ext)
            ext->Unref();
        return nullptr;
    }
    // The kind must be tested before the cast below: a void pointer to another class treated as an
    // LcOaBase would lead to calls on a wrong layout.
    if (EntryKindOf(classId) != eKIND_BASE) {
        // Not a scene object: refused, and freed when it can be.
        if (ext)
            ext->Unref();
        stream->SetError(LcUStream::eWRONG_ENTRY);
        ReleaseRefusedObject(stream, classId, raw);
        return nullptr;
    }
    LcOaBase *object = static_cast<LcOaBase *>(raw);
    // This test has to come before the error branch below. Releasing the object there could delete
    // it while its own ReadContents is still running further up the call stack.
    if (IsBeingRead(object)) {
        // A reference back to an object whose contents are still being read
        // would make a cycle of references: no document holds one.
        if (ext)
            ext->Unref();
        SetBadData(stream);
        return nullptr;
    }
    if (stream->IsError()) {
        if (ext)
            ext->Unref();
        // An object that somebody already holds survives this; a fresh one is freed.
        TakeAndRelease(object);
        return nullptr;
    }
    // With a nonzero result the object has taken over the reference; otherwise it is still ours to
    // drop.
    if (ext && !object->SetExtData(ext))
        ext->Unref();
    if (stream->GetCurrentReadVersion() == eCURRENT_VERSION)
        return object;
    TypeRecord *record = GetRecord(object->GetType());
    LcOaBaseStreamContext *context = GetBaseStreamContext(stream);
    if (!record || record->m_proxies.empty() || !context)
        return object;
    // A second reference to the same stored object must lead to the replacement made the first
    // time, so sharing survives the conversion.
    if (LcOaBase *known = context->FindProxy(object))
        return known;
    int version = stream->GetCurrentReadVersion();
    std::vector<LcOaBase *> replaced;
    LcOaBase *current = object;
    for (;;) {
        LcOaBase *out = nullptr;
        for (const Proxy &proxy : record->m_proxies) {
            // A document of version 40 skips the proxy at 30 and runs those at 50 and 60 in that
            // order. A proxy may change the object in place and report no replacement; unlike in
            // Write, the loop then simply goes on to the next one.
            if (!proxy.m_read || proxy.m_version <= version)
                continue;
            out = nullptr;
            int status = proxy.m_read(stream, current, &out);
            if (status == ePROXY_REPLACED && out) {
                replaced.push_back(current);
                break;
            }
            out = nullptr;
            if (status == ePROXY_FAILED) {
                for (size_t i = 1; i < replaced.size(); ++i)
                    TakeAndRelease(replaced[i]);
                if (!replaced.empty())
                    TakeAndRelease(current);
                return nullptr;
            }
        }
        if (!out)
            break;
        // The replacement is examined from the start of its own proxy list, against the same
        // document version. The loop ends when a full pass replaces nothing, or when the
        // replacement's class has no proxies.
        current = out;
        record = GetRecord(current->GetType());
        if (!record || record->m_proxies.empty())
            break;
    }
    if (stream->IsError()) {
        // A proxy found the object's data bad: nobody holds the object or
        // its replacements.
        for (size_t i = 1; i < replaced.size(); ++i)
            TakeAndRelease(replaced[i]);
        // Without a replacement current and object are the same pointer, and releasing both would
        // free it twice. With one, object is replaced[0], which the loop skipped and the last call
        // handles.
        if (!replaced.empty())
            TakeAndRelease(current);
        TakeAndRelease(object);
        return nullptr;
    }
    if (!replaced.empty()) {
        // Remembers the original with its final form for later references, as Write does. For a
        // chain from A over B to C, the pair is A and C, and B is released.
        context->EnterProxy(replaced[0], current);
        for (size_t i = 1; i < replaced.size(); ++i)
            TakeAndRelease(replaced[i]);
    }
    return current;
}

// Null comes back both for a stored null and after a refusal, so a caller that needs to tell them
// apart must look at the stream. A wrong class sets the error here, and the object is freed unless
// it is held elsewhere.
LcOaBase *LcOaBase::ReadChecked(LcUReadStream *stream, int type)
{
    LcOaBase *object = Read(stream);
    if (object && !object->IsOfType(type)) {
        stream->SetError(LcUStream::eWRONG_ENTRY);
        TakeAndRelease(object);
        return nullptr;
    }
    return object;
}
