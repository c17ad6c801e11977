// The collaborator: the participant table, the four messages and the
// loading of a starter pack.
#include "collab/LcOmCollaborator.h"

#include <cstdarg>
#include <cstring>
#include <map>
#include <set>

#include "app/LcOmMessageBox.h"
#include "archive/LcOaArchive.h"
#include "checksum/LcUChecksum.h"
#include "chunk/LcUChunkFileBuffer.h"
#include "dialog/LcOmWin32LocaleText.h"
#include "error/LcUComponent.h"
#include "error/LcUError.h"
#include "file/LcUSysFile.h"
#include "kernel/LcOpKernel.h"
#include "library/LcUSysDynamicLib.h"
#include "scene/LcOpSceneRef.h"
#include "scene/LcOpSceneSet.h"
#include "standard/LcOpCurrentViewElement.h"
#include "state/LcOpState.h"
#include "stream/LcUStreamBuffer.h"
#include "string/LcUWideString.h"
#include "string/LcUWideStringBuffer.h"
#include "text/LcOmWin32BasicString.h"
#include "views/LcOpAnonView.h"

namespace
{

// The string ids of the collaborator's messages.
enum : unsigned
{
    kIdsAcceptPack = 13348,
    kIdsUnreadable = 13349,
    kIdsChecksum = 13350,
    kIdsCannotWrite = 13353,
    kIdsMissingFile = 13354,
    kIdsChangedFile = 13355,
    kIdsAcceptRefresh = 13359,
    kIdsBadPack = 13360,
    kIdsLoading = 13451
};

// The texts and their conversions as shipped; a string-table text is used
// only when it reads the same arguments (LcOmWin32LocaleText::IsCompatible),
// so a peer's user name is only ever an argument, never a format.
struct ShippedText
{
    unsigned id;
    const char16_t *format;
};
// The arguments passed to FormatText must follow the conversions here in type and order:
// kIdsChecksum takes two unsigned values and then a path, kIdsChangedFile the same path twice. A
// new id needs an entry here as well as in the enum.
const ShippedText kShipped[] = {
    {kIdsAcceptPack, u"%s offers a starter pack to join the review. Load its models now?"},
    {kIdsUnreadable, u"The model file %s cannot be read. Choose another file?"},
    {kIdsChecksum, u"The driver's file has checksum %08X, but %08X was found for %s. Choose another file?"},
    {kIdsCannotWrite, u"The starter pack could not be written."},
    {kIdsMissingFile, u"The model file %s cannot be found or read."},
    {kIdsChangedFile, u"The model file %s has changed since it was loaded. Reload %s before you drive."},
    {kIdsAcceptRefresh, u"%s offers a fresh starter pack. Load it now?"},
    {kIdsBadPack, u"The starter pack from %s cannot be used."},
    {kIdsLoading, u"Loading the driver's models"},
};

const unsigned short *U(const char16_t *text)
{
    return reinterpret_cast<const unsigned short *>(text);
}

// Formats string id with the arguments into out (-1 when no format fits).
int FormatText(LcUWideStringBuffer *out, unsigned id, ...)
{
    const unsigned short *shipped = nullptr;
    for (const ShippedText &text : kShipped)
        if (text.id == id)
            shipped = U(text.format);
    // Declared outside the test below because format may point into it until FormatV has run.
    LcUWideStringBuffer table;
    const unsigned short *format = shipped;
    if (LcOmWin32BasicString::LoadResString(id, &table) > 0 &&
        LcOmWin32LocaleText::IsCompatible(table.GetString(), shipped))
        format = table.GetString();
    va_list args;
    va_start(args, id);
    const int n = out->FormatV(format, args);
    va_end(args);
    return n;
}

QString ToQString(const LcUWideStringBuffer &text)
{
    // A buffer without a string gives an empty QString.
    return text.GetString() ? QString::fromUtf16(reinterpret_cast<const char16_t *>(text.GetString()))
                            : QString();
}

const unsigned short *U(const std::u16string &text)
{
    // Points into the string without copying, so the string must stay alive and unchanged while
    // the result is used.
    return reinterpret_cast<const unsigned short *>(text.c_str());
}

// Little-endian 32-bit values in a chunk-file buffer at its file position.
int WriteNat32(LcUChunkFileBuffer *buffer, std::uint32_t value)
{
    // The lowest byte goes first whatever the machine's own order: 0x01020304 is written as 04 03
    // 02 01.
    const std::uint8_t bytes[4] = {std::uint8_t(value), std::uint8_t(value >> 8), std::uint8_t(value >> 16),
                                   std::uint8_t(value >> 24)};
    return buffer->Write(bytes, 4);
}

int ReadNat32(LcUChunkFileBuffer *buffer, std::uint32_t *value)
{
    std::uint8_t bytes[4];
    // A short read answers 0 and leaves *value as the caller set it.
    if (buffer->Read(bytes, 4) != 4)
        return 0;
    *value = std::uint32_t(bytes[0]) | std::uint32_t(bytes[1]) << 8 | std::uint32_t(bytes[2]) << 16 |
             std::uint32_t(bytes[3]) << 24;
    return 1;
}

int ReadInt32(LcUChunkFileBuffer *buffer, std::int32_t *value)
{
    // The same 32 bits taken as signed: FF FF FF FF reads as -1, which is why callers test lengths
    // and counts for negative values.
    std::uint32_t v = 0;
    if (!ReadNat32(buffer, &v))
        return 0;
    *value = std::int32_t(v);
    return 1;
}

// The bytes of the message from the read position up to end.
std::uint64_t Left(LcUChunkFileBuffer *buffer, std::uint64_t end)
{
    const std::uint64_t pos = buffer->GetFilePtr();
    // Answers 0 at or past the end instead of wrapping to a huge unsigned number: with end 100,
    // position 96 gives 4 and position 104 gives 0.
    return pos < end ? end - pos : 0;
}

// An object archive in memory, binary and without debug data.
void SetUpArchive(LcOaArchive *archive)
{
    archive->SetAscii(0);
    archive->SetDebug(0);
}

// Writes the archive's bytes (as its stream buffer holds them) into the
// message; 1 on success.
int WriteArchiveBytes(LcUChunkFileBuffer *buffer, const LcUStreamBuffer &bytes, int withLength)
{
    // A change carries its length in front. A starter pack does not, because its archive runs to
    // the end of the message. An empty archive counts as written.
    const int size = bytes.GetAlignedSize();
    if (size < 0)
        return 0;
    if (withLength && !WriteNat32(buffer, std::uint32_t(size)))
        return 0;
    return size == 0 || buffer->Write(bytes.GetAlignedBuffer(), std::uint32_t(size));
}

// The component's statics.
struct Statics
{
    // These values are shared by all collaborators of the process. The loading code fills
    // received, and ResolveTkfXref, a callback without an object of its own, reads it from here.
    int result = LcOmCollaborator::eINIT_NO_MODULE;
    LcUSysDynamicLibHandle module = nullptr;
    LcCfFacade *facade = nullptr;
    std::string module_name = LcOmCollaborator::kModuleName;
    // While a starter pack loads: the local file accepted for each sent name.
    std::map<std::u16string, std::u16string> received;
    // The local file last accepted for a sent name, until the component ends.
    std::map<std::u16string, std::u16string> substitutions;
    // The application's resolver, held while a starter pack loads.
    LcOpPlugin::ResolveXRefCB saved_resolver = nullptr;
    LcOpPlugin::ResolveAction saved_action = LcOpPlugin::eRESOLVE_CALLBACK;
    void *saved_data = nullptr;
};

Statics &S()
{
    static Statics statics;
    return statics;
}

LcUComponent &Component()
{
    static LcUComponent component;
    return component;
}

// A starter pack answering a hello is written at the peer's version, which
// the archive must be able to write.
int IsWritableVersion(int version)
{
    // Tries the version on an archive over a throwaway buffer; nothing is written.
    LcUStreamBuffer sink;
    LcOaArchive archive(&sink);
    return archive.SetWriteVersion(version);
}

} // namespace

