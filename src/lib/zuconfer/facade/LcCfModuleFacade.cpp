// The facade: sends filled through the collaborator, frames queued for it,
// the module's GetFacade export.

#include "facade/LcCfModuleFacade.h"

#include <QObject>

#include <unistd.h>

#include <cstdlib>
#include <map>

#include "chunk/LcUChunkFileBuffer.h"
#include "facade/LcCfCollaboratorSink.h"
#include "file/LcUSysFile.h"
#include "frame/LcCfFrame.h"
#include "memory/LcUMemory.h"
#include "registry/LcUSysRegistry.h"
#include "string/LcUString.h"
#include "string/LcUStringBuffer.h"
#include "string/LcUWideString.h"
#include "string/LcUWideStringBuffer.h"

namespace
{

// This user's name for the introductions: the account's name, or its
// number when the account has none.
std::string OwnUserName()
{
    LcUWideStringBuffer wide;
    LcUSysFile::GetUserNameW(&wide);
    std::string name;
    if (wide.GetLength() > 0) {
        LcUStringBuffer utf8;
        LcUWideString::ExtractUTF8String(wide.GetString(), &utf8);
        if (utf8.GetString())
            name = utf8.GetString();
    }
    if (name.empty() || name.size() > LcCfFrame::kMaxUserNameBytes)
        name = "uid " + std::to_string(unsigned(geteuid()));
    return name;
}

// Starts the components the facade uses before its members need them.
int StartComponents()
{
    LcUMemory::Initialise();
    LcUString::Initialise();
    return 1;
}

} // namespace

LcCfModuleFacade::LcCfModuleFacade()
    : m_context((StartComponents(), new QObject)), m_user_name(OwnUserName()),
      m_conference(this, kWriteVersion, m_user_name)
{}

LcCfModuleFacade::~LcCfModuleFacade()
{
    m_conference.Leave();
    m_queue.clear();
    delete m_context;
    LcUString::Terminate();
    LcUMemory::Terminate();
}

LcCfModuleFacade *LcCfModuleFacade::Instance()
{
    // Never deleted: the module is never unloaded, and the transport's Qt
    // objects must not outlive the application object in a static's
    // destructor.
    static LcCfModuleFacade *facade = new LcCfModuleFacade;
    return facade;
}

int LcCfModuleFacade::InConference()
{
    return m_conference.Joined();
}

int LcCfModuleFacade::Leave()
{
    int left = m_conference.Leave();
    m_queue.clear();
    return left;
}

int LcCfModuleFacade::GetUserName(LcCfPeer peer, LcUWideStringBuffer *out)
{
    std::string name;
    if (!out || !m_conference.PeerUserName(peer, &name))
        return 0;
    return out->SetFromUTF8String(name.c_str()) == 1;
}

void LcCfModuleFacade::SetCollaborator(LcCfCollaboratorSink *collaborator)
{
    m_sink = collaborator;
    if (!m_sink)
        m_queue.clear();
}

int LcCfModuleFacade::Join()
{
    if (m_conference.Joined())
        return 1;
    const char *runtime = std::getenv("XDG_RUNTIME_DIR");
    LcUSysRegistry::Scope settings;
    LcUStringBuffer conference;
    LcUSysRegistry::GetString(kSettingsSection, kConferenceValue, kDefaultConference, &conference,
                              LcUSysRegistry::eUser);
    const char *name =
        conference.GetString() && *conference.GetString() ? conference.GetString() : kDefaultConference;
    return m_conference.Join(runtime ? runtime : "", name);
}

void LcCfModuleFacade::SetPeerWriteVersion(int version)
{
    m_pending_version = version;
    m_has_pending_version = 1;
}

int LcCfModuleFacade::SendStarterPack(LcCfPeer peer)
{
    int sent = FillAndSend(peer, 1, 0, nullptr);
    m_has_pending_version = 0;
    return sent;
}

void LcCfModuleFacade::SendHello(LcCfPeer peer)
{
    std::vector<std::uint8_t> payload = HelloPayload(kWriteVersion, m_user_name);
    m_conference.Send(peer, LcCfFrame::eHello, payload.data(), payload.size());
}

std::vector<std::uint8_t> LcCfModuleFacade::HelloPayload(int version, const std::string &user_name)
{
    std::vector<std::uint8_t> payload;
    payload.reserve(4 + user_name.size());
    const std::uint32_t v = std::uint32_t(version);
    for (int i = 0; i < 4; ++i)
        payload.push_back(std::uint8_t(v >> (8 * i)));
    for (char c : user_name)
        payload.push_back(std::uint8_t(c));
    return payload;
}

void LcCfModuleFacade::SendChange(int kind, LcCfPeer peer, void *data)
{
    FillAndSend(peer, 0, kind, data);
}

int LcCfModuleFacade::SendGoodbye()
{
    if (!m_conference.Joined())
        return 0;
    m_conference.Send(0, LcCfFrame::eGoodbye, nullptr, 0);
    return 1;
}

