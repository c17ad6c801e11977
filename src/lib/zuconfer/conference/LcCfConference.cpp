// The conference transport: the listening socket, the connections to the
// other participants, the credential check, the introductions and the frame
// reading of every connection.

#include "conference/LcCfConference.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QObject>
#include <QString>

#include <unistd.h>

#include <algorithm>
#include <random>

#include "folder/LcCfFolder.h"
#include "frame/LcCfFrame.h"
#include "frame/LcCfIntroduction.h"
#include "peer/LcCfPeerCredentials.h"

struct LcCfConference::Connection
{
    std::uint64_t m_id = 0;
    QLocalSocket *m_socket = nullptr;
    int m_outgoing = 0;  // this participant connected to the other's socket
    int m_connected = 0; // the connection is up and checked
    // Frames to everyone sent before the connection was up.
    std::vector<std::vector<std::uint8_t>> m_waiting;
    LcCfFrameReader m_reader;
    // MarkUnintroduced found the peer still to introduce itself.
    int m_late = 0;
    // Set by the peer's introduction.
    LcCfPeer m_peer = 0;
    int m_version = 0;
    std::string m_socket_name;
    std::string m_user_name;
    // This side gave the connection up for its twin m_keeper: nothing more
    // is sent on it, and what still arrives is the peer's, older than what
    // arrives on the keeper.
    int m_retiring = 0;
    std::uint64_t m_keeper = 0;
    // The peer gave this connection up: frames for it wait until the twin
    // is known.
    int m_peer_retired = 0;
    std::vector<std::vector<std::uint8_t>> m_held_out;
    std::int64_t m_held_out_bytes = 0;
    // The keeper of a twin still retiring: frames that arrive wait for the
    // older ones still in the twin.
    std::uint64_t m_retiring_twin = 0;
    std::vector<std::pair<std::uint32_t, std::vector<std::uint8_t>>> m_held_in;
    std::int64_t m_held_in_bytes = 0;
};

namespace
{

LcCfConference::Error FolderError(LcCfFolder::Status status)
{
    switch (status) {
    case LcCfFolder::eOk:
        return LcCfConference::eNone;
    case LcCfFolder::eNoRuntimeFolder:
        return LcCfConference::eNoRuntimeFolder;
    case LcCfFolder::eBadName:
        return LcCfConference::eBadConferenceName;
    case LcCfFolder::eNotAFolder:
        return LcCfConference::eNotAFolder;
    case LcCfFolder::eOtherOwner:
        return LcCfConference::eOtherOwner;
    case LcCfFolder::eNotPrivate:
        return LcCfConference::eNotPrivate;
    case LcCfFolder::eCannotMake:
        break;
    }
    return LcCfConference::eCannotMake;
}

LcCfConference::Error ReaderError(LcCfFrameReader::Status status)
{
    switch (status) {
    case LcCfFrameReader::eBadMagic:
        return LcCfConference::eBadMagic;
    case LcCfFrameReader::eUnknownType:
        return LcCfConference::eUnknownType;
    default:
        return LcCfConference::eTooLong;
    }
}

// A socket name no other participant has: the process id and random bits.
std::string NewSocketName()
{
    std::random_device device;
    char name[40];
    std::snprintf(name, sizeof name, "p%ld-%08x%08x", long(getpid()), unsigned(device()), unsigned(device()));
    return name;
}

} // namespace

LcCfConference::LcCfConference(LcCfConferenceListener *listener, int version, std::string user_name)
    : m_listener(listener), m_version(version), m_user_name(std::move(user_name)), m_peer_uid(geteuid()),
      m_context(new QObject)
{}

LcCfConference::~LcCfConference()
{
    Leave();
    delete m_context;
}

