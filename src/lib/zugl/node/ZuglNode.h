// ZuglNode: the base of every shared, counted and stored data object of the
// drawing layer (vertex data sets, geometries, geometry references,
// appearances and materials).
//
// Objects start with a count of 0; whoever stores a pointer takes a
// reference and gives it back with Unref, which deletes the object when the
// count is 1 or 0. Every class has a type number from the layer's own type
// table, with an is-a test, and is registered by name with the object
// archive's class registry under its current layout and, for some, an old
// (TK3) layout.
#pragma once

#include <cstddef>
#include <cstdint>

class LcUWriteStream;
class LcUReadStream;
class LcUVoidPtrDict;
class LcUInt32Vector;
struct ZuglTypeEntry;

class ZuglNode
{
public:
    // Passed through the size queries unchanged; the drawing layer does not
    // look at it.
    enum Location
    {
        eLOCATION_ANY = 0,
        eLOCATION_MEMORY = 1,
        eLOCATION_PAGED = 2
    };

    // The archive's callbacks for one class.
    typedef int (*WriteCallback)(LcUWriteStream *stream, int entry, const void *object);
    typedef void *(*CreateFunction)(LcUReadStream *stream, int entry);
    typedef int (*ReadCallback)(LcUReadStream *stream, int entry, void *object);
    // Registers a class with the archive: its entry (0 or more) or a negative failure.
    typedef int (*RegisterCallback)(const char *name, WriteCallback write, CreateFunction create,
                                    ReadCallback read, int type);
    typedef void (*UnregisterCallback)(int entry);
    // Frees an object that a stream read under an archive entry which is not
    // a drawing-layer class, when nobody holds it.
    typedef void (*ReleaseCallback)(int entry, void *object);

    // Component "ZuglNode": the type table, with ZuglNode itself as type 1.
    static int Initialise();
    static int Terminate();
    static int IsInitialised();
    static int GetClassType() { return m_class_type; }
    // The type number of ZuglNode once registered.
    static int m_class_type;

    virtual int GetType() const;

    void Ref() { ++m_ref_count; }
    // Deletes the object when the count is 0 or 1, else decrements.
    void Unref();
    // Decrements when the count is above 0; never deletes.
    void UnrefNoDelete();
    unsigned GetRefCount() const { return m_ref_count; }

    int IsOfType(int type) const { return IsTypeOfType(GetType(), type); }
    // 0 when the types differ, else EqualsImpl. other must not be null.
    int Equals(const ZuglNode *other) const;

    // Type table.
    static int IsTypeValid(int type);
    static const char *GetTypeName(int type);
    static int GetTypeParent(int type);
    static int IsTypeAbstract(int type);
    static int GetEntryForType(int type);
    static int GetTypeForEntry(int entry);
    static int IsTypeOfType(int type, int ancestor);
    static void FindSubTypes(int type, int unused, LcUInt32Vector *out);
    static void SetRegisterCallbacks(RegisterCallback reg, UnregisterCallback unreg);
    // Set by the owner of the archive registry, which alone knows how the
    // objects of its other classes are freed; null leaves them alone.
    static void SetReleaseCallback(ReleaseCallback release);

    // Documents of earlier layouts stored some nodes under other class names
    // and in other forms. A library above this layer that knows such a form
    // registers its name here, read only, for nodes of an existing concrete
    // or abstract type: create makes the node (of that type or below it),
    // read fills it and answers 0 on failure. Read and ReadChecked then
    // accept the node like any other. Nothing is ever written under the
    // name. The registry's entry (above 0), or 0 or less when the type is
    // unknown, an argument is missing or the registry refused the name.
    static int RegisterReadOnlyClass(const char *name, int type, CreateFunction create, ReadCallback read);
    // Gives back an entry of RegisterReadOnlyClass; other entries are left alone.
    static void UnregisterReadOnlyClass(int entry);

    // Persistence through the archive: a definition the first time a node is
    // met in a stream, a back-reference later. An abstract or unregistered
    // class sets the stream's error to 19.
    static void Write(LcUWriteStream *stream, const ZuglNode *node);
    void Write(LcUWriteStream *stream) const { Write(stream, this); }
    static void WriteTK3(LcUWriteStream *stream, const ZuglNode *node, int type);
    // The node read (null for a null reference, an error or an object that
    // is not a drawing-layer node: error 24, and that object is released
    // through the release callback). No reference is taken for the caller.
    static ZuglNode *Read(LcUReadStream *stream);
    // As Read; a node not of the given type sets error 24 and gives null.
    static ZuglNode *ReadChecked(LcUReadStream *stream, int type);

    // Bytes used by this node and what it holds, each shared node once.
    std::uint64_t SizeOf(int type, Location location) const;
    std::uint64_t CalcSizeOf(LcUVoidPtrDict *visited, int type, Location location) const;

    virtual unsigned InternalSizeOf() const;
    virtual std::uint64_t ExternalSizeOf(LcUVoidPtrDict *visited, int type, Location location) const;
    virtual void WriteContents(LcUWriteStream *stream) const;
    virtual void ReadContents(LcUReadStream *stream);
    virtual void WriteContentsTK3(LcUWriteStream *stream) const;
    virtual void ReadContentsTK3(LcUReadStream *stream);

    static void *operator new(std::size_t size) noexcept;
    static void operator delete(void *p, std::size_t size);

protected:
    ZuglNode() = default;
    virtual ~ZuglNode();
    virtual int EqualsImpl(const ZuglNode *other) const = 0;

    int IsSizeOfType(int type) const { return type == 0 || IsOfType(type); }

    // Registers a class (counted); see the class table. creation null: abstract.
    static void RegisterSubClass(int *classType, const char *name, int parentType, CreateFunction create);
    // Gives a registered class an old-layout name.
    static void RegisterSubClassTK3(int type, const char *name, CreateFunction create);
    static void UnregisterSubClass(int *classType);

    // The error component of the drawing layer's nodes.
    static void PostError(int severity, const char *format, ...)
#if defined(__GNUC__)
        __attribute__((format(printf, 2, 3)))
#endif
        ;

private:
    ZuglNode(const ZuglNode &) = delete;
    ZuglNode &operator=(const ZuglNode &) = delete;

    static int RegisterPersistentClass(const char *name, WriteCallback write, CreateFunction create,
                                       ReadCallback read, int type);
    static void UnregisterPersistentClass(int entry);
    static int WriteStub(LcUWriteStream *stream, int entry, const void *object);
    static int ReadStub(LcUReadStream *stream, int entry, void *object);
    static int WriteStubTK3(LcUWriteStream *stream, int entry, const void *object);
    static int ReadStubTK3(LcUReadStream *stream, int entry, void *object);
    static int ReadStubReadOnly(LcUReadStream *stream, int entry, void *object);
    static ZuglTypeEntry *GetEntry(int type);
    // Takes a reference and gives it back: deletes a node nobody holds.
    static void Release(ZuglNode *node);

    unsigned m_ref_count = 0;
};
