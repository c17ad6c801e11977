// LcOgMultiDictAttrib: base of the attribute objects that an LcOgMultiDict
// owns and deletes with itself (through the virtual destructor).
#pragma once

class LcOgMultiDictAttrib
{
public:
    LcOgMultiDictAttrib() = default;
    LcOgMultiDictAttrib(const LcOgMultiDictAttrib &other) : m_next(other.m_next) {}
    LcOgMultiDictAttrib &operator=(const LcOgMultiDictAttrib &other)
    {
        m_next = other.m_next;
        return *this;
    }
    virtual ~LcOgMultiDictAttrib() = default;

    LcOgMultiDictAttrib *GetNext() const { return m_next; }
    void SetNext(LcOgMultiDictAttrib *next) { m_next = next; }

private:
    LcOgMultiDictAttrib *m_next = nullptr;
};