int LcCfConference::Join(const std::string &runtime, const std::string &conference)
{
    if (m_server)
        return 1;
    m_join_error = eNone;
    std::string folder;
    LcCfFolder::Status status = LcCfFolder::Open(runtime, conference, &folder);
    if (status != LcCfFolder::eOk) {
        m_join_error = FolderError(status);
        return 0;
    }
    std::string name = NewSocketName();
    std::string path = folder + "/" + name;
    auto *server = new QLocalServer(m_context);
    // A path too long for a socket address fails here.
    if (!server->listen(QString::fromStdString(path))) {
        delete server;
        m_join_error = eCannotListen;
        return 0;
    }
    m_server = server;
    m_socket_path = path;
    m_socket_name = name;
    QObject::connect(m_server, &QLocalServer::newConnection, m_context, [this] {
        while (m_server && m_server->hasPendingConnections()) {
            QLocalSocket *socket = m_server->nextPendingConnection();
            if (!socket)
                break;
            socket->setParent(m_context);
            if (!SameUser(socket)) {
                m_peer_error = eOtherUser;
                ++m_refused;
                ++m_ended;
                socket->abort();
                socket->deleteLater();
                continue;
            }
            Adopt(socket, 0);
        }
    });
    // Everyone already there: a socket that nobody listens on any more (left
    // by a participant that ended abruptly) just fails to connect.
    for (const std::string &other : LcCfFolder::ListSockets(folder)) {
        if (other == name)
            continue;
        auto *socket = new QLocalSocket(m_context);
        Adopt(socket, 1);
        // Connecting may finish (or fail) at once, inside this call.
        socket->connectToServer(QString::fromStdString(folder + "/" + other));
    }
    return 1;
}

int LcCfConference::Leave()
{
    if (!m_server)
        return 0;
    // What was sent before leaving still goes out: each connection closes
    // once its bytes are written (or when the transport is destroyed).
    for (auto &entry : m_connections) {
        QLocalSocket *socket = entry.second->m_socket;
        QObject::disconnect(socket, nullptr, m_context, nullptr);
        socket->flush();
        QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        socket->disconnectFromServer();
        if (socket->state() == QLocalSocket::UnconnectedState)
            socket->deleteLater();
    }
    m_connections.clear();
    QObject::disconnect(m_server, nullptr, m_context, nullptr);
    // Closing removes the socket's file from the folder.
    m_server->close();
    m_server->deleteLater();
    m_server = nullptr;
    m_socket_path.clear();
    m_socket_name.clear();
    return 1;
}

void LcCfConference::Adopt(QLocalSocket *socket, int outgoing)
{
    auto connection = std::make_unique<Connection>();
    std::uint64_t id = m_next_connection++;
    connection->m_id = id;
    connection->m_socket = socket;
    connection->m_outgoing = outgoing;
    m_connections[id] = std::move(connection);
    QObject::connect(socket, &QLocalSocket::readyRead, m_context, [this, id] { OnReadable(id); });
    QObject::connect(socket, &QLocalSocket::disconnected, m_context, [this, id] { OnClosed(id); });
    QObject::connect(socket, &QLocalSocket::errorOccurred, m_context,
                     [this, id](QLocalSocket::LocalSocketError) {
                         auto it = m_connections.find(id);
                         if (it == m_connections.end())
                             return;
                         if (!it->second->m_connected) {
                             // A socket nobody listens on: not a peer, so not a refusal.
                             Drop(id, eNone);
                             return;
                         }
                         if (it->second->m_socket->state() == QLocalSocket::UnconnectedState)
                             OnClosed(id);
                     });
    if (outgoing)
        QObject::connect(socket, &QLocalSocket::connected, m_context, [this, id] { OnConnected(id); });
    else
        OnConnected(id);
}

void LcCfConference::OnConnected(std::uint64_t id)
{
    auto it = m_connections.find(id);
    if (it == m_connections.end())
        return;
    Connection *c = it->second.get();
    // For a connection this participant made, the listener's credentials:
    // nobody else can make a socket in the private folder, but root can.
    if (c->m_outgoing && !SameUser(c->m_socket)) {
        Drop(id, eOtherUser);
        return;
    }
    c->m_connected = 1;
    LcCfIntroduction introduction;
    introduction.m_version = m_version;
    introduction.m_socket_name = m_socket_name;
    introduction.m_user_name = m_user_name;
    std::vector<std::uint8_t> payload, frame;
    if (!introduction.Write(&payload) ||
        !LcCfFrame::Append(LcCfFrame::eIntroduction, payload.data(), payload.size(), &frame) ||
        !SendTo(c, frame)) {
        Drop(id, eNone);
        return;
    }
    // Frames sent to everyone while the connection was being made.
    std::vector<std::vector<std::uint8_t>> waiting = std::move(c->m_waiting);
    for (const auto &w : waiting)
        if (!SendTo(c, w))
            return;
    // Bytes that came with the connection.
    if (c->m_socket->bytesAvailable() > 0)
        OnReadable(id);
}

