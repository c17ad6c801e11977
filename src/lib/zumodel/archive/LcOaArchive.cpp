// The object archive: one object stream of a scene model over one sink,
// compressed with zlib, with the scene model's and the drawing layer's
// stream contexts and a progress report that can cancel.
#include "archive/LcOaArchive.h"

#include "chunk/LcUChunkFileReplace.h"
#include "chunk/LcUChunkFileSink.h"
#include "error/LcUComponent.h"
#include "error/LcUError.h"
#include "node/ZuglDB.h"
#include "object/LcOaBase.h"
#include "object/LcOaSceneBase.h"
#include "stream/LcUStreamFilter.h"
#include "stream/LcUStreamFormat.h"
#include "stream/LcUZFilter.h"

namespace
{

// Drives a write stream and the read stream it owns as one archive over a shared sink. Both
// streams get the same format, contexts and zlib filter, so settings are applied to the pair. An
// operation runs inside a bracket: a begin call leaves the idle state, root objects pass through,
// and the matching end call returns to idle. With a progress callback set, a relay is placed in
// the stream's chain for the length of the bracket, counts the blocks and turns a zero answer into
// a failed operation. The force settings are shared by the whole class.
LcUComponent s_component;
// The values here mean "not forced": 0 for the flag and the digit counts, a negative number for
// the zero thresholds. A threshold of 0.0 therefore counts as set.
int s_force_ascii = 0;
int s_force_single_digits = 0;
int s_force_double_digits = 0;
double s_force_single_zero = -1.0;
double s_force_double_zero = -1.0;

// The class identifier of the root partition class.
const int kPartitionClassId = 32;

// Versions 0 to 2 are read only; 4 and those above the current one have no
// format word, so a stream written for them names no format a reader knows.
int IsWritableVersion(int version)
{
    return version == 3 || (version >= 5 && version <= LcOaBase::eCURRENT_VERSION);
}

} // namespace

// Forwards every operation of a stream to the sink or filter it stands in
// for, and reports the stream's progress on the way: start at begin, one
// step per block processed, end at the end. A report answered with 0 fails
// the operation, which fails the stream.
class LcOaArchive::Relay : public LcUStreamFilter
{
public:
    Relay(LcOaArchive *archive, LcUStreamSink *target, LcUStreamFilter *targetFilter)
        : m_archive(archive), m_target(target), m_target_filter(targetFilter)
    {}

    // The stream sees the relay in the filter's slot, so the relay answers with the filter's own
    // name; otherwise a name taken from the chain would change when progress is switched on.
    const char *GetName() const override { return m_target_filter ? m_target_filter->GetName() : "progress"; }

    int WriteBegin(const LcUWriteStream *stream) override
    {
        // The target runs before the report, and the report is made even when the target failed.
        // Putting ok first in the return would skip the callback on failure.
        int ok = m_target->WriteBegin(stream);
        return m_archive->StartProgress() && ok;
    }
    int WriteLock(unsigned char **block, int *size) override
    {
        Link();
        return m_target->WriteLock(block, size);
    }
    int WriteProcess(int count) override
    {
        Link();
        int ok = m_target->WriteProcess(count);
        return m_archive->StepProgress((unsigned)count) && ok;
    }
    int WriteFlush() override
    {
        Link();
        return m_target->WriteFlush();
    }
    int WriteEnd() override
    {
        Link();
        int ok = m_target->WriteEnd();
        return m_archive->EndProgress() && ok;
    }
    int ReadBegin(const LcUReadStream *stream) override
    {
        int ok = m_target->ReadBegin(stream);
        return m_archive->StartProgress() && ok;
    }
    int ReadLock(const unsigned char **block, int *size) override
    {
        Link();
        return m_target->ReadLock(block, size);
    }
    int ReadProcess(int count) override
    {
        Link();
        int ok = m_target->ReadProcess(count);
        return m_archive->StepProgress((unsigned)count) && ok;
    }
    int ReadEnd() override
    {
        Link();
        int ok = m_target->ReadEnd();
        return m_archive->EndProgress() && ok;
    }

private:
    // A filter stood in for takes over the relay's place in the chain.
    void Link()
    {
        // The stream sets the next sink on the relay, not on the filter hidden behind it, so the
        // link is passed on before each forwarded call. With a plain sink as target there is
        // nothing to pass on.
        if (m_target_filter)
            m_target_filter->SetSink(GetSink());
    }

