// LcOaBase: the root of every shared, counted and stored object of the scene
// model, and the process-wide class registry behind it.
//
// The registry gives every class a type number (for run-time type tests) and
// every persistent class a class identifier (written into document streams);
// identifiers 0 to 99 are fixed by class name, so the table is part of the
// file format. It owns the stream format that names the document version,
// accepts the older format words, and applies per-class proxies when a
// document is written for, or read from, an older version.
//
// Every reference from one persistent object to another is written and read
// through Write and Read, so an object reachable from several places is
// stored once per stream and reading rebuilds the sharing.
//
// Counting: a new object has count 0; whoever stores a pointer takes a
// reference; Unref destroys the object when the count is 1 or 0.
#pragma once

#include <cstddef>
#include <cstdint>

class LcUStream;
class LcUWriteStream;
class LcUReadStream;
class LcUStreamFormat;
class LcUStreamExtData;
class LcUStringBuffer;
class LcUVoidPtrDict;
class LcUInt32Vector;
class LcUComponent;
class LcOaBaseStreamContext;

class LcOaBase
{
public:
    // Passed through the size queries unchanged.
    enum Location
    {
        eLOCATION_ANY = 0,
        eLOCATION_MEMORY = 1,
        eLOCATION_PAGED = 2
    };

    // What a proxy function answers; other values pass on to the next proxy.
    enum ProxyStatus
    {
        ePROXY_REPLACED = 0,
        ePROXY_NONE = 1,
        ePROXY_FAILED = 2
    };

    enum
    {
        // The version every stream is written at unless told otherwise.
        eCURRENT_VERSION = 72,
        // Identifiers below this one belong to the fixed class names.
        eNUM_FIXED_CLASSES = 100,
        // Thresholds of the content layouts.
        eVERSION_NAME_INTERNAL = 3,
        eVERSION_DATA_NAMES = 5,
        eVERSION_SCENE_NAMES = 22,
        // Definitions nested deeper than this in one stream are refused as
        // bad data, so a crafted stream cannot exhaust the reader's stack.
        eMAX_READ_DEPTH = 512
    };

    typedef void *(*CreateFunction)(LcUReadStream *stream, int classId);
    // Frees an object of a raw class that a stream created but nobody holds.
    typedef void (*ReleaseFunction)(void *object);
    typedef int (*WriteFunction)(LcUWriteStream *stream, int classId, const void *object);
    typedef int (*ReadFunction)(LcUReadStream *stream, int classId, void *object);
    typedef ProxyStatus (*WriteProxy)(LcUWriteStream *stream, const LcOaBase *object, LcOaBase **replacement);
    typedef ProxyStatus (*ReadProxy)(LcUReadStream *stream, const LcOaBase *object, LcOaBase **replacement);

    LcOaBase() = default;
    virtual int GetType() const;
    virtual ~LcOaBase();
    virtual unsigned InternalSizeOf() const;
    virtual std::uint64_t ExternalSizeOf(LcUVoidPtrDict *visited, int type, Location where) const;
    virtual void WriteContents(LcUWriteStream *stream) const;
    virtual void ReadContents(LcUReadStream *stream);
    // Offers the extension block read with the object; non-zero when kept.
    virtual int SetExtData(LcUStreamExtData *ext);
    // The extension block to write with the object; none here.
    virtual LcUStreamExtData *GetExtData() const;

    // Component "LcOaBase": the registry, the stream format and the drawing
    // layer's class database.
    static int Initialise();
    static int Terminate();
    static int IsInitialised();
    static int GetClassType() { return m_class_type; }
    static int m_class_type;

    // Counting.
    void Ref() { ++m_ref_count; }
    void Unref();
    void UnrefNoDelete()
    {
        if (m_ref_count > 0)
            --m_ref_count;
    }
    int GetCount() const { return m_ref_count; }
    // Takes a reference and gives it back: destroys an object nobody holds.
    static void TakeAndRelease(LcOaBase *object);