int LcOmCollaborator::Initialise()
{
    LcUComponent::Start start(&Component(), "LcOmCollaborator", "collaboration over the conferencing module");
    // A start that is not the first changes nothing here. A failed load also answers 1, since the
    // bar works without a module; GetInitError tells the outcome.
    if (!start.IsFirst())
        return 1;
    Statics &s = S();
    // Assumed ready until one of the steps below fails and overwrites it.
    s.result = eINIT_READY;
    s.facade = nullptr;
    // The module stays loaded once loaded: its Qt objects live until the
    // process ends.
    if (!s.module) {
        LcUWideStringBuffer name;
        name.SetFromUTF8String(s.module_name.c_str());
        s.module = LcUSysDynamicLib::OpenW(name.GetString());
    }
    if (!s.module) {
        s.result = eINIT_NO_MODULE;
        return 1;
    }
    auto entry =
        reinterpret_cast<LcCfGetFacadeFunction>(LcUSysDynamicLib::FindFunction(s.module, "GetFacade"));
    if (!entry) {
        s.result = eINIT_NO_FACADE;
        return 1;
    }
    s.facade = entry();
    s.received.clear();
    s.substitutions.clear();
    return 1;
}

int LcOmCollaborator::Terminate()
{
    // Only the last end goes on to clear the shared state; an earlier one answers 0.
    if (!Component().Terminate())
        return 0;
    Statics &s = S();
    s.received.clear();
    s.substitutions.clear();
    s.facade = nullptr;
    // A later start loads the module named then.
    s.module = nullptr;
    return 1;
}

