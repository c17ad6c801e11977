// LcCfModuleFacade: the conferencing module's facade over its transport.
// It carries the four collaboration messages between the registered
// collaborator and the peers: a send asks the collaborator to fill a buffer
// once for every archive write version among the receivers and hands the
// bytes to the transport; frames that arrive wait in a queue and reach the
// collaborator in order from Qt's event loop, one call at a time and never
// inside another of its calls (a message box it shows runs the loop, and a
// message that came meanwhile waits until the box is closed).
//
// A peer whose connection ends reaches the collaborator as a goodbye after
// everything it sent before. A peer that was still introducing itself when
// a starter pack went to everyone missed that pack (it is filled for each
// receiver's version); once introduced it reaches the collaborator as a
// hello made of its introduction, which a driver answers with a pack as it
// answers any newcomer.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "conference/LcCfConference.h"
#include "facade/LcCfFacade.h"

class LcCfCollaboratorSink;
class QObject;

class LcCfModuleFacade final : public LcCfFacade, private LcCfConferenceListener
{
public:
    // The archive version this participant writes and reads, as its hello
    // and its introduction tell the peers.
    static constexpr int kWriteVersion = 72;
    // The settings value that names the conference, and its default.
    static constexpr const char *kSettingsSection = "Collaboration";
    static constexpr const char *kConferenceValue = "Conference";
    static constexpr const char *kDefaultConference = "default";

    LcCfModuleFacade();
    ~LcCfModuleFacade() override;
    LcCfModuleFacade(const LcCfModuleFacade &) = delete;
    LcCfModuleFacade &operator=(const LcCfModuleFacade &) = delete;

    int InConference() override;
    int Leave() override;
    int GetUserName(LcCfPeer peer, LcUWideStringBuffer *out) override;
    void SetCollaborator(LcCfCollaboratorSink *collaborator) override;
    // The folder is the one below $XDG_RUNTIME_DIR that the settings value
    // names; without the runtime folder the join fails.
    int Join() override;
    void SetPeerWriteVersion(int version) override;
    int SendStarterPack(LcCfPeer peer) override;
    void SendHello(LcCfPeer peer) override;
    void SendChange(int kind, LcCfPeer peer, void *data) override;
    int SendGoodbye() override;

    // The transport, for its errors and peers.
    LcCfConference &Conference() { return m_conference; }
    // Messages waiting for the collaborator.
    std::size_t Queued() const { return m_queue.size(); }
    // The failure text of the last starter pack the collaborator could not
    // fill (UTF-8), empty when the last one was filled.
    const std::string &LastPackFailure() const { return m_pack_failure; }

    // The process's facade, made on first use on the calling (GUI) thread
    // and kept until the process ends.
    static LcCfModuleFacade *Instance();

private:
    struct Message
    {
        LcCfPeer m_peer;
        std::uint32_t m_type;
        std::vector<std::uint8_t> m_payload;
        // A hello made of the peer's introduction, not one it sent.
        int m_made = 0;
    };

    void OnPeerFrame(LcCfPeer peer, std::uint32_t type, std::vector<std::uint8_t> payload) override;
    void OnPeerLeft(LcCfPeer peer) override;
    void OnLateIntroduction(LcCfPeer peer) override;
    // A hello's payload: the write version, then the user name.
    static std::vector<std::uint8_t> HelloPayload(int version, const std::string &user_name);
    void Schedule();
    void DeliverQueued();
    // Fills a starter pack (or a change of kind from data) for every write
    // version among the receivers and sends it; nonzero when every fill and
    // every hand-over succeeded.
    int FillAndSend(LcCfPeer peer, int pack, int kind, void *data);

    QObject *m_context;
    LcCfCollaboratorSink *m_sink = nullptr;
    std::deque<Message> m_queue;
    int m_in_call = 0;
    int m_scheduled = 0;
    int m_pending_version = 0;
    int m_has_pending_version = 0;
    std::string m_pack_failure;
    // This participant's name, as its introductions and hellos carry it.
    std::string m_user_name;
    LcCfConference m_conference;
};
