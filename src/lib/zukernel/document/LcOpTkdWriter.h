// LcOpTkdWriter: writes a published document (see LcOpTkdFormat) from an
// LcOpTkdDocument: the publish attribute, the geometry compression record
// from the format settings, the root partition (enciphered with the
// document's password when it has one and is protected), the statistics
// text, the scene props record and the review elements, in that order.
//
// The target is replaced only when everything was written: the document
// goes to an exclusive temporary file beside it, is synced and renamed over
// it (LcOpSafeFileWrite); a read-only target fails before anything is
// written. A forced chunk file is written in place instead.
//
// Paged (the document allows it, the "Pageable" setting is on and the
// version knows the form): every distinct geometry of the partition is
// written once into the geometry multi-chunk, numbered from 1 in the order
// of the partition's fragments, and the references are bound to a new page
// file under the new ids before the partition chunk stores them; the
// hierarchies and the nodes' properties get chunks of their own. After a
// successful save the document holds the new file, open, and pages from
// it; after a failed one every reference gets its old page file and id
// back. Unpaged, geometry is written inside the partition chunk.
#pragma once

#include <string>
#include <vector>

#include "document/LcOpTkdGeomRemap.h"
#include "document/LcOpTkdGeometryWriteChunk.h"

#include "document/LcOpTkdFormat.h"
#include "document/LcOpTkdFormatSettings.h"

class LcOaFragment;
class LcOaPartitionPropsWriteChunk;
class LcOpProgress;
class LcOpTkdDocument;
class LcOpTkdGeomPageFile;
class LcUFileURL;
class ZuglGeomPageFile;
class ZuglGeomRef;
class ZuglGeometry;
class LcOpTkdWriteStream;
class LcUChunkFile;

class LcOpTkdWriter
{
public:
    // The save status.
    enum Status
    {
        eSAVED = 0,
        eCANNOT_CREATE = 1,
        eWRITE_FAILED = 2,
        eCANCELLED = 5,
        eNOT_BOUND = 6
    };

    // The share of a save's progress that merging duplicate geometry takes.
    static constexpr double kMergeWeight = 0.25;

    // section: the settings section (LcOpTkdFormatSettings::kSection).
    explicit LcOpTkdWriter(const char *section = LcOpTkdFormatSettings::kSection) : m_section(section) {}
    virtual ~LcOpTkdWriter();

    // name: the target file (UTF-16). progress and forced may be null.
    // Reads the settings, then writes at archive version N.
    Status Save(const unsigned short *name, LcOpTkdDocument *document, LcOpProgress *progress,
                int version = LcOpTkdFormat::kCurrentVersion, LcUChunkFile *forced = nullptr);

    // The settings of the last Save; tests and callers may set them and
    // save with ReadSettings off.
    LcOpTkdFormatSettings &EditSettings() { return m_settings; }
    void SetReadSettings(int read) { m_read_settings = read ? 1 : 0; }

    // Adds the document's own chunks in the layout's order (the geometry
    // of a paged save as Save collected it).
    void AddDocumentChunks(LcOpTkdWriteStream *stream, LcOpTkdDocument *document);

    // The review state's file access, through which a paged document is
    // opened again after it was saved (local paths without one). Not owned.
    void SetFileURL(LcUFileURL *fileURL) { m_file_url = fileURL; }

protected:
    // Chunks ahead of the document's own; a published document has none.
    virtual void AddLeadingChunks(LcOpTkdWriteStream *stream, LcOpTkdDocument *document);

private:
    // What one paged save keeps while it runs.
    struct SaveState
    {
        LcOpTkdGeomRemap remap;
        // The page file the references move to; bound to the new file.
        LcOpTkdGeomPageFile *pages = nullptr;
        // Geometry to write in id order, with the fragment each came from.
        std::vector<LcOpTkdGeometryWriteChunk::Source> geometry;
        std::vector<LcOaFragment *> fragments;
        // Every reference met (one count held) and the old page files.
        std::vector<ZuglGeomRef *> refs;
        std::vector<ZuglGeomPageFile *> old_files;
        LcOaPartitionPropsWriteChunk *props = nullptr;
        int remapped = 0;
    };

    Status WriteTo(LcOpTkdWriteStream *stream, LcOpTkdDocument *document, LcOpProgress *progress,
                   int version);
    void Configure(LcOpTkdWriteStream *stream, int version, int paged) const;
    // Numbers every distinct geometry of the partition; 0 when one cannot
    // be read.
    int CollectGeometry(LcOpTkdDocument *document);
    void RemapGeometry();
    // After a failed save: the references' old page files and ids.
    void RestoreGeometry();
    // The document opens the file just written and pages from it; 0 when
    // that fails (the document then holds no file). A save into a forced
    // chunk file binds nothing.
    int AttachSavedFile(const unsigned short *name, LcOpTkdDocument *document);
    void EndSave();

    std::string m_section;
    LcOpTkdFormatSettings m_settings;
    int m_read_settings = 1;
    LcUFileURL *m_file_url = nullptr;
    SaveState m_save;
};
