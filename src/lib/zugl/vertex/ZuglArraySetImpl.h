// ZuglArraySetImpl: the body shared by the concrete vertex data sets (not a
// public class). Each set is a counted node under its kind's base (colours,
// coordinates, normals or texture coordinates) holding one array it owns.
// The concrete class names the accessor of its array and stores the array
// in its own form (WriteContents and ReadContents); this base gives it its
// class type, archive stub, pooled allocation, equality and sizes.
#pragma once

#include <cstddef>
#include <cstdint>

#include "memory/LcUMemory.h"
#include "node/ZuglNode.h"

template <typename Derived, typename Base, typename Array, unsigned InternalSize>
class ZuglArraySetImpl : public Base
{
public:
    static int GetClassType() { return m_class_type; }
    static inline int m_class_type = 0;
    // Creates an empty set for the archive to read into.
    static void *ZuglCreateStub(LcUReadStream *, int)
    {
        Derived *set = new Derived;
        return set ? static_cast<ZuglNode *>(set) : nullptr;
    }

    int GetType() const override { return m_class_type; }

    unsigned InternalSizeOf() const override { return InternalSize; }
    // The array's bytes when type is 0 or this set is of that type.
    std::uint64_t ExternalSizeOf(LcUVoidPtrDict *, int type, ZuglNode::Location) const override
    {
        return this->IsSizeOfType(type) ? (std::uint64_t)m_array.GetArray().GetSize() : 0;
    }

    static void *operator new(std::size_t size) noexcept { return LcUMemory::Alloc((unsigned)size, 4); }
    static void operator delete(void *p, std::size_t size) { LcUMemory::Dealloc(p, (unsigned)size, 4); }

protected:
    ZuglArraySetImpl() = default;
    ~ZuglArraySetImpl() override = default;
    // The arrays are equal (nothing the kind's base holds, such as a colour
    // set's material, is compared).
    int EqualsImpl(const ZuglNode *other) const override
    {
        return m_array.Equals(static_cast<const ZuglArraySetImpl *>(other)->m_array);
    }

    Array m_array;
};
