#pragma once
// ZurenderViewRenderer: draws pictures of the review's view through the
// kit for the host's image and animation exports. It works on a copy of
// the dock bar's session view, which renders through the kit's bitmap
// driver "lidrvbmp" into a private temporary bitmap file; the file is read
// back through the kit and the host gets the picture's rows bottom row
// first, 24-bit blue-green-red, each padded to 4 bytes.
//
// The temporary file is made and opened at once (mkostemp, mode 0600)
// below $TMPDIR, so no other user can put a link in its place, and it is
// removed on every path: at the end of the picture, at Term and when the
// renderer goes.

#include "views/LcOpViewRenderer.h"

#include <cstddef>
#include <cstdio>
#include <string>

class ZurenderDialog;
struct _LtEntity;

class ZurenderViewRenderer : public LcOpViewRenderer
{
public:
    ZurenderViewRenderer() = default;
    ~ZurenderViewRenderer() override;
    ZurenderViewRenderer(const ZurenderViewRenderer &) = delete;
    ZurenderViewRenderer &operator=(const ZurenderViewRenderer &) = delete;

    // 0 without the dock bar's session view or without the kit's bitmap
    // output driver.
    int Init(int width, int height, LcOpKernelEx *kernel) override;
    // Init's work on a given session view: copies it and points the copy at
    // the bitmap driver with the picture's size; 0 when either fails. The
    // dock bar's session takes each picture's viewpoint (none: the copy
    // keeps the view it has).
    int InitFromView(_LtEntity *view, int width, int height, ZurenderDialog *dialog = nullptr);
    void Term() override;
    // Makes and opens the temporary file; 0 when that fails.
    int BeginImage() override;
    // Frees the picture and removes the temporary file; 1.
    int EndImage() override;
    // Renders the copy into the temporary file, seen from the view's
    // viewpoint and clip planes when there is one, and reads it back: the
    // picture's rows, valid until the next picture; null when the renderer
    // has no session view or no open file, or the picture cannot be made or
    // read.
    void *Render(LcOpState *state, const LcOpAnonView *view, LcOpProgress *progress) override;
    // Ignored: the kit renders each picture in one pass.
    void SetNumAAPasses(int passes) override;

    const std::string &GetTempFileName() const { return m_temp_name; }

    // Swaps rows i and |height|-1-i of bits (size bytes, |height| rows of
    // size / |height| bytes each); a height of 0 changes nothing.
    static void FlipRows(unsigned char *bits, int height, std::size_t size);
    // Makes and opens a new file "tk<random>.bmp" below folder for reading
    // and writing, readable by this user alone; name receives its path.
    // Null (name empty) when it cannot be made.
    static FILE *OpenTempFile(const std::string &folder, std::string *name);
    // $TMPDIR, else /tmp.
    static std::string GetTempFolder();

private:
    void DestroyEntity();
    void RemoveTempFile();

    _LtEntity *m_entity = nullptr;
    FILE *m_output = nullptr;
    unsigned char *m_bitmap = nullptr;
    int m_width = 0, m_height = 0;
    std::string m_temp_name;
    ZurenderDialog *m_dialog = nullptr;
};
