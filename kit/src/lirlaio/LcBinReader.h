// Reads the binary archive form and hands its elements to a handler. The
// input is a document from anywhere: every length is checked against what
// is left (the archive header is bounded, texts and arrays grow only as
// their bytes arrive), elements nest at most kMaxDepth deep, and what one
// archive's tag dictionary may teach the process-wide tag manager is capped.
#pragma once

#include "LcReader.h"

#include <unordered_set>

class LcPager;
class LcTagIntBase;
class LcTagAttributes;

class LcBinReader : public LcReader
{
public:
    static constexpr LtNat32 kMaxDepth = 256;
    // The archive header (layout flags, first page, tag dictionary).
    static constexpr LtNat32 kMaxArchiveHeader = 0x100000;

    LcBinReader(LcDataSource *source, LcElementHandler *handler, LcWriter *copyTo = nullptr);
    LtStatus ReadHeader(LcDataSourceAddress *address) override;
    LtStatus ReadElements() override;

private:
    LtStatus ReadDictionary(const unsigned char *at, LtNat32 left);
    LtStatus ReadWord(LtNat32 &word);
    LtStatus ReadNumber(LtNat32 &number, LtNat32 flag);
    // Reads an attribute list into a new set (or past it for none).
    LtStatus ReadAttributes(LcTagIntBase *tag, LcTagAttributes **attributes);

    LcPager *m_pager;
    LtNat32 m_layout = 0;
    int64_t m_highest = -1;
    // Numbers forward references gave whose element has not come yet.
    std::unordered_set<LtNat32> m_promised;
};
