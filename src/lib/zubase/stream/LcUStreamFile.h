// LcUStreamFile: a file sink that opens and closes the file named by an 8-bit
// (UTF-8) name itself: "w"/"wb" for writing, "r"/"rb" for reading, as the
// stream is text or binary.
#pragma once

#include "stream/LcUStreamFileHandle.h"
#include "string/LcUString.h"

class LcUStreamFile : public LcUStreamFileHandle
{
public:
    explicit LcUStreamFile(const char *name);
    ~LcUStreamFile() override;

    LcUStreamFile(const LcUStreamFile &) = delete;
    LcUStreamFile &operator=(const LcUStreamFile &) = delete;

    const char *GetFilename() const { return m_filename.GetString(); }
    void SetFilename(const char *name) { m_filename = name; }

    int WriteBegin(const LcUWriteStream *stream) override;
    int WriteEnd() override;
    int ReadBegin(const LcUReadStream *stream) override;
    int ReadEnd() override;

private:
    LcUString m_filename;
};
