// LcOpTkdReadStream: the chunk-file reader of the review documents
// (published documents, cache files and file sets).
//
// It sets every chunk stream up the way the writer's archive configured it:
// the scene model's stream format, a zlib filter for compressed chunks, and
// a scene-model and a drawing-layer stream context as the configuration's
// user data (both marked paged). Elements are read into the scene props
// under the document kind's action, against the root partition once the
// reader has one. The document readers add the chunks of their own kind in
// CreateChunk and hand every other name to CreateElementChunk, which knows
// the chunks all kinds share; names nobody claims stay unknown chunks, which
// the container skips and ReportUnknownChunks logs.
#pragma once

#include "chunk/LcUReadChunkStream.h"
#include "compress/ZuglStreamContext.h"
#include "element/LcOpElementRWContext.h"
#include "object/LcOaBaseStreamContext.h"
#include "stream/LcUZFilter.h"

class LcOaPartition;
class LcOpSceneProps;
class LcUComponent;
class LcUStringBuffer;

class LcOpTkdReadStream : public LcUReadChunkStream
{
public:
    // Unknown chunk names that are never reported; "LcOpCollidorElement"
    // only below kCollidorReportSize bytes.
    static constexpr unsigned kCollidorReportSize = 500;

    // props may be null (then no element chunk is claimed).
    LcOpTkdReadStream(LcUChunkFile *file, LcOpSceneProps *props, LcOpElementRWContext::Action action);
    ~LcOpTkdReadStream() override;
    LcOpTkdReadStream(const LcOpTkdReadStream &) = delete;
    LcOpTkdReadStream &operator=(const LcOpTkdReadStream &) = delete;

    // The shared chunks only; document readers override it for their own.
    LcUReadChunk *CreateChunk(const char *name) override;
    // "LcOpQelScenePropsChunk" reads into the scene props; the name of a
    // registered element class reads into that class's element of the scene
    // props (made when missing). Null for any other name, or when the
    // element cannot be made (posted as an error).
    LcUReadChunk *CreateElementChunk(const char *name);

    // Logs the chunks that nobody claimed, in directory order, except the
    // tolerated ones: "Ignoring unknown chunks: A, B\n". 1 when something
    // was logged. The text logged goes to text as well when given.
    int ReportUnknownChunks(LcUStringBuffer *text = nullptr);
    // Whether an unclaimed chunk of this name and size goes unreported.
    static int IsToleratedUnknown(const char *name, std::uint64_t size);

    LcOpElementRWContext::Action GetAction() const { return m_action; }
    LcOpSceneProps *GetSceneProps() const { return m_scene_props; }
    // A released document detaches its scene props; chunks made after that
    // read no element.
    void SetSceneProps(LcOpSceneProps *props) { m_scene_props = props; }
    LcOaPartition *GetRootPartition() const { return m_root; }
    void SetRootPartition(LcOaPartition *root);

    LcOaBaseStreamContext *GetBaseStreamContext() { return &m_base_context; }
    ZuglStreamContext *GetGeometryContext() { return &m_gl_context; }
    LcUZFilter *GetZFilter() { return &m_filter; }

    // Progress accounting of the document readers: where reading stands as
    // a fraction of the total bytes.
    double GetProgressPosition() const { return m_progress_position; }
    void SetProgressPosition(double position) { m_progress_position = position; }
    double GetProgressTotal() const { return m_progress_total; }
    void SetProgressTotal(double total) { m_progress_total = total; }
    // Reads chunk i over its share of the total; on success the position
    // moves on by that share. The chunk's read result.
    int ReadChunkWithProgress(int i, LcUProgress *progress);

    // Whether the streams made from now on inflate their large chunks on a
    // thread ahead of the parsing (on by default; never under a limit on
    // the address space). What is read is the same either way.
    static void SetInflateAhead(int on);
    static int GetInflateAhead();

    // Component "LcOpQelStream".
    static int Initialise();
    static int Terminate();
    static int IsInitialised();
    static LcUComponent *GetComponent();

private:
    LcOpElementRWContext::Action m_action;
    LcOpSceneProps *m_scene_props;
    LcOaPartition *m_root = nullptr;
    LcUZFilter m_filter;
    ZuglStreamContext m_gl_context;
    LcOaBaseStreamContext m_base_context;
    double m_progress_position = 0.0;
    double m_progress_total = 0.0;
};