    LcOaArchive *m_archive;
    LcUStreamSink *m_target;
    LcUStreamFilter *m_target_filter;
};

// ---------------------------------------------------------------------------
// Construction

LcOaArchive::LcOaArchive(LcUStreamSink *sink, ProgressFunction progress, void *data)
    : LcUWriteStream(sink), m_read_stream(sink), m_progress(progress), m_progress_data(data)
{
    const LcUStreamFormat *format = LcOaBase::GetStreamFormat();
    SetFormat(format);
    // One context of each kind serves both streams, which works because an archive never writes
    // and reads at once. The same holds for the single filter object below.
    LcOaBase::SetBaseStreamContext(this, &m_base_context);
    LcOaBase::SetBaseStreamContext(&m_read_stream, &m_base_context);
    // IdToObject answers only for objects this archive read.
    m_base_context.SetNoteReadObjects(1);
    ZuglDB::SetStreamContext(this, &m_gl_context);
    ZuglDB::SetStreamContext(&m_read_stream, &m_gl_context);
    if (format)
        m_read_stream.AddAvailableFormat(format);
    m_filter = new LcUZFilter(kFilterBlockSize);
    // The filter is made available to the reader even when forced ASCII leaves compression off.
    m_read_stream.AddAvailableFilter(m_filter);
    // Digits and zero thresholds are looked at only under forced ASCII, and only here, so changing
    // them later does not touch an existing archive.
    if (s_force_ascii) {
        LcUWriteStream::SetAscii(1);
        if (s_force_single_digits)
            SetSingleDigits(s_force_single_digits);
        if (s_force_double_digits)
            SetDoubleDigits(s_force_double_digits);
        if (s_force_single_zero >= 0.0)
            SetSingleZero(s_force_single_zero);
        if (s_force_double_zero >= 0.0)
            SetDoubleZero(s_force_double_zero);
    } else {
        SetCompressed(1);
    }
}

LcOaArchive::~LcOaArchive()
{
    // An open bracket is closed first, while the filter and the sink are still needed to finish
    // the stream. The sink must therefore outlive the archive.
    if (m_state == eREADING)
        EndRead(0);
    else if (m_state == eWRITING)
        EndWrite();
    // Both streams hold a pointer to the filter, so it leaves both lists before it is deleted.
    ClearActiveFilters();
    m_read_stream.ClearActiveFilters();
    delete m_filter;
    m_filter = nullptr;
    m_gl_context.Clear();
}

int LcOaArchive::Initialise()
{
    if (s_component.Initialise("LcOaArchive", "LcOaArchive.cpp")) {
        LcUError::Initialise();
        LcUStream::Initialise();
        LcUZFilter::Initialise();
        LcOaBase::Initialise();
    }
    // The reset stands outside the component check and runs on every call, so force settings must
    // be made after Initialise.
    s_force_ascii = 0;
    s_force_single_digits = 0;
    s_force_double_digits = 0;
    s_force_single_zero = -1.0;
    s_force_double_zero = -1.0;
    return 1;
}

int LcOaArchive::Terminate()
{
    if (s_component.Terminate()) {
        // Shuts down in the reverse of the order used by Initialise.
        LcOaBase::Terminate();
        LcUZFilter::Terminate();
        LcUStream::Terminate();
        LcUError::Terminate();
    }
    return 1;
}

int LcOaArchive::IsInitialised()
{
    return s_component.IsInitialised();
}