    int IsOfType(int type) const { return IsTypeOfType(GetType(), type); }
    std::uint64_t SizeOf(int type, Location where) const;
    std::uint64_t CalcSizeOf(LcUVoidPtrDict *visited, int type, Location where) const;
    int IsSizeOfType(int type) const { return type == 0 || IsOfType(type); }

    // Registry.
    // With a create function the type is persistent and gets a class
    // identifier under the same name. The create function returns the new
    // object as an LcOaBase pointer converted to void*.
    static void RegisterSubClass(int *classType, const char *name, int parentType, CreateFunction create);
    static void UnregisterSubClass(int *classType);
    // The raw form, for objects that are not LcOaBase objects (type 0) or
    // that write themselves in their own way (their LcOaBase type).
    static int RegisterPersistentClass(const char *name, WriteFunction write, CreateFunction create,
                                       ReadFunction read, int type);
    static void UnregisterPersistentClass(int classId);
    // How objects of a raw class (type 0) are freed when a reader refuses
    // them; without one such an object cannot be freed and is left alone.
    static void SetReleaseFunction(int classId, ReleaseFunction release);
    static void RegisterWriteProxy(int type, WriteProxy proxy, int version);
    static void RegisterReadProxy(int type, ReadProxy proxy, int version);

    static int IsTypeOfType(int type, int ancestor);
    static int IsTypeValid(int type);
    static const char *GetTypeName(int type);
    static int GetTypeParent(int type);
    static int GetEntryForType(int type);
    // The type of the scene objects an entry makes; 0 for an entry that
    // makes no scene object (a drawing-layer node, a raw class).
    static int GetTypeForEntry(int classId);
    static int IsTypeAbstract(int type);
    // Appends, in ascending order, every type below type. With a non-zero
    // flag only when type itself has a class identifier.
    static void FindSubTypes(int type, int flag, LcUInt32Vector *out);
    // The fixed class name of an identifier below 100, else null.
    static const char *GetFixedClassName(int classId);

    static const LcUStreamFormat *GetStreamFormat();
    // The format word of a version; empty for a version without one.
    static void VersionToVersionString(int version, LcUStringBuffer *out);

    static void SetBaseStreamContext(LcUStream *stream, LcOaBaseStreamContext *context);
    static LcOaBaseStreamContext *GetBaseStreamContext(LcUStream *stream);

    // Graph entry points: 1 on success, 0 on failure (the stream's error
    // says why when it is the stream's).
    static int Write(LcUWriteStream *stream, const LcOaBase *object);
    int Write(LcUWriteStream *stream) const { return Write(stream, this); }
    // One reference; the result carries no reference of the caller's.
    static LcOaBase *Read(LcUReadStream *stream);
    static LcOaBase *ReadChecked(LcUReadStream *stream, int type);
    // Frees an object that a stream created under classId but that nobody
    // will hold (a name, a drawing-layer node, a scene object, or a raw class
    // with a release function); objects of other raw classes are left alone.
    static void ReleaseReadObject(int classId, void *object);
    // Frees an object just read from stream and refused by its reader, unless
    // the stream gave it as a reference to an earlier definition: that one
    // belongs to the reader of its definition, and may still be being read.
    static void ReleaseRefusedObject(LcUReadStream *stream, int classId, void *object);

    // The persistent functions of RegisterSubClass.
    static int WriteStub(LcUWriteStream *stream, int classId, const void *object);
    static int ReadStub(LcUReadStream *stream, int classId, void *object);

    static LcUComponent *GetComponent();

    // Objects live on the sized allocator; the virtual destructor hands the
    // object's own size to delete.
    static void *operator new(std::size_t size) noexcept;
    static void operator delete(void *block, std::size_t size);

private:
    LcOaBase(const LcOaBase &) = delete;
    LcOaBase &operator=(const LcOaBase &) = delete;

    int m_ref_count = 0;
};
