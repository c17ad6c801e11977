#pragma once
// ZurenderViewRenderer: draws pictures of the review's view through the
// kit for the host's image and animation exports. It works on a copy of
// the dock bar's session view, renders into a private temporary bitmap
// file and hands the host the picture's rows bottom row first.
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
    void Term() override;
    // Makes and opens the temporary file; 0 when that fails.
    int BeginImage() override;
    // Frees the picture and removes the temporary file; 1.
    int EndImage() override;
    // The picture's rows; null when the renderer has no session view.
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
    std::string m_temp_name;
    ZurenderDialog *m_dialog = nullptr;
};
