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
    LcOgBase(const LcOgBase &other) : m_ref_count(other.m_ref_count), m_user_data(other.m_user_data) {}
    LcOgBase &operator=(const LcOgBase &other)
    {
        m_ref_count = other.m_ref_count;
        m_user_data = other.m_user_data;
        return *this;
    }
    virtual ~LcOgBase() = default;

    void Ref() { ++m_ref_count; }
    void Unref()
    {
        if (m_ref_count > 1)
            --m_ref_count;
        else
            delete this;
    }
    void UnrefNoDelete()
    {
        if (m_ref_count > 1)
            --m_ref_count;
    }
    int GetRefCount() const { return m_ref_count; }

    int GetUserData() const { return m_user_data; }
    void SetUserData(int data) { m_user_data = data; }

private:
    int m_ref_count = 0;
    int m_user_data = 0;
};
