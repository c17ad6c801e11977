// Drives a format writer for the object-level writes and the whole-value
// helpers: the header at the first element, the root element around the
// objects, and the finish that writes out the pages.
#pragma once

#include "LcArchiveOptions.h"
#include "LcRLObject.h"

class LcDataSource;
class LcWriter;

class LcObjectWriter : public LcRLObject
{
public:
    static constexpr LtNat32 kRootCode = 0xFFFFFC;
    LcObjectWriter() = default;
    ~LcObjectWriter() override { Finish(); }
    LcObjectWriter(const LcObjectWriter &) = delete;
    LcObjectWriter &operator=(const LcObjectWriter &) = delete;
    LtStatus Start(LcDataSource *source, const RlArchiveBinaryOptions &options);
    LtStatus BeginRoot();
    LtStatus Write(void *value, LtNat32 codeWord);
    LtStatus EndRoot();
    LtStatus Finish();
    LcWriter *Writer() const { return m_writer; }

private:
    LtStatus WriteHeaderOnce();
    LcWriter *m_writer = nullptr;
    bool m_headerWritten = false;
};
