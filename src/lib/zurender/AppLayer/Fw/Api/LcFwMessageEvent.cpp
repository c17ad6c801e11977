#include "Api/LcFwMessageEvent.h"

#include "Api/LcFwTypes.h"
#include "limemman.h"
#include "lisesman.h"

namespace
{
// The framework's message number; Qt gives it when it is free, which it is
// in a process where only the framework asks for it.
constexpr int kMessageNumber = 0x8064;
} // namespace

QEvent::Type LcFwMessageEvent::MessageType()
{
    static const QEvent::Type type = static_cast<QEvent::Type>(QEvent::registerEventType(kMessageNumber));
    return type;
}

LcFwMessageEvent::LcFwMessageEvent(void *record, unsigned id)
    : QEvent(MessageType()), m_record(record), m_id(id)
{}

LcFwMessageEvent::~LcFwMessageEvent()
{
    if (m_id & LcFw::kPosted) {
        if (m_chain)
            LiEntityRefDestroy(m_chain);
        if (m_record)
            LiDeallocate(m_record);
    }
}