void LcOaArchive::SetForceAscii(int flag)
{
    // Besides steering later constructors, this flag is tested on each call of SetCompressed and
    // SetAscii, which do nothing while it is set, also on archives that already exist.
    s_force_ascii = flag;
}
void LcOaArchive::SetForceSingleDigits(int digits)
{
    s_force_single_digits = digits;
}
void LcOaArchive::SetForceDoubleDigits(int digits)
{
    s_force_double_digits = digits;
}
void LcOaArchive::SetForceSingleZero(double zero)
{
    s_force_single_zero = zero;
}
void LcOaArchive::SetForceDoubleZero(double zero)
{
    s_force_double_zero = zero;
}

// ---------------------------------------------------------------------------
// Settings

void LcOaArchive::SetCompressed(int flag)
{
    if (s_force_ascii)
        return;
    // Clearing first keeps a repeated SetCompressed(1) from entering the filter twice, and is all
    // that switching off needs.
    ClearActiveFilters();
    m_read_stream.ClearActiveFilters();
    if (flag) {
        AddActiveFilter(m_filter);
        m_read_stream.AddActiveFilter(m_filter);
    }
}

int LcOaArchive::IsCompressed() const
{
    // The read stream is asked because a write relay takes the filter's slot in the write stream;
    // there the answer would turn to 0 during a write with progress.
    for (int i = 0; i < m_read_stream.GetNumActiveFilters(); ++i)
        if (m_read_stream.GetActiveFilter(i) == m_filter)
            return 1;
    return 0;
}

void LcOaArchive::SetAscii(int flag)
{
    if (s_force_ascii)
        return;
    LcUWriteStream::SetAscii(flag);
    m_read_stream.SetAscii(flag);
}

void LcOaArchive::SetDouble(int flag)
{
    LcUWriteStream::SetDouble(flag);
    m_read_stream.SetDouble(flag);
}

void LcOaArchive::SetDebug(int flag)
{
    LcUWriteStream::SetDebug(flag);
    m_read_stream.SetDebug(flag);
}

void LcOaArchive::SetSink(LcUStreamSink *sink)
{
    LcUWriteStream::SetSink(sink);
    m_read_stream.SetSink(sink);
}

void LcOaArchive::SetPaged(int flag)
{
    m_gl_context.SetPaged(flag);
    m_base_context.SetPaged(flag);
}

int LcOaArchive::CheckWriteVersion()
{
    if (!m_write_version_refused)
        return 1;
    SetError(eUNKNOWN_CONFIG);
    return 0;
}

int LcOaArchive::SetWriteVersion(int version)
{
    if (!IsWritableVersion(version)) {
        m_write_version_refused = 1;
        SetError(eUNKNOWN_CONFIG);
        PostError(LcUError::eDEBUG, eUNKNOWN_CONFIG, this, "LcOaArchive: version %d cannot be written",
                  version);
        return 0;
    }
    // A writable version lifts an earlier refusal, so writes work again. The proxies, format
    // version, string encoding and format name are then all set from this one number: 3 gives
    // eMULTI, 5 gives eUTF8.
    m_write_version_refused = 0;
    m_base_context.SetProxyWriteVersion(version);
    SetFormatVersion(version);
    SetWideStringEncoding(version <= 3 ? eMULTI : eUTF8);
    LcOaBase::VersionToVersionString(version, &m_version_word);
    SetFormatName(m_version_word.IsEmpty() ? nullptr : m_version_word.GetString());
    return 1;
}

// ---------------------------------------------------------------------------
// Progress

int LcOaArchive::Report(double fraction)
{
    // Without a callback every report succeeds. The cancelled mark set below stays until the next
    // StartProgress, so it can still be queried after the bracket has closed.
    if (!m_progress)
        return 1;
    int answer = m_progress(fraction, m_progress_data);
    if (!answer)
        m_cancelled = 1;
    return answer;
}

int LcOaArchive::StartProgress()
{
    m_done = 0;
    m_cancelled = 0;
    return Report(0.0);
}

int LcOaArchive::StepProgress(unsigned size)
{
    double fraction;
    // With a total, size is added up: 50000 of 200000 gives 0.25. Without one, each block counts
    // as 0.01 whatever its size, so the tenth block reports 0.10.
    if (m_total) {
        m_done += size;
        fraction = (double)m_done / (double)m_total;
    } else {
        m_done += 1;
        fraction = m_done * 0.01;
    }
    if (fraction < 0.0)
        fraction = 0.0;
    if (fraction > 95.0)
        fraction = 95.0;
    return Report(fraction);
}

