// LcUSysStreamWideFile: a block sink (4096-byte blocks) over a file named by
// a wide path, opened at Begin and closed at End.
//
// Binary streams use a system file descriptor: writing creates or truncates
// the file, holds an exclusive lock on it while the stream runs and hints
// sequential access; reading needs an existing file. Text streams use the C
// run time's text mode ("w" or "r").
#pragma once

#include <cstdio>

#include "stream/LcUStreamBlockSink.h"
#include "string/LcUWideString.h"

class LcUSysStreamWideFile : public LcUStreamBlockSink
{
public:
    explicit LcUSysStreamWideFile(const unsigned short *path);
    ~LcUSysStreamWideFile() override;

    LcUSysStreamWideFile(const LcUSysStreamWideFile &) = delete;
    LcUSysStreamWideFile &operator=(const LcUSysStreamWideFile &) = delete;

    const unsigned short *GetFilename() const { return m_filename.GetString(); }
    void SetFilename(const unsigned short *path) { m_filename = path; }

    // Opening fails with 0 without a file name, when the file cannot be
    // opened, or when a file is open already.
    int WriteBegin(const LcUWriteStream *stream) override;
    int WriteFlush() override;
    // 0 when no file is open or closing fails.
    int WriteEnd() override;
    int ReadBegin(const LcUReadStream *stream) override;
    int ReadEnd() override;

protected:
    int WriteBlock(const unsigned char *data, int size) override;
    int ReadBlock(unsigned char *data, int *size) override;

private:
    int IsOpen() const { return m_fd >= 0 || m_file != nullptr; }
    // Closes whatever is open; 0 when closing failed.
    int Close();

    LcUWideString m_filename;
    int m_fd = -1;
    FILE *m_file = nullptr;
};
