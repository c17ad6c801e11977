#pragma once
// LcFwMessageEvent: the one Qt event that carries every framework message
// to a window: the record's address, the message id with its flag bits,
// and the receiver's answer. A sent event lives on the sender's stack and
// its record too; a posted event owns its kit-allocated record (and the
// one-node chain made for a bare entity) and frees them when Qt deletes
// it, whether it was delivered or dropped with a window that died first.
#include <QEvent>

struct _LtEntityRef;

class LcFwMessageEvent : public QEvent
{
public:
    // The event type, registered once under the framework's message number.
    static QEvent::Type MessageType();

    LcFwMessageEvent(void *record, unsigned id);
    ~LcFwMessageEvent() override;
    LcFwMessageEvent(const LcFwMessageEvent &) = delete;
    LcFwMessageEvent &operator=(const LcFwMessageEvent &) = delete;

    void *Record() const { return m_record; }
    unsigned Id() const { return m_id; }
    unsigned Result() const { return m_result; }
    void SetResult(unsigned result) { m_result = result; }
    // A chain the event frees with its record (posted bare-entity messages).
    void AdoptChain(_LtEntityRef *chain) { m_chain = chain; }

private:
    void *m_record;
    unsigned m_id;
    unsigned m_result = 0;
    _LtEntityRef *m_chain = nullptr;
};
