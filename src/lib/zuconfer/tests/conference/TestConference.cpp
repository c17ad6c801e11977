// The conference transport over real sockets: participants in one process
// meet through the private folder and exchange frames; peers that break the
// rules (socat sending bytes of its own, processes of another user) are
// dropped with the exact reason, and the participant goes on working.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "ConferTestSupport.h"
#include "TkTestChildProcess.h"
#include "TkTestRunProgram.h"
#include "conference/LcCfConference.h"
#include "folder/LcCfFolder.h"
#include "frame/LcCfFrame.h"
#include "frame/LcCfIntroduction.h"

namespace
{

using Bytes = std::vector<std::uint8_t>;

struct Recorder : LcCfConferenceListener
{
    struct Got
    {
        LcCfPeer peer;
        std::uint32_t type;
        Bytes payload;
    };
    std::vector<Got> frames;
    std::vector<LcCfPeer> left;

    void OnPeerFrame(LcCfPeer peer, std::uint32_t type, Bytes payload) override
    {
        frames.push_back({peer, type, std::move(payload)});
    }
    void OnPeerLeft(LcCfPeer peer) override { left.push_back(peer); }
};

Bytes Pattern(std::size_t n, std::uint8_t seed)
{
    Bytes b(n);
    for (std::size_t i = 0; i < n; ++i)
        b[i] = std::uint8_t(seed ^ (i * 13));
    return b;
}

Bytes Frame(std::uint32_t type, const Bytes &payload)
{
    Bytes out;
    EXPECT_EQ(LcCfFrame::Append(type, payload.data(), payload.size(), &out), 1);
    return out;
}

Bytes Header(std::uint32_t type, std::uint32_t length)
{
    Bytes b;
    for (std::uint32_t v : {LcCfFrame::kMagic, type, length})
        for (int i = 0; i < 4; ++i)
            b.push_back(std::uint8_t(v >> (8 * i)));
    return b;
}

Bytes Introduction(const std::string &socketName, const std::string &user = "mallory", int version = 72)
{
    LcCfIntroduction introduction;
    introduction.m_version = version;
    introduction.m_socket_name = socketName;
    introduction.m_user_name = user;
    Bytes payload;
    EXPECT_EQ(introduction.Write(&payload), 1);
    return Frame(LcCfFrame::eIntroduction, payload);
}

Bytes Concat(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes &p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

TEST(ConferConference, ParticipantsMeetInThePrivateFolderAndExchangeFrames)
{
    ConferScratch scratch;
    Recorder ra, rb, rc;
    LcCfConference a(&ra, 72, "alice"), b(&rb, 70, "bob"), c(&rc, 71, "carol");
    ASSERT_EQ(a.Join(scratch.Path(), "review"), 1);
    ASSERT_EQ(b.Join(scratch.Path(), "review"), 1);
    ASSERT_EQ(c.Join(scratch.Path(), "review"), 1);
    EXPECT_EQ(a.Join(scratch.Path(), "review"), 1); // already joined: the same socket
    const std::string folder = scratch / "tarnwick-confer/review";
    EXPECT_EQ(ConferMode(scratch / "tarnwick-confer"), 0700);
    EXPECT_EQ(ConferMode(folder), 0700);
    EXPECT_EQ(LcCfFolder::ListSockets(folder).size(), 3u);
    EXPECT_EQ(a.SocketPath(), folder + "/" + a.SocketName());
    ConferRunUntil([&] { return a.Peers().size() == 2 && b.Peers().size() == 2 && c.Peers().size() == 2; });

    // Each sees the others' names and versions from their introductions.
    std::map<std::string, int> seen;
    for (LcCfPeer p : a.Peers()) {
        std::string name;
        int version = 0;
        ASSERT_EQ(a.PeerUserName(p, &name), 1);
        ASSERT_EQ(a.PeerVersion(p, &version), 1);
        seen[name] = version;
    }
    EXPECT_EQ(seen, (std::map<std::string, int>{{"bob", 70}, {"carol", 71}}));
    LcCfPeer bAtA = 0, aAtB = 0;
    for (LcCfPeer p : a.Peers()) {
        std::string name;
        a.PeerUserName(p, &name);
        if (name == "bob")
            bAtA = p;
    }
    for (LcCfPeer p : b.Peers()) {
        std::string name;
        b.PeerUserName(p, &name);
        if (name == "alice")
            aAtB = p;
    }
    ASSERT_NE(bAtA, 0u);
    ASSERT_NE(aAtB, 0u);

    // To all, to one, and a large frame back.
    const Bytes change = Pattern(300, 1), hello = Pattern(10, 2), pack = Pattern(3 << 20, 3);
    EXPECT_EQ(a.Send(0, LcCfFrame::eChange, change.data(), change.size()), 1);
    EXPECT_EQ(a.Send(bAtA, LcCfFrame::eHello, hello.data(), hello.size()), 1);
    EXPECT_EQ(b.Send(aAtB, LcCfFrame::eStarterPack, pack.data(), pack.size()), 1);
    ConferRunUntil([&] { return rb.frames.size() == 2 && rc.frames.size() == 1 && ra.frames.size() == 1; });
    EXPECT_EQ(rb.frames[0].peer, aAtB);
    EXPECT_EQ(rb.frames[0].type, std::uint32_t(LcCfFrame::eChange));
    EXPECT_EQ(rb.frames[0].payload, change);
    EXPECT_EQ(rb.frames[1].type, std::uint32_t(LcCfFrame::eHello));
    EXPECT_EQ(rb.frames[1].payload, hello);
    EXPECT_EQ(rc.frames[0].payload, change);
    EXPECT_EQ(ra.frames[0].peer, bAtA);
    EXPECT_EQ(ra.frames[0].type, std::uint32_t(LcCfFrame::eStarterPack));
    EXPECT_EQ(ra.frames[0].payload, pack);

    // Leaving removes the socket; the others hear of it once.
    const std::string bSocket = b.SocketPath();
    EXPECT_EQ(b.Leave(), 1);
    EXPECT_EQ(b.Leave(), 0);
    EXPECT_EQ(ConferMode(bSocket), -1);
    ConferRunUntil([&] { return ra.left.size() == 1 && rc.left.size() == 1; });
    EXPECT_EQ(ra.left[0], bAtA);
    EXPECT_EQ(a.Peers().size(), 1u);
    EXPECT_EQ(a.Send(bAtA, LcCfFrame::eHello, hello.data(), hello.size()), 0);
    std::string name;
    EXPECT_EQ(a.PeerUserName(bAtA, &name), 0);

    // Coming back gives a new key: the old one stays stale.
    ASSERT_EQ(b.Join(scratch.Path(), "review"), 1);
    ConferRunUntil([&] { return a.Peers().size() == 2; });
    for (LcCfPeer p : a.Peers())
        EXPECT_NE(p, bAtA);
    EXPECT_EQ(a.RefusedPeers(), 0);
    EXPECT_EQ(a.LastPeerError(), LcCfConference::eNone);
}

TEST(ConferConference, ASocketNobodyListensOnIsPassedOver)
{
    // What a participant that ended abruptly leaves behind.
    ConferScratch scratch;
    std::string folder;
    ASSERT_EQ(LcCfFolder::Open(scratch.Path(), "review", &folder), LcCfFolder::eOk);
    int stale = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, (folder + "/p1-gone").c_str(), sizeof address.sun_path - 1);
    ASSERT_EQ(bind(stale, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
    close(stale);
    Recorder ra, rb;
    LcCfConference a(&ra, 72, "alice"), b(&rb, 72, "bob");
    ASSERT_EQ(a.Join(scratch.Path(), "review"), 1);
    ConferRunUntil([&] { return a.EndedConnections() == 1; });
    EXPECT_EQ(a.RefusedPeers(), 0);
    EXPECT_EQ(a.LastPeerError(), LcCfConference::eNone);
    ASSERT_EQ(b.Join(scratch.Path(), "review"), 1);
    ConferRunUntil([&] { return a.Peers().size() == 1 && b.Peers().size() == 1; });
    EXPECT_EQ(b.RefusedPeers(), 0);
}

TEST(ConferConference, AJoinIntoAFolderThatIsNotPrivateMakesNoSocket)
{
    struct Case
    {
        const char *what;
        bool (*make)(const std::string &conferenceFolder);
        LcCfConference::Error error;
    };
    const Case cases[] = {
        {"mode 777",
         [](const std::string &p) { return mkdir(p.c_str(), 0700) == 0 && chmod(p.c_str(), 0777) == 0; },
         LcCfConference::eNotPrivate},
        {"symbolic link",
         [](const std::string &p) {
             std::string target = p + ".elsewhere";
             return mkdir(target.c_str(), 0700) == 0 && symlink(target.c_str(), p.c_str()) == 0;
         },
         LcCfConference::eNotAFolder},
        {"another owner",
         [](const std::string &p) {
             return geteuid() == 0 && mkdir(p.c_str(), 0700) == 0 && chown(p.c_str(), 65534, 65534) == 0;
         },
         LcCfConference::eOtherOwner},
    };
    for (const Case &c : cases) {
        ConferScratch scratch;
        ASSERT_EQ(mkdir((scratch / "tarnwick-confer").c_str(), 0700), 0);
        const std::string folder = scratch / "tarnwick-confer/review";
        if (!c.make(folder)) {
            ASSERT_STREQ(c.what, "another owner"); // only root can give a folder away
            continue;
        }
        Recorder r;
        LcCfConference conference(&r, 72, "alice");
        EXPECT_EQ(conference.Join(scratch.Path(), "review"), 0) << c.what;
        EXPECT_EQ(conference.LastJoinError(), c.error) << c.what;
        EXPECT_FALSE(conference.Joined()) << c.what;
        EXPECT_TRUE(conference.SocketPath().empty()) << c.what;
        EXPECT_TRUE(LcCfFolder::ListSockets(folder).empty()) << c.what;
        EXPECT_TRUE(LcCfFolder::ListSockets(folder + ".elsewhere").empty()) << c.what;
    }
    // A runtime folder whose socket path cannot fit a socket address.
    ConferScratch scratch;
    std::string deep = scratch.Path();
    while (deep.size() < 100) {
        deep += "/deeper";
        ASSERT_EQ(mkdir(deep.c_str(), 0700), 0);
    }
    Recorder r;
    LcCfConference conference(&r, 72, "alice");
    EXPECT_EQ(conference.Join(deep, "review"), 0);
    EXPECT_EQ(conference.LastJoinError(), LcCfConference::eCannotListen);
    EXPECT_EQ(conference.Join("", "review"), 0);
    EXPECT_EQ(conference.LastJoinError(), LcCfConference::eNoRuntimeFolder);
}

TEST(ConferConference, PeersWhoseCredentialsNameAnotherUserAreRefused)
{
    // The uid the check expects is moved away from ours, on the side that
    // listens or on the side that connects.
    for (int listenerChecks : {1, 0}) {
        ConferScratch scratch;
        Recorder ra, rb;
        LcCfConference a(&ra, 72, "alice"), b(&rb, 72, "bob");
        LcCfConference &checking = listenerChecks ? a : b;
        checking.SetPeerUid(geteuid() + 1);
        ASSERT_EQ(a.Join(scratch.Path(), "review"), 1);
        ASSERT_EQ(b.Join(scratch.Path(), "review"), 1);
        // Ends either way: refused, or (wrongly) met.
        ConferRunUntil(
            [&] { return checking.EndedConnections() == 1 || (!a.Peers().empty() && !b.Peers().empty()); });
        EXPECT_EQ(checking.RefusedPeers(), 1) << listenerChecks;
        EXPECT_EQ(checking.LastPeerError(), LcCfConference::eOtherUser) << listenerChecks;
        EXPECT_TRUE(a.Peers().empty()) << listenerChecks;
        // The refused side never heard an introduction either, and nobody
        // saw a frame.
        ConferRunPending();
        EXPECT_TRUE(b.Peers().empty()) << listenerChecks;
        EXPECT_TRUE(ra.frames.empty() && rb.frames.empty() && ra.left.empty() && rb.left.empty());
    }
}

// As root, real processes of the nobody user at either end of a connection.
TEST(ConferConference, ProcessesOfAnotherUserAreRefusedBothWays)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to run a process as another user; the injected check covers it";
    const uid_t nobody = 65534;

    // A process of another user connects to this participant's socket: a
    // door the test opens for it (a hard link in a folder it can reach, the
    // socket's mode widened), which the private folder alone would not.
    {
        ConferScratch scratch;
        ASSERT_EQ(chmod(scratch.Path().c_str(), 0711), 0);
        Recorder r;
        LcCfConference a(&r, 72, "alice");
        ASSERT_EQ(a.Join(scratch.Path(), "review"), 1);
        const std::string door = scratch / "door";
        ASSERT_EQ(link(a.SocketPath().c_str(), door.c_str()), 0);
        ASSERT_EQ(chmod(door.c_str(), 0777), 0);
        const Bytes hello = Concat({Introduction("intruder"), Frame(LcCfFrame::eHello, Bytes{72, 0, 0, 0})});
        std::string reason;
        int refused = TkTestRunInChild(
            [&](int out) {
                char answer = 'x';
                if (setgroups(0, nullptr) == 0 && setresgid(nobody, nobody, nobody) == 0 &&
                    setresuid(nobody, nobody, nobody) == 0) {
                    int s = socket(AF_UNIX, SOCK_STREAM, 0);
                    sockaddr_un address = {};
                    address.sun_family = AF_UNIX;
                    std::strncpy(address.sun_path, door.c_str(), sizeof address.sun_path - 1);
                    // Everything is sent and the connection closed at once,
                    // so that an accepted peer would show as one that spoke.
                    if (s >= 0 && connect(s, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0 &&
                        TkTestWriteAll(s, hello.data(), hello.size())) {
                        answer = 'c';
                        close(s);
                    }
                }
                TkTestWriteAll(out, &answer, 1);
            },
            [&](int in) {
                char answer = 0;
                if (!TkTestReadAll(in, &answer, 1) || answer != 'c')
                    return 0;
                ConferRunUntil([&] { return a.EndedConnections() == 1; });
                return a.RefusedPeers();
            },
            &reason);
        ASSERT_EQ(refused, 1) << reason << " (the nobody process could not connect)";
        EXPECT_EQ(a.LastPeerError(), LcCfConference::eOtherUser);
        EXPECT_TRUE(a.Peers().empty());
        EXPECT_TRUE(r.frames.empty());
    }

    // This participant connects to a socket of another user's process that
    // stands in the private folder (put there by root).
    {
        ConferScratch scratch;
        ASSERT_EQ(chmod(scratch.Path().c_str(), 0711), 0);
        const std::string publicFolder = scratch / "public";
        ASSERT_EQ(mkdir(publicFolder.c_str(), 0700), 0);
        ASSERT_EQ(chown(publicFolder.c_str(), nobody, nobody), 0);
        const std::string theirs = publicFolder + "/listener";
        std::string folder;
        ASSERT_EQ(LcCfFolder::Open(scratch.Path(), "review", &folder), LcCfFolder::eOk);
        Recorder r;
        LcCfConference a(&r, 72, "alice");
        std::string reason;
        int refused = TkTestRunInChild(
            [&](int out) {
                char answer = 'x';
                int s = -1;
                if (setgroups(0, nullptr) == 0 && setresgid(nobody, nobody, nobody) == 0 &&
                    setresuid(nobody, nobody, nobody) == 0 && (s = socket(AF_UNIX, SOCK_STREAM, 0)) >= 0) {
                    sockaddr_un address = {};
                    address.sun_family = AF_UNIX;
                    std::strncpy(address.sun_path, theirs.c_str(), sizeof address.sun_path - 1);
                    if (bind(s, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0 &&
                        listen(s, 4) == 0)
                        answer = 'l';
                }
                TkTestWriteAll(out, &answer, 1);
                if (answer != 'l')
                    return;
                // The connection ends at once: accepted, it would end
                // without a refusal.
                int peer = accept(s, nullptr, nullptr);
                if (peer >= 0)
                    close(peer);
            },
            [&](int in) {
                char answer = 0;
                if (!TkTestReadAll(in, &answer, 1) || answer != 'l')
                    return 0;
                // On a failure here the child is still waiting for a
                // connection: give it one so that it ends.
                auto release = [&] {
                    int s = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
                    sockaddr_un address = {};
                    address.sun_family = AF_UNIX;
                    std::strncpy(address.sun_path, theirs.c_str(), sizeof address.sun_path - 1);
                    connect(s, reinterpret_cast<sockaddr *>(&address), sizeof address);
                    close(s);
                    return 0;
                };
                if (link(theirs.c_str(), (folder + "/p1-nobody").c_str()) != 0)
                    return release();
                if (!a.Join(scratch.Path(), "review"))
                    return release();
                ConferRunUntil([&] { return a.EndedConnections() == 1; });
                return a.RefusedPeers();
            },
            &reason);
        ASSERT_EQ(refused, 1) << reason;
        EXPECT_EQ(a.LastPeerError(), LcCfConference::eOtherUser);
        EXPECT_TRUE(r.frames.empty());
    }
}

// Bytes that socat sends as a peer of this user, and the error each gives.
TEST(ConferConference, BrokenFramesFromSocatAreRefusedAndTheParticipantGoesOn)
{
    ConferScratch scratch;
    Recorder ra;
    LcCfConference a(&ra, 72, "alice");
    ASSERT_EQ(a.Join(scratch.Path(), "review"), 1);
    std::mt19937 random(7);
    Bytes noise(4096);
    for (auto &byte : noise)
        byte = std::uint8_t(random());
    noise[0] = 'X';
    const Bytes intro = Introduction("s5");
    struct Case
    {
        const char *what;
        Bytes bytes;
        LcCfConference::Error error;
    };
    const Case cases[] = {
        {"random bytes", noise, LcCfConference::eBadMagic},
        {"an unknown type", Concat({Introduction("s1"), Header(9, 0)}), LcCfConference::eUnknownType},
        {"a hello of 2^32-1 bytes", Concat({Introduction("s2"), Header(LcCfFrame::eHello, 0xFFFFFFFFu)}),
         LcCfConference::eTooLong},
        {"a pack one past the cap",
         Concat({Introduction("s3"), Header(LcCfFrame::eStarterPack, LcCfFrame::kMaxStarterPackBytes + 1)}),
         LcCfConference::eTooLong},
        {"a change cut off", Concat({Introduction("s4"), Header(LcCfFrame::eChange, 100), Pattern(10, 1)}),
         LcCfConference::eTruncated},
        {"half a header", Bytes(intro.begin(), intro.begin() + 6), LcCfConference::eTruncated},
        {"a change before the introduction", Frame(LcCfFrame::eChange, Pattern(8, 2)),
         LcCfConference::eBadIntroduction},
        {"an introduction naming no socket",
         Frame(LcCfFrame::eIntroduction, Bytes{72, 0, 0, 0, 2, 0, '.', '.', 'm', 'e'}),
         LcCfConference::eBadIntroduction},
        {"two introductions", Concat({Introduction("s6"), Introduction("s7")}),
         LcCfConference::eBadIntroduction},
        {"an introduction naming this participant", Introduction(a.SocketName()),
         LcCfConference::eBadIntroduction},
    };
    int refused = 0;
    for (const Case &c : cases) {
        const std::string file = scratch / "bytes";
        {
            std::ofstream out(file, std::ios::binary | std::ios::trunc);
            out.write(reinterpret_cast<const char *>(c.bytes.data()), std::streamsize(c.bytes.size()));
        }
        // socat connects, writes everything and closes while this process
        // waits; the participant reads it all afterwards.
        ASSERT_EQ(TkTestRunProgram({"socat", "-u", "OPEN:" + file, "UNIX-CONNECT:" + a.SocketPath()}), 0)
            << c.what << ": socat (scripts/packages.txt) did not run";
        ++refused;
        ConferRunUntil([&] { return a.EndedConnections() == refused; });
        EXPECT_EQ(a.RefusedPeers(), refused) << c.what;
        EXPECT_EQ(a.LastPeerError(), c.error) << c.what;
        EXPECT_TRUE(a.Peers().empty()) << c.what;
    }
    EXPECT_TRUE(ra.frames.empty());

    // A well-behaved peer still gets through.
    Recorder rb;
    LcCfConference b(&rb, 72, "bob");
    ASSERT_EQ(b.Join(scratch.Path(), "review"), 1);
    ConferRunUntil([&] { return b.Peers().size() == 1; });
    const Bytes change = Pattern(50, 9);
    EXPECT_EQ(b.Send(0, LcCfFrame::eChange, change.data(), change.size()), 1);
    ConferRunUntil([&] { return ra.frames.size() == 1; });
    EXPECT_EQ(ra.frames[0].payload, change);
    EXPECT_EQ(a.RefusedPeers(), refused);
}

// Frames read from a raw socket of the test until count have come or the
// other end closed, while the participants run.
std::vector<std::pair<std::uint32_t, Bytes>> ReadFrames(int fd, std::size_t count)
{
    std::vector<std::pair<std::uint32_t, Bytes>> frames;
    LcCfFrameReader reader;
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    bool ended = false;
    ConferRunUntil([&] {
        ConferRunPending();
        std::uint8_t piece[4096];
        ssize_t n = -1;
        while (frames.size() < count && (n = read(fd, piece, sizeof piece)) > 0) {
            std::size_t at = 0;
            while (at < std::size_t(n)) {
                std::size_t used = 0;
                const LcCfFrameReader::Status status = reader.Feed(piece + at, std::size_t(n) - at, &used);
                at += used;
                if (status == LcCfFrameReader::eFrame)
                    frames.emplace_back(reader.Type(), reader.TakePayload());
                else if (status != LcCfFrameReader::eNeedMore)
                    return true;
            }
        }
        // The other end closed before count frames came.
        ended = ended || n == 0;
        return ended || frames.size() >= count;
    });
    return frames;
}

TEST(ConferConference, TwoWhoReachedEachOtherTwiceKeepTheConnectionTheSmallerNameMade)
{
    // A participant played by the test: its socket stands in the folder
    // when A joins (so A connects to it), and it connects to A as well. A
    // meets it first on the connection that is given up (the one the larger
    // name made) and sends it a pack there; then the kept connection's
    // introduction comes. Nothing sent on either connection is lost: the
    // given-up one is retired by both sides before it closes, and what
    // arrives on the kept one meanwhile waits for it.
    for (const char *twin : {"p0-twin", "pz-twin"}) {
        SCOPED_TRACE(twin);
        ConferScratch scratch;
        std::string folder;
        ASSERT_EQ(LcCfFolder::Open(scratch.Path(), "review", &folder), LcCfFolder::eOk);
        int listener = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address = {};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, (folder + "/" + twin).c_str(), sizeof address.sun_path - 1);
        ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
        ASSERT_EQ(listen(listener, 4), 0);
        Recorder ra;
        LcCfConference a(&ra, 72, "alice");
        ASSERT_EQ(a.Join(scratch.Path(), "review"), 1);
        int madeByA = accept(listener, nullptr, nullptr);
        ASSERT_GE(madeByA, 0);
        int madeByTwin = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        std::strncpy(address.sun_path, a.SocketPath().c_str(), sizeof address.sun_path - 1);
        ASSERT_EQ(connect(madeByTwin, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
        // "p0-twin" sorts before A's name, "pz-twin" after it.
        const bool twinsKept = std::string(twin) < a.SocketName();
        EXPECT_EQ(twinsKept, std::string(twin) == "p0-twin");
        const int kept = twinsKept ? madeByTwin : madeByA, given = twinsKept ? madeByA : madeByTwin;

        const Bytes intro = Introduction(twin, "bob");
        ASSERT_TRUE(TkTestWriteAll(given, intro.data(), intro.size()));
        ConferRunUntil([&] { return a.Peers().size() == 1; });
        const LcCfPeer key = a.Peers()[0];
        const Bytes pack = Pattern(3000, 5);
        ASSERT_EQ(a.Send(key, LcCfFrame::eStarterPack, pack.data(), pack.size()), 1);
        const Bytes onGiven = Frame(LcCfFrame::eChange, Pattern(8, 1));
        ASSERT_TRUE(TkTestWriteAll(given, onGiven.data(), onGiven.size()));
        ConferRunUntil([&] { return ra.frames.size() == 1; });
        ASSERT_TRUE(TkTestWriteAll(kept, intro.data(), intro.size()));

        // On the connection given up: A's introduction, the pack, and A's
        // retire after it.
        const auto fromA = ReadFrames(given, 3);
        ASSERT_EQ(fromA.size(), 3u);
        EXPECT_EQ(fromA[0].first, std::uint32_t(LcCfFrame::eIntroduction));
        EXPECT_EQ(fromA[1].first, std::uint32_t(LcCfFrame::eStarterPack));
        EXPECT_EQ(fromA[1].second, pack);
        EXPECT_EQ(fromA[2].first, std::uint32_t(LcCfFrame::eRetire));
        EXPECT_TRUE(fromA[2].second.empty());

        // The twin sent a change on the kept connection after its own
        // decision, then a late one on the given-up connection that was
        // under way before it: the late one is older and arrives first.
        const Bytes onKept = Frame(LcCfFrame::eChange, Pattern(8, 2));
        const Bytes late = Frame(LcCfFrame::eChange, Pattern(8, 3));
        const Bytes retire = Header(LcCfFrame::eRetire, 0);
        ASSERT_TRUE(TkTestWriteAll(kept, onKept.data(), onKept.size()));
        ConferRunPending();
        const Bytes rest = Concat({late, retire});
        ASSERT_TRUE(TkTestWriteAll(given, rest.data(), rest.size()));
        ConferRunUntil([&] { return ra.frames.size() == 3 && a.EndedConnections() == 1; });
        ASSERT_EQ(ra.frames.size(), 3u);
        EXPECT_EQ(ra.frames[0].payload, Pattern(8, 1));
        EXPECT_EQ(ra.frames[1].payload, Pattern(8, 3));
        EXPECT_EQ(ra.frames[2].payload, Pattern(8, 2));
        for (const auto &f : ra.frames)
            EXPECT_EQ(f.peer, key);
        EXPECT_EQ(a.Peers(), std::vector<LcCfPeer>{key});
        EXPECT_EQ(a.RefusedPeers(), 0);
        EXPECT_TRUE(ra.left.empty());

        // A closed the given-up connection; what it sends now goes on the
        // kept one.
        std::uint8_t byte;
        ConferRunUntil([&] {
            ConferRunPending();
            return read(given, &byte, 1) == 0;
        });
        ASSERT_EQ(a.Send(key, LcCfFrame::eChange, pack.data(), 40), 1);
        const auto onKeptFromA = ReadFrames(kept, 2);
        ASSERT_EQ(onKeptFromA.size(), 2u);
        EXPECT_EQ(onKeptFromA[0].first, std::uint32_t(LcCfFrame::eIntroduction));
        EXPECT_EQ(onKeptFromA[1].second, Bytes(pack.begin(), pack.begin() + 40));
        close(madeByA);
        close(madeByTwin);
        close(listener);
    }
}

TEST(ConferConference, APeerThatStopsReadingIsDroppedAtTheBacklogLimit)
{
    ConferScratch scratch;
    Recorder ra;
    LcCfConference a(&ra, 72, "alice");
    a.SetMaxBacklog(1 << 20);
    ASSERT_EQ(a.Join(scratch.Path(), "review"), 1);
    // A peer that introduces itself and then never reads.
    int s = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, a.SocketPath().c_str(), sizeof address.sun_path - 1);
    ASSERT_EQ(connect(s, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
    const Bytes intro = Introduction("sleeper");
    ASSERT_TRUE(TkTestWriteAll(s, intro.data(), intro.size()));
    ConferRunUntil([&] { return a.Peers().size() == 1; });
    const LcCfPeer sleeper = a.Peers()[0];
    // Packs of 600 KB: the first fits the limit; the kernel's buffer takes a
    // few hundred KB at most, so one of the next few passes the limit.
    const Bytes pack = Pattern(600 << 10, 5);
    int sent = 0;
    while (sent < 8 && a.Send(sleeper, LcCfFrame::eStarterPack, pack.data(), pack.size()))
        ++sent;
    EXPECT_GE(sent, 1);
    EXPECT_LE(sent, 3);
    EXPECT_EQ(a.LastPeerError(), LcCfConference::eBacklog);
    EXPECT_EQ(a.RefusedPeers(), 1);
    EXPECT_TRUE(a.Peers().empty());
    ASSERT_EQ(ra.left.size(), 1u);
    EXPECT_EQ(ra.left[0], sleeper);
    close(s);
}

TEST(ConferConference, ASecondConnectionUnderOneSocketNameKeepsThePeersKey)
{
    // Two participants that join at once reach each other twice; the
    // connection that survives keeps the key the listener already knows.
    ConferScratch scratch;
    Recorder ra;
    LcCfConference a(&ra, 72, "alice");
    ASSERT_EQ(a.Join(scratch.Path(), "review"), 1);
    auto connectRaw = [&] {
        int s = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address = {};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, a.SocketPath().c_str(), sizeof address.sun_path - 1);
        EXPECT_EQ(connect(s, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
        return s;
    };
    int first = connectRaw();
    Bytes intro = Introduction("twin", "bob");
    ASSERT_TRUE(TkTestWriteAll(first, intro.data(), intro.size()));
    ConferRunUntil([&] { return a.Peers().size() == 1; });
    const LcCfPeer key = a.Peers()[0];
    int second = connectRaw();
    Bytes change = Frame(LcCfFrame::eChange, Pattern(20, 4));
    Bytes both = Concat({intro, change});
    ASSERT_TRUE(TkTestWriteAll(second, both.data(), both.size()));
    ConferRunUntil([&] { return ra.frames.size() == 1; });
    EXPECT_EQ(ra.frames[0].peer, key);
    EXPECT_EQ(a.Peers(), std::vector<LcCfPeer>{key});
    EXPECT_TRUE(ra.left.empty());
    EXPECT_EQ(a.RefusedPeers(), 0);
    close(first);
    close(second);
    ConferRunUntil([&] { return ra.left.size() == 1; });
    EXPECT_EQ(ra.left[0], key);
}

} // namespace
