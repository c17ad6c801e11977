// ZuglStreamContext: the drawing layer's state for one stream that carries
// geometry: the compression record, the geometry references and the proxies
// that stand for them when writing an older format, and the geometry page
// file. Its owner creates and destroys it; ZuglDB attaches it to a stream.
#pragma once

#include "compress/ZuglCompress.h"
#include "container/LcUVoidPtrDict.h"

class ZuglNode;
class ZuglGeomPageFile;

class ZuglStreamContext
{
public:
    // Empty dictionary, zeroed record, no page file, not paged.
    ZuglStreamContext() = default;
    ~ZuglStreamContext();
    ZuglStreamContext(const ZuglStreamContext &) = delete;
    ZuglStreamContext &operator=(const ZuglStreamContext &) = delete;

    const ZuglCompress &GetCompress() const { return m_compress; }
    ZuglCompress &EditCompress() { return m_compress; }

    // Proxies are geometry references (ZuglGeomRef); the context holds one
    // reference to each key and each value.
    ZuglNode *FindProxy(const ZuglNode *geomRef) const;
    // For a reference without a proxy yet; 0 when it already has one.
    int EnterProxy(ZuglNode *geomRef, ZuglNode *proxy);
    // Releases every key and value and forgets the page file; the record
    // and the paged flag stay.
    void Clear();

    ZuglGeomPageFile *GetGeomPageFile() const { return m_page_file; }
    void SetGeomPageFile(ZuglGeomPageFile *file) { m_page_file = file; }
    int IsPaged() const { return m_paged; }
    void SetPaged(int paged) { m_paged = paged ? 1 : 0; }

private:
    LcUVoidPtrDict m_proxies;
    ZuglCompress m_compress;
    ZuglGeomPageFile *m_page_file = nullptr;
    int m_paged = 0;
};
