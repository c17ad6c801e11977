// Posting and the handler slots: a post is logged, then offered to the
// handlers from the most to the least specific slot; an unhandled fatal post
// ends the process.

#include "error/LcUError.h"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>

#include "error/LcUErrorInternal.h"

using LcUErrorInternal::Guard;

namespace
{

LtUErrorHandler s_global_handler = nullptr;
LtUErrorHandler s_severity_handler[6] = {};

const char *SeverityWord(int severity)
{
    switch (severity) {
    case LcUError::eERROR:
        return "eERROR";
    case LcUError::eWARNING:
        return "eWARNING";
    case LcUError::ePRECONDITION:
        return "ePRECONDITION";
    case LcUError::eASSERT:
        return "eASSERT";
    case LcUError::eDEBUG:
        return "eDEBUG";
    case LcUError::eINFO:
        return "";
    default:
        return "UKNOWN";
    }
}

bool IsSeverity(int severity)
{
    return severity >= 0 && severity < 6;
}

} // namespace

// ---------------------------------------------------------------- handlers

LcUError::Handler *LcUError::FindSlot(int severity, const LcUComponent *component, int id, int create)
{
    if (component == nullptr) {
        if (severity == -1)
            return &s_global_handler;
        return IsSeverity(severity) ? &s_severity_handler[severity] : nullptr;
    }
    auto *c = const_cast<LcUComponent *>(component);
    if (severity == -1)
        return &c->m_any_handler;
    if (id == -1)
        return IsSeverity(severity) ? &c->m_severity_handler[severity] : nullptr;
    for (LcUComponent::IdHandler *node = c->m_id_handlers; node != nullptr; node = node->m_next) {
        if (node->m_id == id)
            return &node->m_handler;
    }
    if (!create)
        return nullptr;
    auto *node = static_cast<LcUComponent::IdHandler *>(malloc(sizeof(LcUComponent::IdHandler)));
    if (node == nullptr)
        return nullptr;
    node->m_next = c->m_id_handlers;
    node->m_id = id;
    node->m_handler = nullptr;
    c->m_id_handlers = node;
    return &node->m_handler;
}

LcUError::Handler LcUError::RemoveIdNode(LcUComponent *component, int id)
{
    for (LcUComponent::IdHandler **link = &component->m_id_handlers; *link != nullptr;
         link = &(*link)->m_next) {
        if ((*link)->m_id == id) {
            LcUComponent::IdHandler *node = *link;
            Handler handler = node->m_handler;
            *link = node->m_next;
            free(node);
            return handler;
        }
    }
    return nullptr;
}

void LcUError::SetHandler(Handler handler, int severity, LcUComponent *component, int id)
{
    Guard guard;
    Handler *slot = FindSlot(severity, component, id, 1);
    if (slot != nullptr)
        *slot = handler;
}

void LcUError::SetHandler(Handler handler, int severity, const char *componentName, int id)
{
    Guard guard;
    SetHandler(handler, severity, FindComponent(componentName), id);
}

void LcUError::SetHandler(Handler handler, int severity, std::nullptr_t, int id)
{
    SetHandler(handler, severity, static_cast<LcUComponent *>(nullptr), id);
}

LcUError::Handler LcUError::GetHandler(int severity, const LcUComponent *component, int id)
{
    Guard guard;
    Handler *slot = FindSlot(severity, component, id, 0);
    return slot ? *slot : nullptr;
}

LcUError::Handler LcUError::GetHandler(int severity, std::nullptr_t, int id)
{
    return GetHandler(severity, static_cast<const LcUComponent *>(nullptr), id);
}

LcUError::Handler LcUError::RemoveHandler(int severity, LcUComponent *component, int id)
{
    Guard guard;
    if (component != nullptr && severity != -1 && id != -1)
        return RemoveIdNode(component, id);
    Handler *slot = FindSlot(severity, component, id, 0);
    if (slot == nullptr)
        return nullptr;
    Handler previous = *slot;
    *slot = nullptr;
    return previous;
}

LcUError::Handler LcUError::RemoveHandler(int severity, const char *componentName, int id)
{
    Guard guard;
    return RemoveHandler(severity, FindComponent(componentName), id);
}

LcUError::Handler LcUError::RemoveHandler(int severity, std::nullptr_t, int id)
{
    return RemoveHandler(severity, static_cast<LcUComponent *>(nullptr), id);
}

// ---------------------------------------------------------------- posting

int LcUError::WalkHandlers(int severity, const LcUComponent *component, int id, const void *data,
                           const char *text)
{
    struct Step
    {
        int severity;
        const LcUComponent *component;
        int id;
    };
    const Step steps[5] = {{severity, component, id},
                           {severity, component, -1},
                           {-1, component, -1},
                           {severity, nullptr, -1},
                           {-1, nullptr, -1}};
    int count = 5;
    if (severity == eINFO)
        count = 2;
    else if (severity == eDEBUG)
        count = (id != -1 || data != nullptr) ? 1 : 2;

    for (int i = 0; i < count; ++i) {
        // The handler is read under the lock and called outside it, so that a
        // handler may post again or wait for another thread that posts.
        Handler handler = nullptr;
        {
            Guard guard;
            Handler *slot = FindSlot(steps[i].severity, steps[i].component, steps[i].id, 0);
            if (slot != nullptr)
                handler = *slot;
        }
        if (handler != nullptr && handler(severity, component, id, data, text))
            return 1;
    }
    return 0;
}

void LcUError::Post(int severity, const LcUComponent *component, int id, const void *data, const char *format,
                    ...)
{
    va_list args;
    va_start(args, format);
    PostV(severity, component, id, data, format, args);
    va_end(args);
}

void LcUError::Post(int severity, const LcUComponent *component, const char *format, ...)
{
    va_list args;
    va_start(args, format);
    PostV(severity, component, -1, nullptr, format, args);
    va_end(args);
}

void LcUError::PostV(int severity, const LcUComponent *component, int id, const void *data,
                     const char *format, va_list args)
{
    char text[kPostTextSize];
    if (format == nullptr)
        text[0] = '\0';
    else if (vsnprintf(text, sizeof text, format, args) < 0)
        text[0] = '\0';

    const char *word = SeverityWord(severity);
    const char *name = (component != nullptr && component->GetName() != nullptr) ? component->GetName() : "";
    // Pointers are written in full hexadecimal (64 bits here).
    if (id != -1 || data != nullptr) {
        if (severity == eINFO)
            Log("%s id(%d), data(%" PRIxPTR "), \"%s\"\n", name, id, reinterpret_cast<uintptr_t>(data), text);
        else
            Log("%s: %s id(%d), data(%" PRIxPTR "), \"%s\"\n", word, name, id,
                reinterpret_cast<uintptr_t>(data), text);
    } else {
        if (severity == eINFO)
            Log("%s, \"%s\"\n", name, text);
        else
            Log("%s: %s, \"%s\"\n", word, name, text);
    }

    if (WalkHandlers(severity, component, id, data, text))
        return;
    if (severity == eWARNING || severity == eDEBUG || severity == eINFO)
        return;
    Log("LcUError: No handler for error\n");
    Abort();
}
