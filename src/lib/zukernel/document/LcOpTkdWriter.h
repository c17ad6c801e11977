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
// Geometry is written inside the partition chunk: the paged form, with the
// geometry in its own multi-chunk, is not written yet.
#pragma once

#include <string>

#include "document/LcOpTkdFormat.h"
#include "document/LcOpTkdFormatSettings.h"

class LcOpProgress;
class LcOpTkdDocument;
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

    // Adds the document's own chunks in the layout's order.
    void AddDocumentChunks(LcOpTkdWriteStream *stream, LcOpTkdDocument *document);

protected:
    // Chunks ahead of the document's own; a published document has none.
    virtual void AddLeadingChunks(LcOpTkdWriteStream *stream, LcOpTkdDocument *document);

private:
    Status WriteTo(LcUChunkFile *file, LcOpTkdDocument *document, LcOpProgress *progress, int version);
    void Configure(LcOpTkdWriteStream *stream, int version) const;

    std::string m_section;
    LcOpTkdFormatSettings m_settings;
    int m_read_settings = 1;
};
