// The base of the format writers: the data source written to, the header
// of the next element, and the code of the element being begun (-1 when
// none), which the generic element writer uses to end what a tag class
// begun and did not end.
#pragma once

#include "LcElementHandler.h"

class LcTagManager;

class LcWriter : public LcElementHandler, public LcRLObject
{
public:
    LcWriter(LcDataSource *source, LcTagManager *manager)
        : m_source(source), m_manager(manager), m_ok(source != nullptr)
    {}
    LtStatus BeginElement(LtNat32 codeWord, LcTagAttributes *attributes) override;
    LtStatus EndElement(int32_t code) override;
    LtStatus HeaderInfo(const RlElementHeader &header) override
    {
        m_header = header;
        return 0;
    }
    virtual LtStatus WriteHeader() = 0;
    virtual LtStatus Finish() { return 0; }
    // 0 when the object was written before and only a reference was
    // written; 0x20000000 when the element must be written in full (a
    // number has been given); else a failure.
    virtual LtStatus Reference(LtNat32, void *) { return 256; }
    // Writes a reference to a shared object whether or not its element has
    // been written: a back-reference when it has, else a forward reference
    // that numbers the object, whose element, written later through
    // Reference, carries that number. 0 when written, else a failure.
    virtual LtStatus ForwardReference(LtNat32, void *) { return 256; }
    // Whether the object has a number whose element is written or open.
    virtual bool Numbered(const void *) const { return false; }

    int32_t OpenCode() const { return m_openCode; }
    void SetOpenCode(int32_t code) { m_openCode = code; }
    bool Ok() const { return m_ok; }
    LcDataSource *Source() const { return m_source; }

protected:
    LcDataSource *m_source;
    LcTagManager *m_manager;
    RlElementHeader m_header;
    int32_t m_openCode = -1;
    bool m_ok;
};