int LcOmCollaborator::IsInitialised()
{
    return Component().IsInitialised();
}

int LcOmCollaborator::GetInitError()
{
    // The value outlives Terminate, so it has to be read together with IsInitialised, as the first
    // constructor does.
    return S().result;
}

void LcOmCollaborator::SetModuleName(const char *name)
{
    // Null brings back the default name. A new name counts at the next Initialise that holds no
    // module, not for one already loaded.
    S().module_name = name ? name : kModuleName;
}

std::u16string LcOmCollaborator::FindSubstitution(const std::u16string &sent)
{
    auto it = S().substitutions.find(sent);
    // An empty string means that nothing was accepted for this name.
    return it == S().substitutions.end() ? std::u16string() : it->second;
}

// Without a ready component the facade is null, and no later start supplies one to this object; it
// then answers 0 or does nothing.
LcOmCollaborator::LcOmCollaborator(LcOpState *state)
    : LcOmCollaborator(state, IsInitialised() && S().result == eINIT_READY ? S().facade : nullptr)
{}

LcOmCollaborator::LcOmCollaborator(LcOpState *state, LcCfFacade *facade)
    : LcOpStateWatcher(state, kWatchMask), m_state(state), m_facade(facade)
{
    // Notify reports later changes only, so models that are already open have to be listed here.
    RebuildModelFiles();
}

LcOmCollaborator::~LcOmCollaborator()
{
    // The module must not call back into a collaborator that is gone; what
    // it queued for this one is dropped with the withdrawal.
    if (m_registered && m_facade)
        m_facade->SetCollaborator(nullptr);
}

int LcOmCollaborator::CanCollaborate()
{
    return m_facade ? m_facade->InConference() : 0;
}

int LcOmCollaborator::GetDriver(LcUWideStringBuffer *out)
{
    // A driver of 0 means that nobody is followed, which is also the case while this participant
    // drives.
    if (!out || !m_driver)
        return 0;
    return UserName(m_driver, out);
}

int LcOmCollaborator::UserName(LcCfPeer peer, LcUWideStringBuffer *out)
{
    return m_facade ? m_facade->GetUserName(peer, out) : 0;
}

int LcOmCollaborator::FindChecksum(const unsigned short *name, long *time) const
{
    if (!name)
        return 0;
    // The lookup is an exact comparison of names, and the value handed out is the file time that
    // Stat gave, not a checksum. A null time asks only whether the file is listed.
    const std::u16string key(reinterpret_cast<const char16_t *>(name));
    for (const auto &entry : m_model_files)
        if (entry.first == key) {
            if (time)
                *time = entry.second;
            return 1;
        }
    return 0;
}

void LcOmCollaborator::RebuildModelFiles()
{
    // Built aside and swapped in at the end, because FindChecksum below still needs the old list.
    // Without a partition or a scene set the new list is empty.
    std::vector<std::pair<std::u16string, long>> files;
    const LcOpSceneSet *set = m_state ? m_state->GetSceneSet() : nullptr;
    if (m_state && m_state->GetPartition() && set) {
        const LcOpSceneRefList &refs = set->GetSceneRefs();
        for (int i = 0; i < refs.GetSize(); ++i) {
            const LcOpSceneRef *ref = refs.Get(i);
            const unsigned short *name = ref ? ref->GetFilename().GetString() : nullptr;
            if (!name || !*name)
                continue;
            const std::u16string key(reinterpret_cast<const char16_t *>(name));
            bool seen = false;
            for (const auto &entry : files)
                seen = seen || entry.first == key;
            // A file referenced twice is listed once: A, B, A gives A, B.
            if (seen)
                continue;
            long time = 0;
            std::uint64_t size = 0;
            if (LcUSysFile::Stat(name, &time, &size)) {
                files.emplace_back(key, time);
                continue;
            }
            // A file that cannot be reached now keeps the time it had.
            long old = 0;
            // Keeping the entry lets FillStarterPack name the file as missing if it is still out
            // of reach. A file with no earlier time is left out.
            if (FindChecksum(name, &old))
                files.emplace_back(key, old);
        }
    }
    m_model_files.swap(files);
}