void LcCfConference::OnReadable(std::uint64_t id)
{
    auto it = m_connections.find(id);
    if (it == m_connections.end() || !it->second->m_connected)
        return;
    Connection *c = it->second.get();
    std::uint8_t chunk[64 * 1024];
    while (c->m_socket->bytesAvailable() > 0) {
        qint64 n = c->m_socket->read(reinterpret_cast<char *>(chunk), sizeof chunk);
        if (n <= 0)
            return;
        std::size_t offset = 0;
        while (offset < std::size_t(n)) {
            std::size_t used = 0;
            LcCfFrameReader::Status status = c->m_reader.Feed(chunk + offset, std::size_t(n) - offset, &used);
            offset += used;
            if (status == LcCfFrameReader::eNeedMore)
                continue;
            if (status != LcCfFrameReader::eFrame) {
                Drop(id, ReaderError(status));
                return;
            }
            if (!OnFrame(c, c->m_reader.Type(), c->m_reader.TakePayload()))
                return;
            // OnFrame may have handed this connection's key to another.
            if (m_connections.find(id) == m_connections.end())
                return;
        }
    }
}

int LcCfConference::OnFrame(Connection *c, std::uint32_t type, std::vector<std::uint8_t> payload)
{
    if (type == LcCfFrame::eIntroduction) {
        LcCfIntroduction introduction;
        if (c->m_peer || !c->m_socket_name.empty() ||
            introduction.Read(payload.data(), payload.size()) != LcCfIntroduction::eOk ||
            introduction.m_socket_name == m_socket_name) {
            Drop(c->m_id, eBadIntroduction);
            return 0;
        }
        // Two participants that joined at once reach each other twice; both
        // keep the connection that the one with the smaller socket name made
        // and retire the other.
        for (auto &entry : m_connections) {
            Connection *other = entry.second.get();
            if (other == c || other->m_retiring || other->m_socket_name != introduction.m_socket_name)
                continue;
            if (c->m_outgoing == other->m_outgoing) {
                // Not two participants that met twice: the peer connected
                // again, and the new connection replaces the old one.
                c->m_peer = other->m_peer;
                other->m_peer = 0;
                Drop(other->m_id, eNone);
                break;
            }
            const std::string &mine = c->m_outgoing ? m_socket_name : introduction.m_socket_name;
            const std::string &theirs = other->m_outgoing ? m_socket_name : other->m_socket_name;
            c->m_version = introduction.m_version;
            c->m_socket_name = introduction.m_socket_name;
            c->m_user_name = introduction.m_user_name;
            if (theirs < mine) {
                const std::uint64_t id = c->m_id;
                Retire(c, other);
                return m_connections.count(id) ? 1 : 0;
            }
            // The new connection takes the peer's key over, so the listener
            // sees one peer throughout.
            c->m_peer = other->m_peer;
            other->m_peer = 0;
            const std::uint64_t id = c->m_id;
            Retire(other, c);
            if (!m_connections.count(id))
                return 0;
            break;
        }
        c->m_version = introduction.m_version;
        c->m_socket_name = introduction.m_socket_name;
        c->m_user_name = introduction.m_user_name;
        if (!c->m_peer)
            c->m_peer = m_next_peer++;
        if (c->m_late) {
            c->m_late = 0;
            if (m_listener)
                m_listener->OnLateIntroduction(c->m_peer);
        }
        return 1;
    }
    if (type == LcCfFrame::eRetire)
        return OnRetire(c);
    if (c->m_peer_retired) {
        Drop(c->m_id, eBadRetire);
        return 0;
    }
    if (c->m_retiring) {
        // Sent by the peer before it retired this connection: older than
        // anything on the keeper, whose frames wait meanwhile.
        auto keeper = m_connections.find(c->m_keeper);
        if (keeper != m_connections.end() && keeper->second->m_peer && m_listener)
            m_listener->OnPeerFrame(keeper->second->m_peer, type, std::move(payload));
        return 1;
    }
    if (!c->m_peer) {
        Drop(c->m_id, eBadIntroduction);
        return 0;
    }
    if (c->m_retiring_twin) {
        c->m_held_in_bytes += std::int64_t(payload.size());
        c->m_held_in.emplace_back(type, std::move(payload));
        if (c->m_held_in_bytes > m_max_backlog) {
            // A twin that is never retired holds no more than a backlog.
            Drop(c->m_retiring_twin, eBacklog);
        }
        return 1;
    }
    if (m_listener)
        m_listener->OnPeerFrame(c->m_peer, type, std::move(payload));
    return 1;
}

