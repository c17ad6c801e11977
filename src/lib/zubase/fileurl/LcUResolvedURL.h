#pragma once
// LcUResolvedURL: the local file that a file name or URL resolved to, and
// whether that file is a private download made for this resolution (which
// LcUFileURL::CloseResolvedURL may delete).
#include "string/LcUWideStringBuffer.h"

class LcUResolvedURL
{
public:
    LcUResolvedURL() = default;
    LcUResolvedURL(const unsigned short *path, int privateDownload)
        : m_path(path), m_private_download(privateDownload ? 1 : 0)
    {}

    const unsigned short *GetPath() const { return m_path.GetString(); }
    int IsPrivateDownload() const { return m_private_download; }

private:
    LcUWideStringBuffer m_path;
    int m_private_download = 0;
};