void LcOmCollaborator::Notify(unsigned parts, Access)
{
    // The followers loaded the earlier set of models, so the drive ends before the list is
    // rebuilt.
    if (parts & kModelsChanged) {
        if (m_driving)
            StopDriving();
        RebuildModelFiles();
    }
    // Tested after the block above, so a change that ended the drive sends no view.
    if (m_driving && (parts & kViewChanged) && m_state && m_state->GetPartition()) {
        if (!m_facade) {
            StopCollaborating();
            return;
        }
        const LcOpCurrentViewElement *element = LcOpCurrentViewElement::Get(m_state);
        // Without a current view element the default view is sent. FillChange reads the data of
        // this kind as an LcOpAnonView, so the pointer passed must be one.
        LcOpAnonView view;
        if (element)
            view = element->Get();
        m_facade->SendChange(LcOmCollaboration::eCHANGE_VIEW, 0, &view);
    }
}

void LcOmCollaborator::StartCollaborating()
{
    if (!m_facade)
        return;
    if (m_facade->Join()) {
        // Registered before the hello goes out, so that an answer finds a collaborator to go to.
        m_facade->SetCollaborator(this);
        m_registered = 1;
        m_driving = 0;
        m_collaborating = 1;
    }
    // Sent whether or not Join succeeded.
    m_facade->SendHello(0);
}

void LcOmCollaborator::StopCollaborating()
{
    // Unlike StopDriving, this clears the state even when the goodbye fails. The registration
    // stays, so messages may still arrive; each message handler tests m_collaborating and drops
    // them.
    if (m_driving && m_facade)
        m_facade->SendGoodbye();
    m_driver = 0;
    m_driving = 0;
    m_collaborating = 0;
}

void LcOmCollaborator::StartDriving()
{
    if (!m_collaborating || m_driving || !m_facade)
        return;
    // Driving begins only if the pack went out. If it did not, m_driver is kept and this
    // participant goes on following.
    m_driving = m_facade->SendStarterPack(0) ? 1 : 0;
    if (m_driving)
        m_driver = 0;
}

void LcOmCollaborator::StopDriving()
{
    // Without a sent goodbye the followers would still wait for this driver, so m_driving stays
    // set and a later call tries again.
    if (m_driving && m_facade && m_facade->SendGoodbye())
        m_driving = 0;
}

void LcOmCollaborator::Refresh()
{
    if (!m_facade)
        return;
    // A driver offers its pack anew; a follower greets its driver again, with 0 when it follows
    // nobody.
    if (m_driving)
        m_facade->SendStarterPack(0);
    else
        m_facade->SendHello(m_driver);
}

void LcOmCollaborator::OnHello(LcCfPeer peer, LcUChunkFileBuffer *buffer)
{
    // Only the driver answers a hello; other participants ignore it.
    if (!m_collaborating || !m_driving)
        return;
    if (!m_facade || !buffer) {
        StopCollaborating();
        return;
    }
    // Used when the message is too short to hold a version.
    int version = kDefaultPeerVersion;
    std::int32_t sent = 0;
    if (buffer->SetFilePtr(0) && ReadInt32(buffer, &sent))
        version = sent;
    // A version this participant cannot write is no peer it can serve; the
    // hello is ignored rather than ending the drive for everyone.
    if (!IsWritableVersion(version))
        return;
    // Set before the pack is sent, because the pack has to be written at this version.
    m_facade->SetPeerWriteVersion(version);
    if (!m_facade->SendStarterPack(peer))
        StopDriving();
}

void LcOmCollaborator::OnGoodbye(LcCfPeer peer)
{
    // A goodbye from anyone but the followed driver changes nothing here.
    if (m_collaborating && !m_driving && peer == m_driver)
        m_driver = 0;
}

void LcOmCollaborator::OnChange(LcCfPeer peer, LcUChunkFileBuffer *buffer)
{
    // Testing m_driver itself keeps a peer value of 0 from matching the 0 that stands for nobody.
    if (m_collaborating && !m_driving && m_driver && peer == m_driver)
        EffectChange(buffer);
}

void LcOmCollaborator::OnStarterPack(LcCfPeer peer, LcUChunkFileBuffer *buffer, unsigned size)
{
    if (!m_collaborating)
        return;
    // Another participant is taking over, so this drive ends before the new pack is looked at.
    if (m_driving) {
        if (!m_facade) {
            StopCollaborating();
            return;
        }
        // One goodbye: StopDriving sends it.
        StopDriving();
        // A driver whose goodbye could not go out still follows nobody.
        m_driving = 0;
    }
    // EffectStarterPack still reads the old m_driver to choose its question, so the assignment has
    // to follow the call. A pack that is declined or fails leaves nobody followed, even if it came
    // from the current driver.
    m_driver = EffectStarterPack(buffer, size, peer) ? peer : 0;
}

