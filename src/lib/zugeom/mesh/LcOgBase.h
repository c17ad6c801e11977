// LcOgBase: the reference-counted base of the geometry objects (curves,
// surfaces, topology). It carries one integer of user data for its owner.
//
// The count starts at 0. Ref adds one; Unref drops one while more than one
// reference is held and destroys the object when the last one goes (or when
// none was ever taken); UnrefNoDelete only ever lowers a count above 1.
#pragma once

class LcOgBase
{
public:
    LcOgBase() = default;
    LcOgBase(const LcOgBase &other) : m_refCount(other.m_refCount), m_userData(other.m_userData) {}
    LcOgBase &operator=(const LcOgBase &other)
    {
        m_refCount = other.m_refCount;
        m_userData = other.m_userData;
        return *this;
    }
    virtual ~LcOgBase() = default;

    void Ref() { ++m_refCount; }
    void Unref()
    {
        if (m_refCount > 1)
            --m_refCount;
        else
            delete this;
    }
    void UnrefNoDelete()
    {
        if (m_refCount > 1)
            --m_refCount;
    }
    int GetRefCount() const { return m_refCount; }

    int GetUserData() const { return m_userData; }
    void SetUserData(int data) { m_userData = data; }

private:
    int m_refCount = 0;
    int m_userData = 0;
};
