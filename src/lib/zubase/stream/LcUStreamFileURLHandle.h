// LcUStreamFileURLHandle: a block sink over an open handle of an LcUFileURL,
// in 64 KB blocks, at a file pointer of its own, so that a stream can start
// anywhere in the file and stop at a read limit. Neither the URL nor the
// handle is owned.
#pragma once

#include <cstdint>

#include "stream/LcUStreamBlockSink.h"

class LcUFileURL;
class LcUFileURLHandle;

class LcUStreamFileURLHandle : public LcUStreamBlockSink
{
public:
    static constexpr int kBlockSize = 65536;

    LcUStreamFileURLHandle(LcUFileURL *url = nullptr, LcUFileURLHandle *handle = nullptr);
    ~LcUStreamFileURLHandle() override;
    LcUStreamFileURLHandle(const LcUStreamFileURLHandle &) = delete;
    LcUStreamFileURLHandle &operator=(const LcUStreamFileURLHandle &) = delete;

    LcUFileURL *GetFileURL() const { return m_url; }
    void SetFileURL(LcUFileURL *url) { m_url = url; }
    LcUFileURLHandle *GetHandle() const { return m_handle; }
    void SetHandle(LcUFileURLHandle *handle) { m_handle = handle; }
    std::uint64_t GetFilePointer() const { return m_pos; }
    void SetFilePointer(std::uint64_t pos) { m_pos = pos; }
    // 0: read up to the size of the file.
    std::uint64_t GetReadLimit() const { return m_read_limit; }
    void SetReadLimit(std::uint64_t limit) { m_read_limit = limit; }

    // Writes the pending bytes; 1 when nothing is pending.
    int WriteFlush() override;

protected:
    int WriteBlock(const unsigned char *data, int size) override;
    int ReadBlock(unsigned char *data, int *size) override;

private:
    LcUFileURL *m_url;
    LcUFileURLHandle *m_handle;
    std::uint64_t m_pos = 0;
    std::uint64_t m_read_limit = 0;
};
