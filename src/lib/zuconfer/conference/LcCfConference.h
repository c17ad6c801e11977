// LcCfConference: the transport of a conference. Every participant listens
// on a local socket of its own in the conference's private folder; joining
// connects to every socket found there, so each pair of participants shares
// one connection. Both ends of a connection are checked to belong to this
// user (the kernel's record of the peer, not anything the peer sends), and
// both ends start with an introduction frame; only introduced peers get a
// key and reach the listener.
//
// Everything runs on the thread that made the object, through Qt's event
// loop: the listener is called from the sockets' signals, never from
// another thread. Peers are named by keys that are never reused, so a
// message of a peer that has gone cannot be taken for one of a newer peer.
//
// Two participants that join at the same moment reach each other twice; both
// keep the connection that the one with the smaller socket name made. The
// other is not cut at once, since frames may be on their way in it: each side
// retires it (an eRetire frame, then nothing more), reads on until the peer
// has retired it too, and only then closes it. What arrives meanwhile on the
// kept connection waits, so the peer's frames reach the listener in the
// order it sent them; what this side sends to a peer that has retired the
// connection it still uses waits for the kept one.
//
// A connection that breaks the rules (a frame of another protocol, an
// unknown type, a length above the type's cap, a frame cut off by the end of
// the connection, a message before the introduction, another user) is
// dropped, and the reason kept in LastPeerError.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "facade/LcCfFacade.h"

class QLocalServer;
class QLocalSocket;
class QObject;

class LcCfConferenceListener
{
public:
    // A whole frame of an introduced peer (any type but the introduction).
    virtual void OnPeerFrame(LcCfPeer peer, std::uint32_t type, std::vector<std::uint8_t> payload) = 0;
    // An introduced peer's connection ended (or was dropped).
    virtual void OnPeerLeft(LcCfPeer peer) = 0;
    // A peer introduced itself on a connection that MarkUnintroduced had
    // marked: it missed what was filled for the peers known then.
    virtual void OnLateIntroduction(LcCfPeer) {}

protected:
    ~LcCfConferenceListener() = default;
};

class LcCfConference
{
public:
    enum Error
    {
        eNone = 0,
        // Joining.
        eNoRuntimeFolder, // no absolute runtime folder, or it cannot be opened
        eBadConferenceName,
        eNotAFolder,   // a symbolic link or a file stands where a folder should
        eOtherOwner,   // the folder belongs to another user
        eNotPrivate,   // the folder's mode is not 0700
        eCannotMake,   // the folder could not be made or opened
        eCannotListen, // the socket could not be made (a path too long for a socket address)
        // Peers.
        eOtherUser,       // the process at the other end belongs to another user
        eBadMagic,        // a frame did not start with the magic
        eUnknownType,     // a frame named no known type
        eTooLong,         // a frame's length was above its type's cap
        eTruncated,       // the connection ended inside a frame
        eBadIntroduction, // the first frame was not a well-formed introduction, or a second came
        eBacklog,         // the peer stopped reading and too much waited to be sent to it
        eBadRetire        // a frame after the peer gave the connection up, or a second retire
    };

    // The most bytes that may wait to be sent to one peer before it is
    // dropped: two of the largest messages.
    static constexpr std::int64_t kMaxBacklog = 2 * std::int64_t(256) << 20;

    // user_name is this participant's name as introductions carry it (UTF-8),
    // version its archive write version.
    LcCfConference(LcCfConferenceListener *listener, int version, std::string user_name);
    ~LcCfConference();
    LcCfConference(const LcCfConference &) = delete;
    LcCfConference &operator=(const LcCfConference &) = delete;

    // Makes or checks <runtime>/tarnwick-confer/<conference>/, listens there
    // and connects to the other participants' sockets. Nonzero on success
    // (also when joined already); on failure nothing is left listening and
    // LastJoinError says why.
    int Join(const std::string &runtime, const std::string &conference);
    // Closes every connection and removes this participant's socket; the
    // listener hears of no peer leaving. Nonzero when joined before.
    int Leave();
    int Joined() const { return m_server != nullptr; }

