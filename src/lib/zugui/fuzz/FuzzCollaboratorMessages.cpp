// Fuzz target for the collaborator's readers of peer bytes: the first byte
// chooses a change (even) or a starter pack (odd), the rest is the message.
// Whatever the bytes, the reader refuses them with a reason or applies
// them, without reading past the message; a pack's question is answered
// Yes, so its entries, its image archive and the load behind it are all
// reached, and no model file is looked for beyond the names it sends.

#include <QCoreApplication>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "app/LcOmMessageBox.h"
#include "chunk/LcUChunkFileBuffer.h"
#include "collab/LcOmCollaborator.h"
#include "error/LcUError.h"
#include "kernel/LcOmWin32KernelEx.h"
#include "plugindb/LcOpDB.h"
#include "string/LcUWideStringBuffer.h"

namespace
{

int AcceptEveryPost(int, const LcUComponent *, int, const void *, const char *)
{
    return 1;
}

LcOpPlugin::XrefStatus RefuseAll(const unsigned short *, const LcUWideString &, LcUWideString *, int, void *)
{
    return LcOpPlugin::eXREF_FAILED;
}

// The one peer of the conference, named "peer".
class OnePeer : public LcCfFacade
{
public:
    int InConference() override { return 1; }
    int Leave() override { return 0; }
    int GetUserName(LcCfPeer peer, LcUWideStringBuffer *out) override
    {
        if (peer != 1 || !out)
            return 0;
        out->SetString(reinterpret_cast<const unsigned short *>(u"peer"));
        return 1;
    }
    void SetCollaborator(LcCfCollaboratorSink *) override {}
    int Join() override { return 1; }
    void SetPeerWriteVersion(int) override {}
    int SendStarterPack(LcCfPeer) override { return 1; }
    void SendHello(LcCfPeer) override {}
    void SendChange(int, LcCfPeer, void *) override {}
    int SendGoodbye() override { return 1; }
};

class Reader : public LcOmCollaborator
{
public:
    using LcOmCollaborator::EffectChange;
    using LcOmCollaborator::EffectStarterPack;
    using LcOmCollaborator::LcOmCollaborator;
};

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static int argc = 1;
    static char name[] = "FuzzCollaboratorMessages";
    static char *argv[] = {name, nullptr};
    static QCoreApplication *app = [] {
        LcUError::Initialise();
        LcUError::SetHandler(AcceptEveryPost, -1, nullptr, -1);
        LcOmWin32KernelEx::Initialise();
        LcOpDB::LoadPlugins(nullptr, 0);
        LcOpPlugin::SetResolveXRefCB(RefuseAll, LcOpPlugin::eRESOLVE_CALLBACK_ONLY, nullptr);
        LcOmMessageBox::SetScript([](const QString &, unsigned style) {
            return (style & LcUError::eMB_BUTTONMASK) == LcUError::eMB_YESNO ? int(LcUError::eID_YES)
                                                                             : int(LcUError::eID_OK);
        });
        return new QCoreApplication(argc, argv);
    }();
    (void)app;
    if (size < 1)
        return 0;
    static OnePeer facade;
    LcOmWin32KernelEx kernel;
    Reader reader(&kernel, &facade);
    LcUChunkFileBuffer buffer;
    if (!buffer.Assign(data + 1, std::uint32_t(size - 1)))
        return 0;
    if (data[0] % 2 == 0) {
        const int applied = reader.EffectChange(&buffer);
        Check(applied == (reader.GetLastError() == LcOmCollaborator::eERR_NONE));
    } else {
        const int loaded = reader.EffectStarterPack(&buffer, unsigned(size - 1), 1);
        Check(loaded == (reader.GetLastError() == LcOmCollaborator::eERR_NONE));
    }
    return 0;
}