int LcOaArchive::EndProgress()
{
    return Report(1.0);
}

void LcOaArchive::InsertWriteRelay()
{
    if (!m_progress || m_relay)
        return;
    if (GetNumActiveFilters() == 0) {
        // The base class calls are spelled out because the archive's own GetSink answers for the
        // read stream and its SetSink changes both streams.
        m_relayed_sink = LcUWriteStream::GetSink();
        m_relay = new Relay(this, m_relayed_sink, nullptr);
        m_relay_slot = -1;
        LcUWriteStream::SetSink(m_relay);
    } else {
        // The filter is passed twice, as the target of the calls and as the filter whose link must
        // be kept up. Here the relay counts the bytes handed to the filter, before compression, so
        // the total given to BeginWrite must be in those bytes.
        m_relayed_filter = GetActiveFilter(0);
        m_relay = new Relay(this, m_relayed_filter, m_relayed_filter);
        m_relay_slot = 0;
        SetActiveFilter(0, m_relay);
    }
}

void LcOaArchive::RemoveWriteRelay()
{
    if (!m_relay)
        return;
    // The original is put back before the relay is deleted, so the stream never points at a freed
    // object. The slot tells which of the two places was taken.
    if (m_relay_slot < 0)
        LcUWriteStream::SetSink(m_relayed_sink);
    else
        SetActiveFilter(0, m_relayed_filter);
    delete m_relay;
    m_relay = nullptr;
    m_relayed_sink = nullptr;
    m_relayed_filter = nullptr;
}

void LcOaArchive::InsertReadRelay()
{
    if (!m_progress || m_relay)
        return;
    // Reading always relays at the sink, so progress counts bytes as stored. For a compressed
    // archive the total is the compressed size: 250 of 1000 stored bytes report 0.25.
    m_relayed_sink = m_read_stream.GetSink();
    m_relay = new Relay(this, m_relayed_sink, nullptr);
    m_relay_slot = -1;
    m_read_stream.SetSink(m_relay);
}

void LcOaArchive::RemoveReadRelay()
{
    if (!m_relay)
        return;
    m_read_stream.SetSink(m_relayed_sink);
    delete m_relay;
    m_relay = nullptr;
    m_relayed_sink = nullptr;
}

// ---------------------------------------------------------------------------
// Brackets

int LcOaArchive::BeginWrite(unsigned total)
{
    if (m_state != eIDLE || !CheckWriteVersion())
        return 0;
    // StartProgress resets the count but not the total, so the total has to be in place before the
    // stream begins.
    m_total = total;
    m_state = eWRITING;
    InsertWriteRelay();
    int result = LcUWriteStream::Begin(m_auto_config, m_write_extensions);
    if (!result) {
        // A failed begin opens no bracket.
        RemoveWriteRelay();
        m_state = eIDLE;
    }
    return result;
}

int LcOaArchive::EndWrite()
{
    if (m_state != eWRITING)
        return 0;
    m_state = eIDLE;
    // The relay stays in until the stream has ended, because the closing calls and the final
    // report still go through it.
    int result = LcUWriteStream::End();
    RemoveWriteRelay();
    return result;
}

int LcOaArchive::BeginRead(unsigned total)
{
    if (m_state != eIDLE)
        return 0;
    m_total = total;
    m_state = eREADING;
    // Numbers start afresh with each reading; without this, IdToObject could answer for an object
    // of the previous one.
    m_base_context.ForgetReadObjects();
    InsertReadRelay();
    // Without automatic configuration the reader is given the format the write stream is set to.
    // No write version check is made here, so a refused version does not stop reading.
    if (!m_auto_config)
        m_read_stream.SetFormat(GetFormat());
    int result = m_read_stream.Begin(m_auto_config, 1);
    if (!result) {
        RemoveReadRelay();
        m_state = eIDLE;
    }
    return result;
}

