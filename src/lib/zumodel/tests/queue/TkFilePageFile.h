// A geometry page file over a real file, for the tests of what pages
// geometry in: each page is one geometry written by the object archive (a
// zlib body) and appended to a scratch file; a read takes the page's bytes
// back from the file and decodes them.
//
// Background reads are played deterministically: PrepareRead only records
// the page, and each Pump fetches the oldest prepared page from the file,
// so a test decides when geometry arrives without sleeping. A non-blocking
// read of a page that has not arrived answers "pending" (status 1); a
// blocking read fetches it at once. A page can be corrupted in the file.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "archive/LcOaArchive.h"
#include "geometry/ZuglGeometry.h"
#include "paged/ZuglGeomPageFile.h"
#include "paged/ZuglGeomRef.h"
#include "stream/LcUStreamBuffer.h"

class TkFilePageFile : public ZuglGeomPageFile
{
public:
    TkFilePageFile()
    {
        const char *dir = std::getenv("TMPDIR");
        std::string path = std::string(dir && *dir ? dir : "/tmp") + "/tk-pagefile-XXXXXX";
        m_fd = mkostemp(path.data(), O_CLOEXEC);
        if (m_fd >= 0)
            unlink(path.c_str());
    }
    ~TkFilePageFile() override
    {
        if (m_fd >= 0)
            close(m_fd);
    }
    int IsOpen() const { return m_fd >= 0; }

    // A new counted page file; the caller holds one count.
    static TkFilePageFile *New()
    {
        TkFilePageFile *file = new TkFilePageFile;
        file->Ref();
        return file;
    }

    // Overwrites the middle of page id's bytes in the file with garbage.
    void CorruptPage(unsigned id)
    {
        const Page &page = m_pages.at(id - 1);
        std::vector<unsigned char> junk(page.m_size / 2, 0xA5);
        (void)!pwrite(m_fd, junk.data(), junk.size(), (off_t)(page.m_offset + page.m_size / 4));
        m_arrived.erase(id);
    }

    // Reads of a page that decoded it (either kind of read).
    int DecodedCount(unsigned id) const
    {
        auto it = m_decoded.find(id);
        return it == m_decoded.end() ? 0 : it->second;
    }
    int GetPreparedCount(unsigned id) const
    {
        auto it = m_prepare_calls.find(id);
        return it == m_prepare_calls.end() ? 0 : it->second;
    }
    const std::deque<unsigned> &GetPrepared() const { return m_prepared; }
    int GetCancelCount() const { return m_cancels; }
    int GetPumpCount() const { return m_pumps; }

    void *GetStoreInfo() override { return nullptr; }
    void PrepareRead(unsigned id) override
    {
        ++m_prepare_calls[id];
        m_prepared.push_back(id);
    }
    void CancelPrepared() override
    {
        ++m_cancels;
        m_prepared.clear();
    }
    void ReadStatusHint(unsigned, int) override {}
    void GeometryEdited(ZuglGeomRef *) override {}
    // While held, nothing arrives in the background.
    void SetHeld(int held) { m_held = held; }
    // The oldest prepared page arrives.
    void Pump() override
    {
        ++m_pumps;
        if (m_held || m_prepared.empty())
            return;
        const unsigned id = m_prepared.front();
        m_prepared.pop_front();
        m_arrived[id] = Fetch(id);
    }

protected:
    void *IRead(unsigned id, Type type, Status *status) override
    {
        if (id == 0 || id > m_pages.size()) {
            *status = 2;
            return nullptr;
        }
        std::vector<unsigned char> bytes;
        auto arrived = m_arrived.find(id);
        if (arrived != m_arrived.end()) {
            bytes.swap(arrived->second);
            m_arrived.erase(arrived);
        } else if (type != 0) {
            *status = 1;
            return nullptr;
        } else {
            bytes = Fetch(id);
        }
        ZuglNode *node = Decode(bytes);
        if (!node || !node->IsOfType(ZuglGeometry::GetClassType())) {
            if (node)
                node->Unref();
            *status = 2;
            return nullptr;
        }
        ++m_decoded[id];
        *status = 0;
        return static_cast<ZuglGeometry *>(node);
    }
    unsigned IWrite(void *object) override
    {
        const ZuglNode *node = static_cast<const ZuglNode *>(object);
        LcUStreamBuffer buffer;
        {
            LcOaArchive archive(&buffer);
            if (!archive.BeginWrite(0))
                return 0;
            ZuglNode::Write(&archive, node);
            if (!archive.EndWrite())
                return 0;
        }
        const int size = buffer.GetAlignedUsed();
        if (m_fd < 0 || size <= 0 ||
            pwrite(m_fd, buffer.GetAlignedBuffer(), (size_t)size, (off_t)m_end) != (ssize_t)size)
            return 0;
        m_pages.push_back({m_end, (size_t)size});
        m_end += (size_t)size;
        return (unsigned)m_pages.size();
    }

private:
    struct Page
    {
        size_t m_offset;
        size_t m_size;
    };

    std::vector<unsigned char> Fetch(unsigned id) const
    {
        const Page &page = m_pages[id - 1];
        std::vector<unsigned char> bytes(page.m_size);
        if (pread(m_fd, bytes.data(), bytes.size(), (off_t)page.m_offset) != (ssize_t)bytes.size())
            bytes.clear();
        return bytes;
    }
    // The geometry a page holds; null when its bytes do not decode.
    static ZuglNode *Decode(std::vector<unsigned char> &bytes)
    {
        if (bytes.empty())
            return nullptr;
        LcUStreamBuffer buffer;
        buffer.SetBuffer(bytes.data(), (int)bytes.size(), LcUStreamBuffer::eHINT_COPY);
        LcOaArchive archive(&buffer);
        if (!archive.BeginRead(0))
            return nullptr;
        ZuglNode *node = ZuglNode::Read(archive.GetReadStream());
        const int ok = archive.EndRead(1) && !archive.GetReadStream()->IsError();
        if (!ok && node) {
            node->Unref();
            node = nullptr;
        }
        return node;
    }

    int m_fd = -1;
    size_t m_end = 0;
    std::vector<Page> m_pages;
    std::deque<unsigned> m_prepared;
    std::map<unsigned, std::vector<unsigned char>> m_arrived;
    std::map<unsigned, int> m_decoded;
    std::map<unsigned, int> m_prepare_calls;
    int m_cancels = 0;
    int m_pumps = 0;
    int m_held = 0;
};
