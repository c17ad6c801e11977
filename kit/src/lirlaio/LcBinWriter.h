// Writes the binary archive form: the magic, the pager's page header, the
// archive header with the layout flags and the tag dictionary, then the
// element records through the pager. Every number is written in its
// stated order byte by byte (big-endian; the key word little-endian).
//
// An element's record is its code word, group id, key word (when the code
// word says so) and reference number (when it is a shared object), in that
// order, which is the order the reader expects; a back-reference record
// carries the key word too when its code word says so.
#pragma once

#include "LcArchiveOptions.h"
#include "LcWriter.h"

#include <unordered_map>
#include <unordered_set>

class LcPager;
class LcTagIntBase;

class LcBinWriter : public LcWriter
{
public:
    // Layout flags that change the stored form.
    static constexpr LtNat32 kTypeByte = 2, kNumberByte = 4, kNames = 0x10, kNewerOnly = 0x20,
                             kLearnedOnly = 0x40;
    LcBinWriter(LcDataSource *source, const RlArchiveBinaryOptions &options);
    LtStatus WriteHeader() override;
    LtStatus BeginElement(LtNat32 codeWord, LcTagAttributes *attributes) override;
    LtStatus EndElement(int32_t code) override;
    LtStatus Finish() override;
    LtStatus Reference(LtNat32 codeWord, void *object) override;
    LtStatus ForwardReference(LtNat32 codeWord, void *object) override;
    bool Numbered(const void *object) const override
    {
        return m_numbers.count(const_cast<void *>(object)) && !m_promised.count(const_cast<void *>(object));
    }
    LtNat32 Depth() const { return m_depth; }

private:
    LtStatus WriteDictionary(LcWriteBuffer *to);
    LtStatus WriteKey();
    // A reference record: code word, group id, key word when asked, number.
    LtStatus WriteReference(LtNat32 word, LtNat32 number);
    LtStatus WriteNumber(LcWriteBuffer *to, LtNat32 number, LtNat32 flag);
    LtStatus WriteAttributes(LcTagIntBase *tag, LcTagAttributes *attributes);

    RlArchiveBinaryOptions m_options;
    LcPager *m_pager;
    LtNat32 m_layout = 0;
    LtNat32 m_depth = 0;
    int64_t m_pending = -1;
    // Numbers given to shared objects written through this writer.
    std::unordered_map<const void *, LtNat32> m_numbers;
    // Objects numbered by a forward reference whose element is not written.
    std::unordered_set<const void *> m_promised;
};
