#pragma once
// LcOwFileResolver: where the module asks for the present place of a file
// that a shader names (a texture image, a photometric light file) after a
// document was read from somewhere else than where it was written.
//
// The module's runtime installs one resolver (LcOwUtil::SetFileResolver) and
// removes it by installing null; the module's element reads tell it which
// document is being read before their record and null after.

class LcOpElementReadContext;
class LcUWideStringBuffer;

class LcOwFileResolver
{
public:
    enum FileType
    {
        eFILE_NONE = 0,
        eFILE_IMAGE = 1,
        eFILE_PHOTOMETRIC = 2,
        // A light that names no file at all.
        eFILE_NOT_A_FILE = 3,
        // A kind never asked of the user and never given a placeholder.
        eFILE_NO_PLACEHOLDER = 4
    };

    virtual ~LcOwFileResolver() = default;

    // The read of the document now read, null after it.
    virtual void SetReadContext(LcOpElementReadContext *context) = 0;
    // Non-zero when it found where the named file now is: resolved then
    // holds the new name (alternative, when filled, another candidate).
    virtual int ResolveFileName(const unsigned short *name, FileType type, LcUWideStringBuffer *resolved,
                                LcUWideStringBuffer *alternative) = 0;
};
