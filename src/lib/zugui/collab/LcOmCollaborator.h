#pragma once
// LcOmCollaborator: the review side of a conference. One participant drives;
// the others load the driver's models from a starter pack and follow every
// change of its current view. The collaborator decides when messages go
// out, writes them into the buffers the conferencing module hands it, and
// applies the ones that arrive. It owns the four messages byte for byte:
//
//   hello         int32 archive write version (72 when fewer than 4 bytes)
//   goodbye       nothing
//   change        int32 tag 1, int32 kind 0, int32 n, n bytes of an object
//                 archive holding one LcOpAnonView
//   starter pack  int32 tag 1, int32 N, N x (int32 L, 2L bytes UTF-16LE name,
//                 uint32 Adler-32 of the file), then to the end an
//                 uncompressed object archive: Int32 M, Nat32 Adler-32 of
//                 the image, M bytes of a file-set image (none when the
//                 driver has no model)
//
// Every integer is little-endian. A reader takes the lengths as written but
// checks each one against the bytes the message really has before anything
// is reserved or read, and keeps the reason of a refusal (GetLastError).
//
// The conferencing module is a plug-in found by name in the plug-in folder
// and entered through its GetFacade export (component "LcOmCollaborator");
// it calls back on the GUI thread only. A collaborator withdraws from the
// facade when it is destroyed, so the module never calls a dead one.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "collab/LcOmCollaboration.h"
#include "facade/LcCfCollaboratorSink.h"
#include "facade/LcCfFacade.h"
#include "plugin/LcOpPlugin.h"
#include "watcher/LcOpStateWatcher.h"

class LcOpAnonView;
class LcOpState;
class LcUChunkFileBuffer;
class LcUWideString;
class LcUWideStringBuffer;

class LcOmCollaborator : public LcOpStateWatcher, public LcCfCollaboratorSink
{
public:
    // Start results.
    enum InitialiseResult
    {
        eINIT_READY = 0,
        eINIT_NO_MODULE = 2,
        eINIT_NO_FACADE = 3
    };
    // Why the last message read or filled was refused.
    enum Error
    {
        eERR_NONE = 0,
        eERR_NO_BUFFER,      // no message buffer, or no state
        eERR_TAG,            // the format tag is not 1
        eERR_KIND,           // a change of another kind than the view
        eERR_CHANGE_LENGTH,  // n runs past the message
        eERR_ARCHIVE,        // the object archive cannot be opened or read
        eERR_NO_NAME,        // the sender's user name is unknown
        eERR_DECLINED,       // the user declined the pack
        eERR_COUNT,          // N below 0, or more entries than the message can hold
        eERR_NAME_LENGTH,    // an entry's name runs past the message
        eERR_UNRESOLVED,     // a model file could not be matched
        eERR_IMAGE_LENGTH,   // M below 0 or above the archive's bytes
        eERR_IMAGE_CHECKSUM, // the image's bytes do not give its checksum
        eERR_LOAD,           // the image did not load
        eERR_WRITE           // a message could not be written
    };

    // The notification mask the collaborator watches: the loaded models and
    // the current view.
    static constexpr unsigned kWatchMask = 0x30100;
    static constexpr unsigned kModelsChanged = 0x30000;
    static constexpr unsigned kViewChanged = 0x100;
    // The version of a hello too short to carry one.
    static constexpr int kDefaultPeerVersion = 72;
    // Candidates one file entry may try before it fails: the resolver is
    // the user's, and one that offers file after file without a match
    // must still end.
    static constexpr int kMaxCandidates = 32;
    // The module's file name in the plug-in folder.
    static constexpr const char *kModuleName = "libzuconfer.so";

    // Over the component's facade (none unless the start result is 0).
    explicit LcOmCollaborator(LcOpState *state);
    // Over another facade: a second conference, or a test's own.
    LcOmCollaborator(LcOpState *state, LcCfFacade *facade);
    ~LcOmCollaborator() override;

    int Collaborating() const { return m_collaborating; }
    int Driving() const { return m_driving; }
    LcCfPeer GetDriverPeer() const { return m_driver; }
    int CanCollaborate();
    int CollaborationPossible() const { return m_facade != nullptr; }
    int GetDriver(LcUWideStringBuffer *out);
    int UserName(LcCfPeer peer, LcUWideStringBuffer *out);
    // The recorded modification time of a model file; 0 when not loaded.
    int FindChecksum(const unsigned short *name, long *time) const;
    int GetNumModelFiles() const { return (int)m_model_files.size(); }
    Error GetLastError() const { return m_error; }

    void StartCollaborating();
    void StopCollaborating();
    void StartDriving();
    void StopDriving();
    void Refresh();

    int FillStarterPack(LcUChunkFileBuffer *buffer, int version, LcUWideStringBuffer *failure) override;
    int FillChange(LcUChunkFileBuffer *buffer, int kind, void *data, int version) override;
    void OnHello(LcCfPeer peer, LcUChunkFileBuffer *buffer) override;
    void OnGoodbye(LcCfPeer peer) override;
    void OnChange(LcCfPeer peer, LcUChunkFileBuffer *buffer) override;
    void OnStarterPack(LcCfPeer peer, LcUChunkFileBuffer *buffer, unsigned size) override;

    void Notify(unsigned parts, Access access) override;
    void NotifyElement(const LcOpElementClass *, unsigned, Access) override {}
    void NotifyEvent(const LcOpStateEvent *, Access) override {}
    void NotifyDelta(const LcOpElementClass *, const LcOpDelta *, unsigned, Access) override {}

    // Component "LcOmCollaborator": loads the module on the first start.
    static int Initialise();
    static int Terminate();
    static int IsInitialised();
    static int GetInitError();
    // The module file the next first start loads (kModuleName when null);
    // for hosts and tests that bring another module.
    static void SetModuleName(const char *name);
    // The path accepted for a sent name by an earlier pack; empty when none.
    static std::u16string FindSubstitution(const std::u16string &sent);

    static LcOpPlugin::XrefStatus ResolveTkfXref(const unsigned short *base, const LcUWideString &name,
                                                 LcUWideString *result, int flag, void *data);

protected:
    int EffectChange(LcUChunkFileBuffer *buffer);
    int EffectStarterPack(LcUChunkFileBuffer *buffer, unsigned size, LcCfPeer peer);

private:
    // The file a sent entry names, matched against its checksum; 1 with
    // the accepted path, 0 when it could not be matched.
    int MatchFile(const std::u16string &sent, unsigned checksum, std::u16string *accepted);
    void RebuildModelFiles();
    int Fail(Error error)
    {
        m_error = error;
        return 0;
    }

    int m_collaborating = 0;
    int m_driving = 0;
    LcCfPeer m_driver = 0;
    // In the order of the scene set's models.
    std::vector<std::pair<std::u16string, long>> m_model_files;
    LcOpState *m_state = nullptr;
    LcCfFacade *m_facade = nullptr;
    int m_registered = 0;
    Error m_error = eERR_NONE;
};
