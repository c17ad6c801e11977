// A data source: the byte stream an archive is read from or written to,
// with its form (text or binary), the pager that carries the binary form
// in pages, the table that numbers shared objects, and a reference count.
// The kinds (file, memory, caller functions) supply the byte operations.
#pragma once

#include "LcRLObject.h"

class LcPager;
struct RlHashTable;

// A reading position noted for a later read: a page and an offset in it.
class LcDataSourceAddress
{
public:
    virtual ~LcDataSourceAddress() = default;
    static void *operator new(size_t size) noexcept { return LiAllocate(size); }
    static void operator delete(void *block) { LiDeallocate(block); }
    LtNat32 kind = 0;
};

class LcDataSourceAddressBin : public LcDataSourceAddress
{
public:
    LcDataSourceAddressBin(LtNat32 page, LtNat32 offset) : page(page), offset(offset) { kind = 1; }
    LtNat32 page;
    LtNat32 offset;
};

class LcDataSource : public LcRLObject
{
public:
    // Capability bits.
    static constexpr LtNat32 kCanSeek = 1, kCanOpen = 2, kCanClose = 4;

    explicit LcDataSource(int textForm);
    ~LcDataSource() override;
    // Made by the constructor; false when memory ran out.
    bool Valid() const { return m_pager && m_objects; }

    virtual LtStatus Reset();
    virtual LcDataSourceAddress *NewAddress();
    virtual LtNat32 NotePosition();
    // 1 when the input is a binary archive (or begins with "A"), else 0.
    virtual int InputKindTest();
    // 1 when the input is a text archive: its first byte after any blanks
    // opens markup ("<"). The source is rewound for the text reader; 0
    // when the input is not text or cannot be rewound.
    int TextInputTest();
    virtual LtStatus Read(void *bytes, LtNat32 length);
    virtual LtStatus Write(const void *bytes, LtNat32 length);
    virtual LtStatus Seek(uint64_t offset);
    virtual LtNat32 KindNumber() const { return 0; }
    virtual LtNat32 Capabilities() const { return 0; }
    virtual LtStatus OpenForReading();
    virtual LtStatus OpenForWriting();
    virtual LtStatus CloseReading();
    virtual LtStatus CloseWriting();

    LtStatus WriteText(const char *text);
    LtStatus ReadText(char **text);
    void Retain() { ++m_references; }
    // Destroys the source when the last reference goes.
    void Release();

    int TextForm() const { return m_text; }
    // Reads the source in the other form from now on; for a reading open
    // that found its form in the input.
    void SetTextForm(int textForm) { m_text = textForm; }
    LcPager *Pager() const { return m_pager; }
    LtNat32 LayoutFlags() const { return m_layoutFlags; }
    void SetLayoutFlags(LtNat32 flags) { m_layoutFlags = flags; }
    LtNat32 OpenBits() const { return m_open; }
    bool HeaderRead() const { return m_headerRead; }
    void SetHeaderRead(bool read) { m_headerRead = read; }
    RlHashTable *Objects() const { return m_objects; }
    // Files a shared record under its number (null withdraws it).
    LtStatus StoreObject(LtNat32 number, void *value);
    LtNat32 &ObjectCounter() { return m_objectCounter; }

protected:
    LtStatus ResetBase();
    int m_text;
    LcPager *m_pager = nullptr;
    LtNat32 m_layoutFlags = 0;
    LtNat32 m_open = 0;
    bool m_tested = false;
    bool m_headerRead = false;
    RlHashTable *m_objects = nullptr;
    LtNat32 m_objectBuckets = 0;
    uint64_t m_objectStores = 0;
    LtNat32 m_objectCounter = 1;
    LtNat32 m_references = 1;
    LtNat32 m_notedPage = 0;
    LtNat32 m_notedOffset = 0;
};
