// LcUStreamExtData: the bytes of an object that a reader read only as an
// ancestor kind, kept so that the object can be written back unchanged.
// Only the read stream creates one; holders use Ref and Unref.
#pragma once

class LcUReadStream;
class LcUWriteStream;

class LcUStreamExtData
{
public:
    void Ref() { ++m_ref_count; }
    // Deletes the object when the count drops to zero.
    void Unref();
    int GetEntry() const { return m_entry; }
    const unsigned char *GetData() const { return m_data; }
    int GetSize() const { return m_size; }

private:
    friend class LcUReadStream;
    friend class LcUWriteStream;

    // Takes ownership of data (C heap).
    LcUStreamExtData(int entry, unsigned char *data, int size);
    ~LcUStreamExtData();
    LcUStreamExtData(const LcUStreamExtData &) = delete;
    LcUStreamExtData &operator=(const LcUStreamExtData &) = delete;

    int m_ref_count = 0;
    int m_entry;
    unsigned char *m_data;
    int m_size;
};
