// LcUStreamWideFile: a file sink that opens and closes the file named by a
// wide (UTF-16) name itself, through LcUSysFile::fopenW.
#pragma once

#include "stream/LcUStreamFileHandle.h"
#include "string/LcUWideString.h"

class LcUStreamWideFile : public LcUStreamFileHandle
{
public:
    explicit LcUStreamWideFile(const unsigned short *name);
    ~LcUStreamWideFile() override;

    LcUStreamWideFile(const LcUStreamWideFile &) = delete;
    LcUStreamWideFile &operator=(const LcUStreamWideFile &) = delete;

    const unsigned short *GetFilename() const { return m_filename.GetString(); }
    void SetFilename(const unsigned short *name) { m_filename = name; }

    int WriteBegin(const LcUWriteStream *stream) override;
    int WriteEnd() override;
    int ReadBegin(const LcUReadStream *stream) override;
    int ReadEnd() override;

private:
    LcUWideString m_filename;
};