int LcOmCollaborator::FillChange(LcUChunkFileBuffer *buffer, int kind, void *data, int version)
{
    m_error = eERR_NONE;
    if (!buffer)
        return Fail(eERR_NO_BUFFER);
    // The message is the tag 1, the kind, the archive's length and the archive. A later failure
    // leaves these first values in the buffer, so the caller must go by the return value.
    if (!WriteNat32(buffer, 1) || !WriteNat32(buffer, std::uint32_t(kind)))
        return Fail(eERR_WRITE);
    if (kind != LcOmCollaboration::eCHANGE_VIEW)
        return Fail(eERR_KIND);
    if (!data)
        return Fail(eERR_NO_BUFFER);
    LcUStreamBuffer bytes;
    {
        // The inner scope ends the archive before its bytes are copied into the message.
        LcOaArchive archive(&bytes);
        SetUpArchive(&archive);
        if (!archive.SetWriteVersion(version) || !archive.BeginWrite(0))
            return Fail(eERR_ARCHIVE);
        archive << *static_cast<const LcOpAnonView *>(data);
        // Read before EndWrite, which stands first in the test below so that the archive is closed
        // on the error path too.
        const int failed = archive.IsError();
        if (!archive.EndWrite() || failed)
            return Fail(eERR_ARCHIVE);
    }
    if (!WriteArchiveBytes(buffer, bytes, 1))
        return Fail(eERR_WRITE);
    return 1;
}

int LcOmCollaborator::EffectChange(LcUChunkFileBuffer *buffer)
{
    m_error = eERR_NONE;
    if (!buffer || !m_state)
        return Fail(eERR_NO_BUFFER);
    const std::uint64_t end = buffer->GetSize();
    // Each value is checked before the next is used. The three take 12 bytes, so a message of 40
    // bytes leaves 28, and an n of 29 is refused.
    std::uint32_t tag = 0, kind = 0, n = 0;
    if (!buffer->SetFilePtr(0) || !ReadNat32(buffer, &tag) || tag != 1)
        return Fail(eERR_TAG);
    if (!ReadNat32(buffer, &kind) || kind != LcOmCollaboration::eCHANGE_VIEW)
        return Fail(eERR_KIND);
    if (!ReadNat32(buffer, &n) || n > Left(buffer, end))
        return Fail(eERR_CHANGE_LENGTH);
    // The archive reads the n bytes in place.
    LcUStreamBuffer bytes;
    bytes.SetBuffer(const_cast<unsigned char *>(buffer->GetSink() + buffer->GetFilePtr()), int(n),
                    LcUStreamBuffer::eHINT_DEFAULT);
    // The view is read completely into a local first, so a damaged archive leaves the state
    // untouched.
    LcOpAnonView view;
    {
        LcOaArchive archive(&bytes);
        SetUpArchive(&archive);
        if (!archive.BeginRead(0))
            return Fail(eERR_ARCHIVE);
        *archive.GetReadStream() >> view;
        const int failed = archive.GetReadStream()->IsError();
        // Runs before the error is acted on, so the archive is closed either way.
        archive.EndRead(1);
        if (failed)
            return Fail(eERR_ARCHIVE);
    }
    // The write lock is taken and released inside the edit. OnChange comes here only while not
    // driving, so Notify does not send the received view out again.
    m_state->BeginEdit(nullptr);
    const int locked = BeginWrite(kViewChanged);
    if (locked) {
        if (LcOpCurrentViewElement *element = LcOpCurrentViewElement::Edit(m_state, GetWriteLock())) {
            *element->Edit()->EditViewPoint() = view.GetViewPoint();
            *element->Edit()->EditClipPlanes() = view.GetClipPlanes();
        }
        EndWrite(1);
    }
    m_state->EndEdit();
    return 1;
}

