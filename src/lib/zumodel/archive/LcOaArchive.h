// LcOaArchive: writes and reads a scene model (a root partition and all that
// is reachable from it) as one object stream over one byte sink.
//
// An archive is a write stream and owns a read stream on the same sink, so
// one archive writes or reads, never both at once. It sets both streams up
// for the scene model: the registry's stream format, zlib compression, the
// scene model's and the drawing layer's per-stream contexts, the write
// version, and a progress report that can cancel the operation.
//
// The stream opens with a configuration line naming the encoding, the
// format word of the version and the compression filter ("libzlib"); the
// compressed body is a plain zlib stream.
#pragma once

#include "compress/ZuglStreamContext.h"
#include "object/LcOaBaseStreamContext.h"
#include "stream/LcUReadStream.h"
#include "stream/LcUWriteStream.h"
#include "string/LcUStringBuffer.h"

class LcOaBase;
class LcOaSceneBase;
class LcOaPartition;
class LcUZFilter;
class LcUStreamSink;
class ZuglCompress;

class LcOaArchive : public LcUWriteStream
{
public:
    typedef int (*ProgressFunction)(double fraction, void *data);

    enum State
    {
        eIDLE = 0,
        eREADING = 1,
        eWRITING = 2
    };

    // The argument of the compression filter: its block size.
    static constexpr int kFilterBlockSize = 65536;

    LcOaArchive(LcUStreamSink *sink, ProgressFunction progress = nullptr, void *data = nullptr);
    ~LcOaArchive();
    LcOaArchive(const LcOaArchive &) = delete;
    LcOaArchive &operator=(const LcOaArchive &) = delete;

    // Component "LcOaArchive": starts the streams and LcOaBase, and resets
    // the class-wide force settings.
    static int Initialise();
    static int Terminate();
    static int IsInitialised();

    // Whole operations on the root partition. The templates resolve against
    // the partition class where they are used.
    template <class P = LcOaPartition>
    int Write(const P *partition)
    {
        if (m_state == eREADING)
            return 0;
        m_base_context.SetRootPartition(const_cast<P *>(partition));
        return WriteRoot(partition);
    }
    template <class P = LcOaPartition>
    P *Read()
    {
        return static_cast<P *>(ReadRoot());
    }
    // The same on the root as a scene object: the root must be of the class
    // registered as "LcOaPartition" or a subclass; the caller takes the
    // reference of the object read.
    int WriteRoot(const LcOaBase *partition);
    LcOaBase *ReadRoot();

    // Writes the whole archive into the file at path (UTF-8) without ever
    // exposing a partial document under that name: into an exclusive
    // temporary beside it, synced, then renamed over it (LcUChunkFileReplace).
    // On failure the file keeps what it held. Not inside an open bracket.
    template <class P = LcOaPartition>
    int WriteFile(const char *path, const P *partition)
    {
        if (m_state != eIDLE)
            return 0;
        m_base_context.SetRootPartition(const_cast<P *>(partition));
        return WriteRootFile(path, partition);
    }
    int WriteRootFile(const char *path, const LcOaBase *partition);

    // Bracketed operations.
    int BeginWrite(unsigned total);
    int EndWrite();
    int BeginRead(unsigned total);
    int EndRead(int flag);

    // Settings.
    void SetAscii(int flag);
    void SetDouble(int flag);
    void SetDebug(int flag);
    void SetCompressed(int flag);
    void SetSink(LcUStreamSink *sink);
    void SetPaged(int flag);
    // Only versions that readers accept can be written: 3, 5 and 6 to the
    // current one. Another version is refused (0, the stream's error
    // eUNKNOWN_CONFIG) and the version set before stays; until a writable
    // version is set again, every write of this archive fails the same way.
    int SetWriteVersion(int version);
    void SetAutoConfig(int flag) { m_auto_config = flag; }
    void SetWriteExtensions(int flag) { m_write_extensions = flag; }

    // Queries (the flags are the read stream's).
    int IsAscii() const { return m_read_stream.IsAscii(); }
    int IsDouble() const { return m_read_stream.IsDouble(); }
    int IsDebug() const { return m_read_stream.IsDebug(); }
    int IsCompressed() const;
    int IsAutoConfig() const { return m_auto_config; }
    int IsWriteExtensions() const { return m_write_extensions; }
    int IsPaged() const { return m_base_context.IsPaged(); }
    LcUStreamSink *GetSink() const { return m_read_stream.GetSink(); }
    LcUWriteStream *GetWriteStream() { return this; }
    LcUReadStream *GetReadStream() { return &m_read_stream; }
    LcUZFilter *GetZFilter() const { return m_filter; }
    LcOaBaseStreamContext *GetBaseStreamContext() { return &m_base_context; }
    ZuglCompress *GetGeometryCompress() { return &m_gl_context.EditCompress(); }
    State GetState() const { return (State)m_state; }
    int IsCancelled() const { return m_cancelled; }

    // The number under which the object was written (0 when not written).
    unsigned ObjectToId(LcOaSceneBase *object) const;
    // The scene object read under a number, else null.
    LcOaSceneBase *IdToObject(unsigned id) const;

    // Class-wide settings for tests and diagnostics.
    static void SetForceAscii(int flag);
    static void SetForceSingleDigits(int digits);
    static void SetForceDoubleDigits(int digits);
    static void SetForceSingleZero(double zero);
    static void SetForceDoubleZero(double zero);

    // Progress reports (called by the relay filter).
    int StartProgress();
    int StepProgress(unsigned size);
    int EndProgress();

private:
    class Relay;

    // Puts the relay in front of the write stream's output or the read
    // stream's sink; removes it again.
    void InsertWriteRelay();
    void RemoveWriteRelay();
    void InsertReadRelay();
    void RemoveReadRelay();
    int Report(double fraction);
    // 1 while the last version asked for is writable; else sets the error.
    int CheckWriteVersion();

    LcUReadStream m_read_stream;
    int m_state = eIDLE;
    LcUZFilter *m_filter = nullptr;
    int m_auto_config = 1;
    int m_write_extensions = 1;
    ZuglStreamContext m_gl_context;
    LcOaBaseStreamContext m_base_context;
    LcUStringBuffer m_version_word;
    int m_write_version_refused = 0;
    ProgressFunction m_progress;
    void *m_progress_data;
    unsigned m_total = 0;
    unsigned m_done = 0;
    int m_cancelled = 0;
    Relay *m_relay = nullptr;
    // What the relay stands in for: the sink (-1) or the first filter (0).
    int m_relay_slot = -1;
    LcUStreamSink *m_relayed_sink = nullptr;
    LcUStreamFilter *m_relayed_filter = nullptr;
};