int LcCfModuleFacade::FillAndSend(LcCfPeer peer, int pack, int kind, void *data)
{
    if (!m_sink || !m_conference.Joined())
        return 0;
    std::vector<LcCfPeer> targets;
    if (peer)
        targets.push_back(peer);
    else
        targets = m_conference.Peers();
    // Peers still introducing themselves are not among the targets; a pack
    // to everyone reaches them once their introduction arrives.
    if (pack && !peer)
        m_conference.MarkUnintroduced();
    std::map<int, std::vector<LcCfPeer>> byVersion;
    for (LcCfPeer p : targets) {
        int version = 0;
        if (!m_conference.PeerVersion(p, &version))
            return 0;
        if (pack && peer && m_has_pending_version)
            version = m_pending_version;
        byVersion[version].push_back(p);
    }
    // A pack with nobody to receive it is still filled, so that a pack that
    // cannot be written fails now and not when the first peer arrives.
    if (byVersion.empty()) {
        if (!pack)
            return 1;
        byVersion[kWriteVersion];
    }
    int all = 1;
    for (const auto &[version, peers] : byVersion) {
        if (!m_sink)
            return 0;
        LcUChunkFileBuffer buffer;
        int filled;
        if (pack) {
            LcUWideStringBuffer failure;
            filled = m_sink->FillStarterPack(&buffer, version, &failure);
            m_pack_failure.clear();
            if (!filled && failure.GetLength() > 0) {
                LcUStringBuffer utf8;
                LcUWideString::ExtractUTF8String(failure.GetString(), &utf8);
                if (utf8.GetString())
                    m_pack_failure = utf8.GetString();
            }
        } else
            filled = m_sink->FillChange(&buffer, kind, data, version);
        if (!filled) {
            all = 0;
            continue;
        }
        std::uint64_t size = buffer.GetFilePtr();
        for (LcCfPeer p : peers)
            if (!m_conference.Send(p, pack ? LcCfFrame::eStarterPack : LcCfFrame::eChange, buffer.GetSink(),
                                   std::size_t(size)))
                all = 0;
    }
    return all;
}

void LcCfModuleFacade::OnPeerFrame(LcCfPeer peer, std::uint32_t type, std::vector<std::uint8_t> payload)
{
    if (!m_sink)
        return;
    // The peer's own hello asks for what the one made of its introduction
    // would: one answer is enough.
    if (type == LcCfFrame::eHello)
        std::erase_if(m_queue, [peer](const Message &m) { return m.m_made && m.m_peer == peer; });
    m_queue.push_back(Message{peer, type, std::move(payload), 0});
    Schedule();
}

void LcCfModuleFacade::OnLateIntroduction(LcCfPeer peer)
{
    int version = 0;
    std::string name;
    if (!m_sink || !m_conference.PeerVersion(peer, &version) || !m_conference.PeerUserName(peer, &name))
        return;
    m_queue.push_back(Message{peer, LcCfFrame::eHello, HelloPayload(version, name), 1});
    Schedule();
}

void LcCfModuleFacade::OnPeerLeft(LcCfPeer peer)
{
    if (!m_sink)
        return;
    m_queue.push_back(Message{peer, LcCfFrame::eGoodbye, {}, 0});
    Schedule();
}

void LcCfModuleFacade::Schedule()
{
    if (m_scheduled || m_queue.empty())
        return;
    m_scheduled = 1;
    QMetaObject::invokeMethod(
        m_context,
        [this] {
            m_scheduled = 0;
            DeliverQueued();
        },
        Qt::QueuedConnection);
}

void LcCfModuleFacade::DeliverQueued()
{
    // What is queued now goes in this turn of the loop; what arrives during
    // the calls waits for the next, so a stream of changes cannot hold the
    // loop for ever.
    std::size_t count = m_queue.size();
    while (count-- > 0 && !m_in_call && m_sink && !m_queue.empty()) {
        Message message = std::move(m_queue.front());
        m_queue.pop_front();
        LcUChunkFileBuffer buffer;
        if (!buffer.Assign(message.m_payload.data(), std::uint32_t(message.m_payload.size())))
            continue;
        m_in_call = 1;
        switch (message.m_type) {
        case LcCfFrame::eHello:
            m_sink->OnHello(message.m_peer, &buffer);
            break;
        case LcCfFrame::eGoodbye:
            m_sink->OnGoodbye(message.m_peer);
            break;
        case LcCfFrame::eChange:
            m_sink->OnChange(message.m_peer, &buffer);
            break;
        case LcCfFrame::eStarterPack:
            m_sink->OnStarterPack(message.m_peer, &buffer, unsigned(message.m_payload.size()));
            break;
        default:
            break;
        }
        m_in_call = 0;
    }
    Schedule();
}

extern "C" LcCfFacade *GetFacade()
{
    return LcCfModuleFacade::Instance();
}