void LcCfConference::Retire(Connection *loser, Connection *keeper)
{
    std::vector<std::uint8_t> frame;
    LcCfFrame::Append(LcCfFrame::eRetire, nullptr, 0, &frame);
    if (!Write(loser, frame)) {
        Drop(loser->m_id, eNone);
        return;
    }
    loser->m_retiring = 1;
    loser->m_keeper = keeper->m_id;
    // What waited for the peer goes on the kept connection.
    std::vector<std::vector<std::uint8_t>> held = std::move(loser->m_held_out);
    loser->m_held_out_bytes = 0;
    const std::uint64_t keeperId = keeper->m_id;
    for (const auto &h : held)
        if (m_connections.count(keeperId) && !SendTo(keeper, h))
            break;
    if (loser->m_peer_retired) {
        CloseRetired(loser->m_id);
        return;
    }
    if (m_connections.count(keeperId))
        keeper->m_retiring_twin = loser->m_id;
}

int LcCfConference::OnRetire(Connection *c)
{
    if (c->m_peer_retired || (!c->m_peer && !c->m_retiring)) {
        Drop(c->m_id, c->m_peer_retired ? eBadRetire : eBadIntroduction);
        return 0;
    }
    c->m_peer_retired = 1;
    if (c->m_retiring) {
        CloseRetired(c->m_id);
        return 0;
    }
    // This side has not met the twin yet; until then what it sends to the
    // peer waits.
    return 1;
}

void LcCfConference::ReleaseHeld(std::uint64_t keeperId)
{
    auto it = m_connections.find(keeperId);
    if (it == m_connections.end())
        return;
    Connection *keeper = it->second.get();
    keeper->m_retiring_twin = 0;
    std::vector<std::pair<std::uint32_t, std::vector<std::uint8_t>>> held = std::move(keeper->m_held_in);
    keeper->m_held_in_bytes = 0;
    const LcCfPeer peer = keeper->m_peer;
    for (auto &h : held)
        if (peer && m_listener)
            m_listener->OnPeerFrame(peer, h.first, std::move(h.second));
}

void LcCfConference::CloseRetired(std::uint64_t id)
{
    auto it = m_connections.find(id);
    if (it == m_connections.end())
        return;
    const std::uint64_t keeper = it->second->m_keeper;
    QLocalSocket *socket = it->second->m_socket;
    ++m_ended;
    // The retire frame still to be written goes out before the close.
    QObject::disconnect(socket, nullptr, m_context, nullptr);
    QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    socket->disconnectFromServer();
    if (socket->state() == QLocalSocket::UnconnectedState)
        socket->deleteLater();
    m_connections.erase(it);
    ReleaseHeld(keeper);
}

void LcCfConference::OnClosed(std::uint64_t id)
{
    auto it = m_connections.find(id);
    if (it == m_connections.end())
        return;
    // What the peer sent before it closed is still to be read.
    OnReadable(id);
    it = m_connections.find(id);
    if (it == m_connections.end())
        return;
    Drop(id, it->second->m_reader.InsideFrame() ? eTruncated : eNone);
}