    // Sends a frame to the peer, or for 0 to every connection, also those
    // whose peer is still to introduce itself. Nonzero when the frame was
    // handed to the transport for every peer named (a peer that has gone,
    // or a payload above the type's cap, gives 0).
    int Send(LcCfPeer peer, std::uint32_t type, const std::uint8_t *payload, std::size_t size);

    // Marks every connection whose peer is still to introduce itself, so
    // that the listener hears of its introduction (OnLateIntroduction): a
    // message filled for each introduced peer's version cannot go to a peer
    // whose version is not known yet. Gives how many were marked.
    int MarkUnintroduced();

    // The introduced peers, in the order of their keys.
    std::vector<LcCfPeer> Peers() const;
    // A peer's archive write version and user name as its introduction gave
    // them; 0 for a key that names no introduced peer.
    int PeerVersion(LcCfPeer peer, int *version) const;
    int PeerUserName(LcCfPeer peer, std::string *name) const;

    // The user id every peer must have; this process's effective one unless
    // set otherwise (for a test of the refusal).
    void SetPeerUid(uid_t uid) { m_peer_uid = uid; }
    // The most bytes that may wait for one peer; kMaxBacklog unless set
    // otherwise (for a test of the limit).
    void SetMaxBacklog(std::int64_t bytes) { m_max_backlog = bytes; }

    Error LastJoinError() const { return m_join_error; }
    // Why the last connection that was dropped was dropped; eNone when
    // none was.
    Error LastPeerError() const { return m_peer_error; }
    // How many connections were dropped for breaking a rule.
    int RefusedPeers() const { return m_refused; }
    // How many connections have ended, for any reason (refused, closed by
    // the peer, a socket nobody listened on).
    int EndedConnections() const { return m_ended; }

    const std::string &SocketPath() const { return m_socket_path; }
    const std::string &SocketName() const { return m_socket_name; }

private:
    struct Connection;

    void Adopt(QLocalSocket *socket, int outgoing);
    void OnConnected(std::uint64_t id);
    void OnReadable(std::uint64_t id);
    void OnClosed(std::uint64_t id);
    // Handles one whole frame; 0 when the connection was dropped.
    int OnFrame(Connection *c, std::uint32_t type, std::vector<std::uint8_t> payload);
    // Closes the connection; error eNone for an orderly end. The listener
    // hears of an introduced peer's leaving.
    void Drop(std::uint64_t id, Error error);
    int SameUser(QLocalSocket *socket) const;
    int SendTo(Connection *c, const std::vector<std::uint8_t> &frame);
    // Writes the frame whatever the connection's retiring state.
    int Write(Connection *c, const std::vector<std::uint8_t> &frame);
    // loser gives way to keeper, which has the peer's key.
    void Retire(Connection *loser, Connection *keeper);
    // The peer retired c too; 0 when c has gone.
    int OnRetire(Connection *c);
    // Hands the frames held on the keeper to the listener.
    void ReleaseHeld(std::uint64_t keeper);
    // Closes a retired connection once both sides gave it up.
    void CloseRetired(std::uint64_t id);
    Connection *FindPeer(LcCfPeer peer) const;

    LcCfConferenceListener *m_listener;
    int m_version;
    std::string m_user_name;
    uid_t m_peer_uid;
    std::int64_t m_max_backlog = kMaxBacklog;
    QObject *m_context;
    QLocalServer *m_server = nullptr;
    std::string m_socket_path;
    std::string m_socket_name;
    // Connections by an id of their own; the introduced ones also have a
    // peer key (keys are handed out in increasing order, never reused).
    std::map<std::uint64_t, std::unique_ptr<Connection>> m_connections;
    std::uint64_t m_next_connection = 1;
    LcCfPeer m_next_peer = 1;
    Error m_join_error = eNone;
    Error m_peer_error = eNone;
    int m_refused = 0;
    int m_ended = 0;
};
