// LcOgEntityMeshArray: one typed, strided array of an entity mesh.
//
// The buffer is shared by reference count between every mesh, fragment and
// copy that holds it and is copied on the first write of a shared holder
// (unless the holder is marked writable while shared). The counter lives in
// its own small allocation so that holders can share it. An external buffer
// belongs to the caller: its counter starts at 2 so that a write always
// copies it first, and it is never freed here.
//
// Element access by index is checked: an index outside 0 .. size-1 gives a
// null address and a write through Set does nothing.
#pragma once

class LcOgEntityMeshArray
{
public:
    typedef int (*EqualFunc)(const void *first, const void *second);

    enum : unsigned
    {
        eREADONLY = 0x01,        // every write fails
        eWRITABLE_SHARED = 0x02, // writes go into the shared buffer
        eEXTERNAL = 0x04,        // the caller owns the buffer
        ePER_ENTITY = 0x08,
        ePER_VERTEX = 0x10,
        ePER_POINT = 0x20,
        eVALUE = 0x40 // takes part in the attribute-equality tests
    };

    LcOgEntityMeshArray() = default;
    LcOgEntityMeshArray(const LcOgEntityMeshArray &other);
    LcOgEntityMeshArray &operator=(const LcOgEntityMeshArray &other);
    ~LcOgEntityMeshArray() { Release(); }

    // Sets the description; holds no data afterwards.
    void Init(unsigned flags, int stride, EqualFunc equal);

    // Releases any data, then adopts `src` as an external buffer (when
    // `external` is set and `src` given) or allocates size elements and copies
    // them from `src` when given. Returns 1, or 0 when the size is negative
    // or the allocation failed (the array then holds no data).
    int SetData(int size, void *src, int external, int writableShared);

    // Drops this holder's reference; afterwards the array holds no data.
    void Release();

    // A writable pointer after making the buffer private, or null (read-only
    // array or no memory). EndWrite does nothing.
    void *BeginWrite()
    {
        // A private, writable buffer needs no work: the common case of the
        // list edits, which ask for their links at every step.
        if (m_data && !(m_flags & eREADONLY) && *m_counter < 2)
            return m_data;
        return Update(0) ? m_data : nullptr;
    }
    void EndWrite() {}

    // Copies one element in after making the buffer private. Returns 1, or 0
    // for a read-only array (reported), an index out of range or no memory.
    int Set(int i, const void *value);

    // Same size: nothing. 0: releases. Otherwise makes the buffer private and
    // reallocates it to n elements, keeping the contents up to the smaller
    // size. Returns 1, or 0 for a read-only array (reported), a negative n,
    // an array without description or no memory.
    int Resize(int n);

    // Only sets the size; n must lie within the allocated elements (else 0).
    int Truncate(int n);

    int IsValid() const { return m_data != nullptr; }
    int IsReadOnly() const { return (m_flags & eREADONLY) != 0; }
    unsigned GetFlags() const { return m_flags; }
    void SetFlags(unsigned flags) { m_flags = flags; }
    int GetSize() const { return m_size; }
    int GetStride() const { return m_stride; }
    EqualFunc GetEqualFunc() const { return m_equal; }
    // Number of holders of the buffer (0 without data).
    int GetShareCount() const { return m_counter ? *m_counter : 0; }

    const void *Get(int i) const
    {
        return (i >= 0 && i < m_size) ? static_cast<const char *>(m_data) + static_cast<long>(i) * m_stride
                                      : nullptr;
    }
    const void *GetValues() const { return m_data; }
    // 0 when there is no equality function or an index is out of range.
    int EqualValues(int i, int j) const;

    // Equality functions of the standard element kinds.
    static int EqualInt32(const void *first, const void *second);
    static int EqualDouble2(const void *first, const void *second);
    static int EqualDouble3(const void *first, const void *second);

private:
    // Makes the buffer private before a write; `report` posts the failure
    // of a read-only array.
    int Update(int report);

    void *m_data = nullptr;
    unsigned m_flags = 0;
    int *m_counter = nullptr;
    int m_stride = 0;
    int m_size = 0;
    EqualFunc m_equal = nullptr;
    // Elements allocated in the shared buffer (bounds Truncate).
    int m_capacity = 0;
};