int LcOmCollaborator::FillStarterPack(LcUChunkFileBuffer *buffer, int version, LcUWideStringBuffer *failure)
{
    m_error = eERR_NONE;
    // Required, because each later failure puts a text for the user into it.
    if (!failure)
        return Fail(eERR_NO_BUFFER);
    auto writeFailure = [&]() {
        FormatText(failure, kIdsCannotWrite);
        return Fail(eERR_WRITE);
    };
    // The message starts with the tag 1 and the number of files. For each file follow the name's
    // length, its 16-bit units and the file's checksum; the archive with the document comes last.
    // EffectStarterPack reads the same order, so the two must change together.
    if (!buffer || !WriteNat32(buffer, 1) || !WriteNat32(buffer, std::uint32_t(m_model_files.size())))
        return writeFailure();
    for (const auto &entry : m_model_files) {
        const unsigned short *name = U(entry.first);
        long time = 0;
        std::uint64_t size = 0;
        if (!LcUSysFile::Stat(name, &time, &size)) {
            FormatText(failure, kIdsMissingFile, name);
            return Fail(eERR_UNRESOLVED);
        }
        // The file on disk is no longer the one that was loaded. Its checksum would send followers
        // to a model that differs from the driver's.
        if (time != entry.second) {
            FormatText(failure, kIdsChangedFile, name, name);
            return Fail(eERR_UNRESOLVED);
        }
        // Counts 16-bit units, not bytes: "ab.tkd" gives 6 and takes 12 bytes.
        const std::uint32_t length = std::uint32_t(entry.first.size());
        if (!WriteNat32(buffer, length))
            return writeFailure();
        for (char16_t unit : entry.first) {
            const std::uint8_t bytes[2] = {std::uint8_t(unit), std::uint8_t(unit >> 8)};
            if (!buffer->Write(bytes, 2))
                return writeFailure();
        }
        unsigned sum = 0;
        if (!LcUSysFile::GetChecksum(name, &sum)) {
            FormatText(failure, kIdsMissingFile, name);
            return Fail(eERR_UNRESOLVED);
        }
        if (!WriteNat32(buffer, sum))
            return writeFailure();
    }
    LcUStreamBuffer bytes;
    {
        LcOaArchive archive(&bytes);
        SetUpArchive(&archive);
        // The reader turns compression off as well, and its limit on the image length holds only
        // for uncompressed data.
        archive.SetCompressed(0);
        if (!archive.SetWriteVersion(version) || !archive.BeginWrite(0))
            return writeFailure();
        auto *kernel = dynamic_cast<LcOpKernel *>(m_state);
        if (m_state && m_state->GetPartition()) {
            LcUChunkFileBuffer image;
            // The file position after saving is the image's length. It is sent as a signed 32-bit
            // value, hence the upper limit.
            if (!kernel || !kernel->SaveTKF(&image, nullptr, nullptr) || image.GetFilePtr() > 0x7fffffffu) {
                archive.EndWrite();
                return writeFailure();
            }
            const std::uint32_t m = std::uint32_t(image.GetFilePtr());
            // Length, checksum and bytes, in the order the reader takes them.
            archive.WriteInt32(int(m));
            archive.WriteNat32(LcUChecksum::Compute(image.GetSink(), long(m)));
            archive.WriteNat8Array(image.GetSink(), long(m));
        }
        const int failed = archive.IsError();
        if (!archive.EndWrite() || failed)
            return writeFailure();
    }
    // Written without a length: the reader takes all that is left of the message as the archive.
    if (!WriteArchiveBytes(buffer, bytes, 0))
        return writeFailure();
    return 1;
}

int LcOmCollaborator::MatchFile(const std::u16string &sent, unsigned checksum, std::u16string *accepted)
{
    // A file is accepted for its checksum alone, whatever its name. Say a.tkd was sent and is
    // missing, and b.tkd is remembered: b.tkd is tried next. If its checksum differs the user is
    // told and the application is asked; an offer of a.tkd again ends the search with 0.
    std::u16string candidate = sent;
    std::set<std::u16string> tried;
    int substituted = 0;
    // The next candidate: the remembered file first (once per entry), then
    // the application's resolution. 0 when resolving failed.
    auto resolve = [&]() {
        // The refused candidate is recorded first, so that neither the remembered file nor an
        // offer from the application can bring it back.
        tried.insert(candidate);
        if (!substituted) {
            substituted = 1;
            const std::u16string remembered = FindSubstitution(sent);
            if (!remembered.empty() && !tried.count(remembered)) {
                candidate = remembered;
                return 1;
            }
        }
        // Counts the distinct names tried, so a resolver that keeps offering new wrong files
        // cannot hold the loop forever.
        if (int(tried.size()) >= kMaxCandidates)
            return 0;
        // The result goes in holding the refused name, and the resolver puts its offer in the same
        // place.
        LcUWideString result(U(candidate));
        const LcOpPlugin::XrefStatus status = LcOpPlugin::ResolveXRefApp(nullptr, U(candidate), &result, 1);
        if (status == LcOpPlugin::eXREF_FAILED || !result.GetString())
            return 0;
        candidate = reinterpret_cast<const char16_t *>(result.GetString());
        // A file offered again has been refused already.
        return tried.count(candidate) ? 0 : 1;
    };
    for (;;) {
        const unsigned short *path = U(candidate);
        // A missing file is passed to the resolver without a message, unlike an unreadable or
        // differing one.
        if (!LcUSysFile::ExistsW(path)) {
            if (!resolve())
                return 0;
            continue;
        }
        unsigned sum = 0;
        if (!LcUSysFile::GetChecksum(path, &sum)) {
            LcUWideStringBuffer text;
            FormatText(&text, kIdsUnreadable, path);
            LcOmMessageBox::Show(ToQString(text), LcUError::eMB_OK | LcUError::eMB_ICONWARNING);
            if (!resolve())
                return 0;
            continue;
        }
        if (sum == checksum) {
            *accepted = candidate;
            return 1;
        }
        LcUWideStringBuffer text;
        FormatText(&text, kIdsChecksum, checksum, sum, path);
        LcOmMessageBox::Show(ToQString(text), LcUError::eMB_OK | LcUError::eMB_ICONWARNING);
        if (!resolve())
            return 0;
    }
}

