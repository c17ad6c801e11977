// The facade between two collaborators over real sockets in one process:
// what one fills reaches the other's handlers byte for byte, at the write
// version the receiver reads; messages wait while the collaborator is inside
// a call; a withdrawn collaborator is never called again.

#include <QLocalSocket>
#include <QString>

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <pwd.h>
#include <unistd.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ConferTestSupport.h"
#include "chunk/LcUChunkFileBuffer.h"
#include "facade/LcCfCollaboratorSink.h"
#include "facade/LcCfModuleFacade.h"
#include "frame/LcCfFrame.h"
#include "frame/LcCfIntroduction.h"
#include "registry/LcUSysRegistry.h"
#include "string/LcUStringBuffer.h"
#include "string/LcUWideString.h"
#include "string/LcUWideStringBuffer.h"

namespace
{

using Bytes = std::vector<std::uint8_t>;

Bytes Le32(std::uint32_t v)
{
    return {std::uint8_t(v), std::uint8_t(v >> 8), std::uint8_t(v >> 16), std::uint8_t(v >> 24)};
}

Bytes Concat(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes &p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

Bytes Text(const std::string &s)
{
    return Bytes(s.begin(), s.end());
}

std::string Utf8(const LcUWideStringBuffer &wide)
{
    LcUStringBuffer out;
    LcUWideString::ExtractUTF8String(wide.GetString(), &out);
    return out.GetString() ? out.GetString() : "";
}

// This account's name, asked of the system directly.
std::string AccountName()
{
    struct passwd *entry = getpwuid(geteuid());
    return entry && entry->pw_name ? entry->pw_name : "";
}

class RecordingSink : public LcCfCollaboratorSink
{
public:
    struct Got
    {
        char what; // 'h'ello, 'g'oodbye, 'c'hange, 'p'ack
        LcCfPeer peer;
        Bytes bytes;
        unsigned size;
    };
    std::vector<Got> got;
    std::vector<int> packVersions;
    std::vector<int> changeVersions;
    int fillPack = 1;
    std::string packFailure;
    Bytes pack = Text("pack of models");
    // Called after a message is recorded, inside the handler.
    std::function<void(const Got &)> inside;
    int depth = 0;
    int maxDepth = 0;

    int FillStarterPack(LcUChunkFileBuffer *buffer, int version, LcUWideStringBuffer *failure) override
    {
        packVersions.push_back(version);
        if (!fillPack) {
            failure->SetFromUTF8String(packFailure.c_str());
            return 0;
        }
        Bytes bytes = Concat({pack, Le32(std::uint32_t(version))});
        return buffer->Write(bytes.data(), std::uint32_t(bytes.size()));
    }
    int FillChange(LcUChunkFileBuffer *buffer, int kind, void *data, int version) override
    {
        changeVersions.push_back(version);
        Bytes head = Concat({Le32(1), Le32(std::uint32_t(kind))});
        buffer->Write(head.data(), std::uint32_t(head.size()));
        if (kind != 0 || !data)
            return 0;
        const Bytes &view = *static_cast<const Bytes *>(data);
        return buffer->Write(view.data(), std::uint32_t(view.size()));
    }
    void OnHello(LcCfPeer peer, LcUChunkFileBuffer *buffer) override { Record('h', peer, buffer, 0); }
    void OnGoodbye(LcCfPeer peer) override { Record('g', peer, nullptr, 0); }
    void OnChange(LcCfPeer peer, LcUChunkFileBuffer *buffer) override { Record('c', peer, buffer, 0); }
    void OnStarterPack(LcCfPeer peer, LcUChunkFileBuffer *buffer, unsigned size) override
    {
        Record('p', peer, buffer, size);
    }

private:
    void Record(char what, LcCfPeer peer, LcUChunkFileBuffer *buffer, unsigned size)
    {
        ++depth;
        maxDepth = std::max(maxDepth, depth);
        Bytes bytes;
        if (buffer) {
            EXPECT_EQ(buffer->GetFilePtr(), 0u);
            bytes.resize(buffer->GetSize());
            if (!bytes.empty()) {
                EXPECT_EQ(buffer->Read(bytes.data(), std::uint32_t(bytes.size())), bytes.size());
            }
        }
        got.push_back({what, peer, bytes, size});
        if (inside)
            inside(got.back());
        --depth;
    }
};

// Two facades on one conference below a scratch runtime folder.
class ConferFacade : public ::testing::Test
{
protected:
    ConferFacade() : m_runtime("XDG_RUNTIME_DIR", m_scratch.Path().c_str()) {}

    void JoinBoth()
    {
        m_a.SetCollaborator(&m_sa);
        m_b.SetCollaborator(&m_sb);
        ASSERT_EQ(m_a.Join(), 1);
        ASSERT_EQ(m_b.Join(), 1);
        ConferRunUntil(
            [&] { return m_a.Conference().Peers().size() == 1 && m_b.Conference().Peers().size() == 1; });
        m_bAtA = m_a.Conference().Peers()[0];
        m_aAtB = m_b.Conference().Peers()[0];
    }

    ConferScratch m_scratch;
    ScopedEnv m_runtime;
    RecordingSink m_sa, m_sb;
    LcCfModuleFacade m_a, m_b;
    LcCfPeer m_bAtA = 0, m_aAtB = 0;
};

TEST_F(ConferFacade, TheFourMessagesReachTheOtherCollaborator)
{
    JoinBoth();
    EXPECT_EQ(m_a.InConference(), 1);

    // A hello carries the version and this account's name.
    m_a.SendHello(0);
    ConferRunUntil([&] { return m_sb.got.size() == 1; });
    EXPECT_EQ(m_sb.got[0].what, 'h');
    EXPECT_EQ(m_sb.got[0].peer, m_aAtB);
    EXPECT_EQ(m_sb.got[0].bytes, Concat({Le32(72), Text(AccountName())}));
    LcUWideStringBuffer name;
    ASSERT_EQ(m_b.GetUserName(m_aAtB, &name), 1);
    EXPECT_EQ(Utf8(name), AccountName());
    EXPECT_EQ(m_b.GetUserName(m_aAtB, nullptr), 0);
    EXPECT_EQ(m_b.GetUserName(0, &name), 0);
    EXPECT_EQ(m_b.GetUserName(m_aAtB + 1000, &name), 0);

    // A pack to one peer is filled at the version set just before; the next
    // one, to all, at the version the peer introduced.
    m_b.SetPeerWriteVersion(65);
    EXPECT_EQ(m_b.SendStarterPack(m_aAtB), 1);
    EXPECT_EQ(m_b.SendStarterPack(0), 1);
    EXPECT_EQ(m_sb.packVersions, (std::vector<int>{65, 72}));
    ConferRunUntil([&] { return m_sa.got.size() == 2; });
    const Bytes first = Concat({m_sb.pack, Le32(65)});
    EXPECT_EQ(m_sa.got[0].what, 'p');
    EXPECT_EQ(m_sa.got[0].peer, m_bAtA);
    EXPECT_EQ(m_sa.got[0].bytes, first);
    EXPECT_EQ(m_sa.got[0].size, first.size());
    EXPECT_EQ(m_sa.got[1].bytes, Concat({m_sb.pack, Le32(72)}));

    // A change of kind 0 goes out; one of another kind is not sent.
    const Bytes view = Text("viewpoint and clip planes");
    m_a.SendChange(0, 0, const_cast<Bytes *>(&view));
    m_a.SendChange(1, 0, const_cast<Bytes *>(&view));
    EXPECT_EQ(m_sa.changeVersions, (std::vector<int>{72, 72}));
    EXPECT_EQ(m_a.SendGoodbye(), 1);
    ConferRunUntil([&] { return m_sb.got.size() == 3; });
    EXPECT_EQ(m_sb.got[1].what, 'c');
    EXPECT_EQ(m_sb.got[1].bytes, Concat({Le32(1), Le32(0), view}));
    EXPECT_EQ(m_sb.got[2].what, 'g');
    EXPECT_EQ(m_sb.got[2].peer, m_aAtB);

    // Leaving reaches the other as a goodbye after what was sent before.
    m_a.SendChange(0, m_bAtA, const_cast<Bytes *>(&view));
    EXPECT_EQ(m_a.Leave(), 1);
    EXPECT_EQ(m_a.InConference(), 0);
    ConferRunUntil([&] { return m_sb.got.size() == 5; });
    EXPECT_EQ(m_sb.got[3].what, 'c');
    EXPECT_EQ(m_sb.got[4].what, 'g');
    EXPECT_EQ(m_sb.got[4].peer, m_aAtB);
    EXPECT_EQ(m_a.SendGoodbye(), 0);
    EXPECT_EQ(m_a.SendStarterPack(0), 0);
}

TEST_F(ConferFacade, AHelloRightAfterJoiningReachesThoseAlreadyThere)
{
    // As a collaborator starts: join, register, hello to everyone, all
    // before the event loop runs once.
    m_a.SetCollaborator(&m_sa);
    ASSERT_EQ(m_a.Join(), 1);
    ASSERT_EQ(m_b.Join(), 1);
    m_b.SetCollaborator(&m_sb);
    m_b.SendHello(0);
    // A change once both know each other marks the end of what B sent.
    ConferRunUntil([&] { return m_b.Conference().Peers().size() == 1; });
    const Bytes view = Text("marker");
    m_b.SendChange(0, 0, const_cast<Bytes *>(&view));
    ConferRunUntil([&] { return !m_sa.got.empty() && m_sa.got.back().what == 'c'; });
    ASSERT_EQ(m_sa.got.size(), 2u);
    EXPECT_EQ(m_sa.got[0].what, 'h');
    EXPECT_EQ(m_sa.got[0].peer, m_a.Conference().Peers().at(0));
    EXPECT_EQ(m_sa.got[0].bytes, Concat({Le32(72), Text(AccountName())}));
    // The answer goes back to that peer.
    EXPECT_EQ(m_a.SendStarterPack(m_sa.got[0].peer), 1);
    ConferRunUntil([&] { return m_sb.got.size() == 1; });
    EXPECT_EQ(m_sb.got[0].what, 'p');
}

// A peer of this process that speaks the frames itself, so a test decides
// when its introduction goes out.
class BarePeer
{
public:
    struct Frame
    {
        std::uint32_t type;
        Bytes payload;
    };
    std::vector<Frame> frames;

    explicit BarePeer(const std::string &path)
    {
        m_socket.connectToServer(QString::fromStdString(path));
        EXPECT_TRUE(m_socket.waitForConnected(-1));
    }
    static Bytes Frame(std::uint32_t type, const Bytes &payload)
    {
        Bytes frame;
        EXPECT_EQ(LcCfFrame::Append(type, payload.data(), payload.size(), &frame), 1);
        return frame;
    }
    // Sends the introduction and then the bytes after, in one write, so the
    // participant finds them together.
    void Introduce(int version, const std::string &socketName, const std::string &user, const Bytes &after)
    {
        LcCfIntroduction introduction;
        introduction.m_version = version;
        introduction.m_socket_name = socketName;
        introduction.m_user_name = user;
        Bytes payload;
        ASSERT_EQ(introduction.Write(&payload), 1);
        const Bytes bytes = Concat({Frame(LcCfFrame::eIntroduction, payload), after});
        ASSERT_EQ(m_socket.write(reinterpret_cast<const char *>(bytes.data()), qint64(bytes.size())),
                  qint64(bytes.size()));
        m_socket.flush();
    }
    // Runs the event loop until a frame of the type has come.
    void WaitFor(std::uint32_t type)
    {
        ConferRunUntil([&] {
            const QByteArray bytes = m_socket.readAll();
            std::size_t offset = 0;
            while (offset < std::size_t(bytes.size())) {
                std::size_t used = 0;
                const auto status =
                    m_reader.Feed(reinterpret_cast<const std::uint8_t *>(bytes.data()) + offset,
                                  std::size_t(bytes.size()) - offset, &used);
                offset += used;
                if (status == LcCfFrameReader::eFrame)
                    frames.push_back({m_reader.Type(), m_reader.TakePayload()});
                else
                    EXPECT_EQ(status, LcCfFrameReader::eNeedMore);
            }
            return !frames.empty() && frames.back().type == type;
        });
    }

private:
    QLocalSocket m_socket;
    LcCfFrameReader m_reader;
};

TEST_F(ConferFacade, APeerStillIntroducingItselfWhenThePackGoesToEveryoneIsAnsweredOnceIntroduced)
{
    // The participant drives while a newcomer's introduction is still on
    // the way: the pack to everyone is filled for the peers known, so the
    // newcomer is announced with a hello once known, and a driver answers
    // that as any hello.
    struct Case
    {
        const char *what;
        int packFirst;   // the pack to everyone goes out before the introduction
        int ownHello;    // the newcomer's own hello follows its introduction
        int wantAnswers; // hellos the collaborator hears, each answered with a pack
    };
    const Case cases[] = {
        {"a pack before the introduction", 1, 0, 1},
        {"a pack before the introduction and the peer's own hello", 1, 1, 1},
        {"no pack before the introduction", 0, 0, 0},
    };
    m_a.SetCollaborator(&m_sa);
    ASSERT_EQ(m_a.Join(), 1);
    m_sa.inside = [&](const RecordingSink::Got &g) {
        if (g.what != 'h')
            return;
        ASSERT_GE(g.bytes.size(), 4u);
        m_a.SetPeerWriteVersion(int(g.bytes[0] | g.bytes[1] << 8));
        EXPECT_EQ(m_a.SendStarterPack(g.peer), 1);
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The newcomer of the case before has gone.
        ConferRunUntil([&] { return m_a.Conference().Peers().empty() && m_a.Queued() == 0; });
        m_sa.got.clear();
        m_sa.packVersions.clear();
        BarePeer peer(m_a.Conference().SocketPath());
        // The participant's introduction: it has taken the connection.
        peer.WaitFor(LcCfFrame::eIntroduction);
        ASSERT_EQ(peer.frames[0].type, LcCfFrame::eIntroduction);
        if (c.packFirst) {
            ASSERT_EQ(m_a.SendStarterPack(0), 1);
        }
        const int version = 60 + n;
        const std::string socketName = "late" + std::to_string(n++);
        peer.Introduce(version, socketName, "carol",
                       c.ownHello ? BarePeer::Frame(LcCfFrame::eHello,
                                                    Concat({Le32(std::uint32_t(version)), Text("own")}))
                                  : Bytes());
        ConferRunUntil([&] { return m_a.Conference().Peers().size() == 1; });
        ConferRunUntil([&] { return m_a.Queued() == 0; });
        // A goodbye marks the end of what the participant sent.
        ASSERT_EQ(m_a.SendGoodbye(), 1);
        peer.WaitFor(LcCfFrame::eGoodbye);
        ASSERT_EQ(peer.frames.size(), 2u + std::size_t(c.wantAnswers));
        int hellos = 0;
        for (const auto &g : m_sa.got)
            hellos += g.what == 'h';
        EXPECT_EQ(hellos, c.wantAnswers);
        if (c.wantAnswers) {
            EXPECT_EQ(m_sa.got[0].bytes,
                      Concat({Le32(std::uint32_t(version)), Text(c.ownHello ? "own" : "carol")}));
            EXPECT_EQ(peer.frames[1].type, LcCfFrame::eStarterPack);
            EXPECT_EQ(peer.frames[1].payload, Concat({m_sa.pack, Le32(std::uint32_t(version))}));
        }
        EXPECT_EQ(peer.frames.back().type, LcCfFrame::eGoodbye);
        // The filled packs: once for nobody when driving started, then one
        // per answer at the newcomer's version.
        std::vector<int> fills;
        if (c.packFirst)
            fills.push_back(LcCfModuleFacade::kWriteVersion);
        fills.insert(fills.end(), std::size_t(c.wantAnswers), version);
        EXPECT_EQ(m_sa.packVersions, fills);
    }
}

TEST_F(ConferFacade, APackThatCannotBeFilledIsNotSent)
{
    // Alone in the conference: the pack is still filled, once, at this
    // participant's own version.
    m_a.SetCollaborator(&m_sa);
    ASSERT_EQ(m_a.Join(), 1);
    EXPECT_EQ(m_a.SendStarterPack(0), 1);
    m_sa.fillPack = 0;
    m_sa.packFailure = "the model file changed";
    EXPECT_EQ(m_a.SendStarterPack(0), 0);
    EXPECT_EQ(m_sa.packVersions, (std::vector<int>{72, 72}));
    EXPECT_EQ(m_a.LastPackFailure(), "the model file changed");

    m_b.SetCollaborator(&m_sb);
    ASSERT_EQ(m_b.Join(), 1);
    ConferRunUntil([&] { return m_a.Conference().Peers().size() == 1; });
    EXPECT_EQ(m_a.SendStarterPack(0), 0);
    m_a.SendHello(0);
    ConferRunUntil([&] { return !m_sb.got.empty(); });
    // The hello is the first thing the other side hears.
    EXPECT_EQ(m_sb.got[0].what, 'h');
    m_sa.fillPack = 1;
    EXPECT_EQ(m_a.SendStarterPack(0), 1);
    EXPECT_TRUE(m_a.LastPackFailure().empty());
    ConferRunUntil([&] { return m_sb.got.size() == 2; });
    EXPECT_EQ(m_sb.got[1].what, 'p');
    // Without a collaborator nothing can be filled.
    m_a.SetCollaborator(nullptr);
    EXPECT_EQ(m_a.SendStarterPack(0), 0);
}

TEST_F(ConferFacade, MessagesWaitWhileTheCollaboratorIsInsideACallAndAreDroppedWhenItWithdraws)
{
    JoinBoth();
    const Bytes view = Text("view");
    // The first change runs the event loop inside its handler, as a message
    // box does, until the other two are queued; then the collaborator goes.
    m_sb.inside = [&](const RecordingSink::Got &g) {
        if (g.what != 'c' || m_sb.got.size() != 1)
            return;
        ConferRunUntil([&] { return m_b.Queued() == 2; });
        m_b.SetCollaborator(nullptr);
        EXPECT_EQ(m_b.Queued(), 0u);
    };
    for (int i = 0; i < 3; ++i)
        m_a.SendChange(0, 0, const_cast<Bytes *>(&view));
    ConferRunUntil([&] { return m_sb.got.size() == 1 && m_b.Queued() == 0; });
    EXPECT_EQ(m_sb.maxDepth, 1);

    // Withdrawn: what arrives now is dropped, up to the peer's leaving.
    m_a.SendChange(0, 0, const_cast<Bytes *>(&view));
    m_a.Leave();
    ConferRunUntil([&] { return m_b.Conference().Peers().empty(); });
    ConferRunPending();
    EXPECT_EQ(m_b.Queued(), 0u);
    EXPECT_EQ(m_sb.got.size(), 1u);
}

TEST_F(ConferFacade, AFollowerThatEndsWhileChangesArriveEndsCleanly)
{
    m_a.SetCollaborator(&m_sa);
    ASSERT_EQ(m_a.Join(), 1);
    RecordingSink sink;
    auto follower = std::make_unique<LcCfModuleFacade>();
    follower->SetCollaborator(&sink);
    ASSERT_EQ(follower->Join(), 1);
    ConferRunUntil([&] { return m_a.Conference().Peers().size() == 1; });
    const LcCfPeer gone = m_a.Conference().Peers()[0];
    const Bytes view = Text("view");
    // Changes stream out; the follower ends with some read, some queued and
    // some still on the way.
    for (int i = 0; i < 20; ++i) {
        m_a.SendChange(0, 0, const_cast<Bytes *>(&view));
        if (i == 10)
            ConferRunUntil([&] { return !sink.got.empty(); });
        if (i == 12)
            follower.reset();
    }
    ConferRunUntil([&] { return !m_sa.got.empty(); });
    ASSERT_EQ(m_sa.got.size(), 1u);
    EXPECT_EQ(m_sa.got[0].what, 'g');
    EXPECT_EQ(m_sa.got[0].peer, gone);
    EXPECT_TRUE(m_a.Conference().Peers().empty());
    EXPECT_EQ(m_a.Conference().RefusedPeers(), 0);
    // What the follower heard before it ended were whole changes.
    EXPECT_GE(sink.got.size(), 1u);
    for (const auto &g : sink.got) {
        EXPECT_EQ(g.what, 'c');
        EXPECT_EQ(g.bytes, Concat({Le32(1), Le32(0), view}));
    }
}

TEST_F(ConferFacade, TheConferenceIsTheOneTheSettingsNameBelowTheRuntimeFolder)
{
    {
        LcUSysRegistry::Scope settings;
        ASSERT_EQ(LcUSysRegistry::SetString(LcCfModuleFacade::kSettingsSection,
                                            LcCfModuleFacade::kConferenceValue, "design",
                                            LcUSysRegistry::eUser),
                  1);
    }
    ASSERT_EQ(m_a.Join(), 1);
    EXPECT_EQ(m_a.Conference().SocketPath(),
              m_scratch / ("tarnwick-confer/design/" + m_a.Conference().SocketName()));
    {
        LcUSysRegistry::Scope settings;
        LcUSysRegistry::SetString(LcCfModuleFacade::kSettingsSection, LcCfModuleFacade::kConferenceValue,
                                  LcCfModuleFacade::kDefaultConference, LcUSysRegistry::eUser);
    }
    ASSERT_EQ(m_b.Join(), 1);
    EXPECT_EQ(m_b.Conference().SocketPath(),
              m_scratch / ("tarnwick-confer/default/" + m_b.Conference().SocketName()));

    // Without a runtime folder there is no conference.
    ScopedEnv none("XDG_RUNTIME_DIR", nullptr);
    LcCfModuleFacade c;
    EXPECT_EQ(c.Join(), 0);
    EXPECT_EQ(c.InConference(), 0);
    EXPECT_EQ(c.Conference().LastJoinError(), LcCfConference::eNoRuntimeFolder);
    EXPECT_EQ(c.SendGoodbye(), 0);
}

TEST(ConferModule, TheModuleHandsOutItsOneFacadeByName)
{
    void *module = dlopen(TK_ZUCONFER_MODULE, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(module, nullptr) << dlerror();
    auto get = reinterpret_cast<LcCfGetFacadeFunction>(dlsym(module, "GetFacade"));
    ASSERT_NE(get, nullptr);
    LcCfFacade *facade = get();
    ASSERT_NE(facade, nullptr);
    EXPECT_EQ(get(), facade);
    EXPECT_EQ(facade, static_cast<LcCfFacade *>(LcCfModuleFacade::Instance()));
    EXPECT_EQ(facade->InConference(), 0);
}

} // namespace
