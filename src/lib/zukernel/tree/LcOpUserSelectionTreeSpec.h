// LcOpUserSelectionTreeSpec: the description of a tree that users define
// themselves: a title, what stands above the first level (nothing, the
// loaded models, or the models and their top items), the level
// specifications in level order, what the last level's items hold below
// them, and whether the tree follows the review's selection.
//
// A value type; copies are deep. Its file form (".spc") is an object
// archive in text form holding an Int32 0 and then the stream form. Writing
// a named file never leaves a half-written file under that name: the file
// is written into an exclusive temporary beside it, synced, then renamed
// over it.
#pragma once

#include <cstdio>

#include "container/LcUOwnPtrVector.h"
#include "string/LcUWideString.h"
#include "tree/LcOpUserFindSpec.h"

class LcUReadStream;
class LcUStreamSink;
class LcUWriteStream;

class LcOpUserSelectionTreeSpec
{
public:
    enum Top : unsigned
    {
        eTOP_NONE = 0,
        eTOP_FILES = 1,
        eTOP_FILES_AND_CHILDREN = 2
    };
    enum Bottom : unsigned
    {
        eBOTTOM_NONE = 0,
        eBOTTOM_FILES = 1,
        eBOTTOM_LAYERS = 2,
        eBOTTOM_TOP_ITEMS = 3,
        eBOTTOM_ITEMS = 4,
        eBOTTOM_ITEM_TREES = 5,
        eBOTTOM_GEOMETRY = 6
    };

    // At most this many level specifications get room reserved up front
    // when a count is read; more are still read one by one.
    static constexpr int kMaxReserve = 100;

    LcOpUserSelectionTreeSpec() = default;
    LcOpUserSelectionTreeSpec(const LcOpUserSelectionTreeSpec &other) = default;
    LcOpUserSelectionTreeSpec &operator=(const LcOpUserSelectionTreeSpec &other) = default;

    bool operator==(const LcOpUserSelectionTreeSpec &other) const;
    bool operator!=(const LcOpUserSelectionTreeSpec &other) const { return !(*this == other); }

    const LcUWideString &GetUserString() const { return m_user_string; }
    Top GetTop() const { return m_top; }
    const LcUOwnPtrVector<LcOpUserFindSpec> &GetSpecs() const { return m_specs; }
    int GetNumSpecs() const { return m_specs.Size(); }
    // No range check.
    const LcOpUserFindSpec *GetSpec(int index) const { return m_specs[index]; }
    Bottom GetBottom() const { return m_bottom; }
    int IsSyncWithSelection() const { return m_sync_with_selection; }

    void SetUserString(const unsigned short *text) { m_user_string = text; }
    void SetTop(Top top) { m_top = top; }
    void SetSpecs(const LcUOwnPtrVector<LcOpUserFindSpec> &specs) { m_specs = specs; }
    void SetBottom(Bottom bottom) { m_bottom = bottom; }
    void SetSyncWithSelection(int sync) { m_sync_with_selection = sync; }
    void ClearSpecs() { m_specs.Clear(); }
    void AddSpec(const LcOpUserFindSpec &spec) { m_specs.PushBackCopy(spec); }
    LcUOwnPtrVector<LcOpUserFindSpec> *EditSpecs() { return &m_specs; }

    // The end (one past the last index) of the level run that starts at
    // start: every specification joined to the one before by its continued
    // flag. start itself when start is not below the count.
    int GetRunEnd(int start) const;

    // WideString title, Enum top, Int32 count, each level specification,
    // Enum bottom, Boolean sync with selection.
    void WriteContents(LcUWriteStream *stream) const;
    // The old level specifications are deleted; reading them stops at the
    // first stream error, keeping those read so far.
    void ReadContents(LcUReadStream *stream);

    // The file form on an open file: 1 when the archive was written (or
    // read) whole. A failed read leaves the specification as it was when the
    // file is no archive or does not start with Int32 0, else partly read.
    int WriteContents(FILE *file) const;
    int ReadContents(FILE *file);
    // The file form on a named file; 0 when it cannot be opened. The write
    // replaces the file only when everything was written.
    int WriteContents(const unsigned short *path) const;
    int ReadContents(const unsigned short *path);

private:
    // The archive of the file form over sink.
    int WriteArchive(LcUStreamSink *sink) const;
    int ReadArchive(LcUStreamSink *sink);

    LcUWideString m_user_string;
    Top m_top = eTOP_NONE;
    LcUOwnPtrVector<LcOpUserFindSpec> m_specs;
    Bottom m_bottom = eBOTTOM_NONE;
    int m_sync_with_selection = 0;
};