int LcOmCollaborator::EffectStarterPack(LcUChunkFileBuffer *buffer, unsigned size, LcCfPeer peer)
{
    m_error = eERR_NONE;
    if (!buffer)
        return Fail(eERR_NO_BUFFER);
    LcUWideStringBuffer sender;
    // The questions and messages below name the sender, so a pack from a peer without a name is
    // refused before anything is shown.
    if (!UserName(peer, &sender))
        return Fail(eERR_NO_NAME);
    // For failures that the user is told about. A declined pack or a wrong tag fails without this
    // message.
    auto badPack = [&](Error error) {
        LcUWideStringBuffer text;
        FormatText(&text, kIdsBadPack, sender.GetString());
        LcOmMessageBox::Show(ToQString(text), LcUError::eMB_OK | LcUError::eMB_ICONERROR);
        return Fail(error);
    };
    {
        LcUWideStringBuffer text;
        // The question depends on whether the pack comes from the driver already followed. Until
        // the user agrees, nothing has been read or changed.
        FormatText(&text, peer == m_driver ? kIdsAcceptRefresh : kIdsAcceptPack, sender.GetString());
        if (LcOmMessageBox::Show(ToQString(text), LcUError::eMB_YESNO | LcUError::eMB_ICONQUESTION) !=
            LcUError::eID_YES)
            return Fail(eERR_DECLINED);
    }
    // The message ends at the size the module reports, never past its bytes.
    const std::uint64_t end = std::min<std::uint64_t>(size, buffer->GetSize());
    std::uint32_t tag = 0;
    if (!buffer->SetFilePtr(0) || !ReadNat32(buffer, &tag) || tag != 1)
        return Fail(eERR_TAG);
    // The division by 8 limits the count before the loop starts: with 80 bytes left, more than 10
    // entries cannot be true.
    std::int32_t count = 0;
    // Each entry takes at least its length and its checksum.
    if (!ReadInt32(buffer, &count) || count < 0 || std::uint64_t(count) > Left(buffer, end) / 8)
        return badPack(eERR_COUNT);
    if (!m_state)
        return Fail(eERR_NO_BUFFER);
    // The list describes the models that are about to be replaced; Notify builds it again when the
    // models change.
    m_model_files.clear();
    Statics &s = S();
    s.received.clear();
    std::u16string last;
    for (std::int32_t i = 0; i < count; ++i) {
        // A name of 5 units needs 10 bytes and its checksum 4, so at least 14 must be left. The
        // 64-bit cast keeps the doubling from overflowing, and the check covers the reads below,
        // whose results are not tested.
        std::int32_t length = 0;
        if (!ReadInt32(buffer, &length) || length < 0 || std::uint64_t(length) * 2 + 4 > Left(buffer, end))
            return badPack(eERR_NAME_LENGTH);
        std::u16string sent(std::size_t(length), u'\0');
        for (char16_t &unit : sent) {
            std::uint8_t bytes[2];
            buffer->Read(bytes, 2);
            // The low byte comes first: 41 00 gives the letter A.
            unit = char16_t(bytes[0] | bytes[1] << 8);
        }
        std::uint32_t checksum = 0;
        ReadNat32(buffer, &checksum);
        std::u16string accepted;
        // One unresolved file gives up the whole pack. The substitutions accepted so far are kept,
        // so a second attempt finds them again.
        if (!MatchFile(sent, checksum, &accepted)) {
            s.received.clear();
            return Fail(eERR_UNRESOLVED);
        }
        s.received[sent] = accepted;
        s.substitutions[sent] = accepted;
        // The last name in the list is handed to the kernel with the image; it stays empty when
        // the pack lists no files.
        last = sent;
    }
    // The image's archive runs to the end of the message.
    const std::uint64_t left = Left(buffer, end);
    LcUStreamBuffer bytes;
    // The archive reads the message's own bytes, so buffer must outlive it.
    bytes.SetBuffer(const_cast<unsigned char *>(buffer->GetSink() + buffer->GetFilePtr()), int(left),
                    LcUStreamBuffer::eHINT_DEFAULT);
    LcUChunkFileBuffer image;
    std::uint32_t sum = 0;
    {
        LcOaArchive archive(&bytes);
        SetUpArchive(&archive);
        // Has to match FillStarterPack, which writes the archive uncompressed.
        archive.SetCompressed(0);
        if (!archive.BeginRead(0)) {
            s.received.clear();
            return Fail(eERR_ARCHIVE);
        }
        LcUReadStream *in = archive.GetReadStream();
        const int m = in->ReadInt32();
        sum = in->ReadNat32();
        // An uncompressed image cannot hold more bytes than its archive.
        if (in->IsError() || m < 0 || std::uint64_t(m) > left) {
            archive.EndRead(0);
            s.received.clear();
            return badPack(eERR_IMAGE_LENGTH);
        }
        // Allocated only after m has been checked against the bytes present, so a false length
        // cannot ask for a huge block.
        std::vector<std::uint8_t> read(static_cast<std::size_t>(m));
        if ((m > 0 && !in->ReadNat8Array(read.data(), m)) || in->IsError()) {
            archive.EndRead(0);
            s.received.clear();
            return badPack(eERR_IMAGE_LENGTH);
        }
        archive.EndRead(1);
        // Checked before the kernel sees the image, so a damaged document is refused while the
        // present one is still open.
        if (LcUChecksum::Compute(read.data(), m) != sum) {
            s.received.clear();
            return badPack(eERR_IMAGE_CHECKSUM);
        }
        // The image buffer holds exactly the M bytes, so the kernel never
        // reads past the document.
        if (!image.Assign(read.data(), std::uint32_t(m))) {
            s.received.clear();
            return badPack(eERR_IMAGE_LENGTH);
        }
    }
    auto *kernel = dynamic_cast<LcOpKernel *>(m_state);
    if (!kernel) {
        s.received.clear();
        return badPack(eERR_LOAD);
    }
    LcUWideStringBuffer progressText;
    FormatText(&progressText, kIdsLoading);
    // Saved before the replacement is set, since ResolveTkfXref falls back on it during the load.
    // There is no return between here and the restoring call, so a failed load gives the
    // application its resolver back too.
    s.saved_resolver = LcOpPlugin::GetResolveXRefCB(&s.saved_action, &s.saved_data);
    LcOpPlugin::SetResolveXRefCB(ResolveTkfXref, LcOpPlugin::eRESOLVE_CALLBACK, this);
    LcOpProgress *progress =
        m_state->BeginProgress(LcOpState::ePROGRESS_END_FINISH, progressText.GetString());
    const int status = kernel->LoadTKF(&image, progress, U(last));
    m_state->EndProgress();
    LcOpPlugin::SetResolveXRefCB(s.saved_resolver, s.saved_action, s.saved_data);
    // Cleared only after the load, because the resolver looks names up in it until then.
    s.received.clear();
    // Only the bits in the mask make the load a failure: a status of 0x3F passes and 0x40 does
    // not.
    if (status & 0xFFC0)
        return badPack(eERR_LOAD);
    return 1;
}