void LcCfConference::Drop(std::uint64_t id, Error error)
{
    auto it = m_connections.find(id);
    if (it == m_connections.end())
        return;
    if (error != eNone) {
        m_peer_error = error;
        ++m_refused;
    }
    ++m_ended;
    LcCfPeer peer = it->second->m_peer;
    QLocalSocket *socket = it->second->m_socket;
    const std::uint64_t keeper = it->second->m_retiring ? it->second->m_keeper : 0;
    // What waited on a keeper reaches the listener before its peer leaves.
    if (it->second->m_retiring_twin) {
        ReleaseHeld(id);
        it = m_connections.find(id);
        if (it == m_connections.end())
            return;
        peer = it->second->m_peer;
    }
    // The socket may be inside one of its own signals: it goes later.
    QObject::disconnect(socket, nullptr, m_context, nullptr);
    socket->abort();
    socket->deleteLater();
    m_connections.erase(it);
    if (keeper)
        ReleaseHeld(keeper);
    if (peer && m_listener)
        m_listener->OnPeerLeft(peer);
}

int LcCfConference::SameUser(QLocalSocket *socket) const
{
    uid_t uid = 0;
    return LcCfPeerCredentials::PeerUid(int(socket->socketDescriptor()), &uid) && uid == m_peer_uid;
}

int LcCfConference::SendTo(Connection *c, const std::vector<std::uint8_t> &frame)
{
    if (c->m_retiring)
        return 1;
    if (c->m_peer_retired) {
        c->m_held_out_bytes += std::int64_t(frame.size());
        if (c->m_held_out_bytes > m_max_backlog) {
            Drop(c->m_id, eBacklog);
            return 0;
        }
        c->m_held_out.push_back(frame);
        return 1;
    }
    return Write(c, frame);
}

int LcCfConference::Write(Connection *c, const std::vector<std::uint8_t> &frame)
{
    if (c->m_socket->bytesToWrite() + std::int64_t(frame.size()) > m_max_backlog) {
        Drop(c->m_id, eBacklog);
        return 0;
    }
    return c->m_socket->write(reinterpret_cast<const char *>(frame.data()), qint64(frame.size())) ==
           qint64(frame.size());
}

LcCfConference::Connection *LcCfConference::FindPeer(LcCfPeer peer) const
{
    if (!peer)
        return nullptr;
    for (const auto &entry : m_connections)
        if (entry.second->m_peer == peer)
            return entry.second.get();
    return nullptr;
}

int LcCfConference::Send(LcCfPeer peer, std::uint32_t type, const std::uint8_t *payload, std::size_t size)
{
    std::vector<std::uint8_t> frame;
    if (!m_server || !LcCfFrame::Append(type, payload, size, &frame))
        return 0;
    std::vector<std::uint64_t> targets;
    if (peer) {
        Connection *c = FindPeer(peer);
        if (!c)
            return 0;
        targets.push_back(c->m_id);
    } else {
        // Also the connections whose peer has not introduced itself yet:
        // this side's introduction went first on each, so the frame reaches
        // the peer after it. A hello sent right after joining thus reaches
        // everyone already there.
        for (const auto &entry : m_connections)
            targets.push_back(entry.first);
    }
    int all = 1;
    for (std::uint64_t id : targets) {
        auto it = m_connections.find(id);
        if (it == m_connections.end())
            all = 0;
        else if (!it->second->m_connected)
            it->second->m_waiting.push_back(frame);
        else if (!SendTo(it->second.get(), frame))
            all = 0;
    }
    return all;
}

int LcCfConference::MarkUnintroduced()
{
    int marked = 0;
    for (auto &entry : m_connections)
        if (!entry.second->m_peer && !entry.second->m_retiring) {
            entry.second->m_late = 1;
            ++marked;
        }
    return marked;
}

std::vector<LcCfPeer> LcCfConference::Peers() const
{
    std::vector<LcCfPeer> peers;
    for (const auto &entry : m_connections)
        if (entry.second->m_peer)
            peers.push_back(entry.second->m_peer);
    std::sort(peers.begin(), peers.end());
    return peers;
}

int LcCfConference::PeerVersion(LcCfPeer peer, int *version) const
{
    Connection *c = FindPeer(peer);
    if (!c || !version)
        return 0;
    *version = c->m_version;
    return 1;
}

int LcCfConference::PeerUserName(LcCfPeer peer, std::string *name) const
{
    Connection *c = FindPeer(peer);
    if (!c || !name)
        return 0;
    *name = c->m_user_name;
    return 1;
}