int LcOaArchive::EndRead(int flag)
{
    if (m_state != eREADING)
        return 0;
    m_state = eIDLE;
    int result = m_read_stream.End(flag);
    RemoveReadRelay();
    return result;
}

// ---------------------------------------------------------------------------
// Whole operations

int LcOaArchive::WriteRoot(const LcOaBase *partition)
{
    if (m_state == eREADING)
        return 0;
    // Inside a caller's bracket the root is added to the open stream and the bracket stays open.
    // Otherwise this call opens and closes its own.
    int opened = m_state != eWRITING;
    int result;
    if (opened) {
        result = BeginWrite(0);
        if (!result)
            return 0;
    } else {
        // No begin runs here to report trouble, so an earlier stream error or a refused version is
        // looked for directly.
        result = IsError() || !CheckWriteVersion() ? 0 : 1;
    }
    // The object is written only on a result of exactly 1; another nonzero result still closes an
    // own bracket and is handed back.
    if (result == 1)
        LcOaBase::Write(this, partition);
    if (!opened)
        return IsError() ? 0 : result;
    if (!EndWrite())
        return 0;
    return result;
}

int LcOaArchive::WriteRootFile(const char *path, const LcOaBase *partition)
{
    if (m_state != eIDLE || !CheckWriteVersion())
        return 0;
    LcUChunkFileReplace target;
    if (!target.Open(path)) {
        SetError(eWRITE_BEGIN_FAILED);
        return 0;
    }
    LcUChunkFileSink sink(target.GetFile());
    // The two sinks are saved and restored separately, as they need not be the same object. Both
    // must be back before returning, since the file sink lives on this function's stack.
    LcUStreamSink *writeSink = LcUWriteStream::GetSink();
    LcUStreamSink *readSink = m_read_stream.GetSink();
    SetSink(&sink);
    int result = WriteRoot(partition);
    LcUWriteStream::SetSink(writeSink);
    m_read_stream.SetSink(readSink);
    // A failed write leaves the temporary to the destructor, which removes it.
    if (result && !target.Commit()) {
        SetError(eWRITE_END_FAILED);
        result = 0;
    }
    return result;
}

LcOaBase *LcOaArchive::ReadRoot()
{
    if (m_state == eWRITING)
        return nullptr;
    m_base_context.SetRootPartition(nullptr);
    int opened = m_state != eREADING;
    if (opened) {
        if (!BeginRead(0))
            return nullptr;
    } else if (m_read_stream.IsError()) {
        return nullptr;
    }
    LcOaBase *root = LcOaBase::Read(&m_read_stream);
    int partitionType = LcOaBase::GetTypeForEntry(kPartitionClassId);
    // A root is dropped when the stream failed, when no class is registered under the identifier,
    // or when the object is not a partition.
    if (root && (m_read_stream.IsError() || !partitionType || !root->IsOfType(partitionType))) {
        LcOaBase::TakeAndRelease(root);
        root = nullptr;
    }
    // EndRead comes before the test of root so that an own bracket is closed even when nothing was
    // read. If closing fails, for instance by a cancel at the last report, the root is released
    // too.
    if (opened && !EndRead(1) && root) {
        LcOaBase::TakeAndRelease(root);
        root = nullptr;
    }
    return root;
}

// ---------------------------------------------------------------------------
// Object numbers

unsigned LcOaArchive::ObjectToId(LcOaSceneBase *object) const
{
    return object ? GetObjectId(static_cast<const LcOaBase *>(object)) : 0;
}

LcOaSceneBase *LcOaArchive::IdToObject(unsigned id) const
{
    void *object = m_read_stream.GetObjectA(id);
    // The table hands out untyped pointers, so the object must be known as one read here before it
    // is cast and asked for its type.
    if (!object || !m_base_context.WasReadObject(object))
        return nullptr;
    LcOaBase *base = static_cast<LcOaBase *>(object);
    return base->IsOfType(LcOaSceneBase::GetClassType()) ? static_cast<LcOaSceneBase *>(base) : nullptr;
}