LcOpPlugin::XrefStatus LcOmCollaborator::ResolveTkfXref(const unsigned short *base, const LcUWideString &name,
                                                        LcUWideString *result, int flag, void *data)
{
    // The data is the collaborator given when the callback was set; it is passed on below when the
    // callback is set again.
    if (!data || !result)
        return LcOpPlugin::eXREF_FAILED;
    Statics &s = S();
    // On entry the result holds the name being looked for. If the pack listed it, the file
    // accepted by MatchFile takes its place and the application is not asked.
    if (result->GetString()) {
        auto it = s.received.find(std::u16string(reinterpret_cast<const char16_t *>(result->GetString())));
        if (it != s.received.end()) {
            *result = U(it->second);
            return LcOpPlugin::eXREF_RESOLVED;
        }
    }
    // ResolveXRefApp asks whichever resolver is set, so the application's has to be in place
    // during the call; otherwise the request would come back here. This one is set again
    // afterwards for the rest of the load.
    LcOpPlugin::SetResolveXRefCB(s.saved_resolver, s.saved_action, s.saved_data);
    const LcOpPlugin::XrefStatus status = LcOpPlugin::ResolveXRefApp(base, name.GetString(), result, flag);
    LcOpPlugin::SetResolveXRefCB(ResolveTkfXref, LcOpPlugin::eRESOLVE_CALLBACK, data);
    return status;
}
