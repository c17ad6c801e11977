// TkTestPostCapture: collects the texts of the warnings that one component
// posts while the object lives, so a test can check what a reader reported.
#pragma once

#include <string>
#include <vector>

#include "error/LcUError.h"

// Collects the warnings posted under one component while it lives.
class TkTestPostCapture
{
public:
    explicit TkTestPostCapture(const char *component) : m_component(component)
    {
        s_active = this;
        LcUError::SetHandler(Handle, LcUError::eWARNING, component);
    }
    ~TkTestPostCapture()
    {
        LcUError::RemoveHandler(LcUError::eWARNING, m_component);
        s_active = nullptr;
    }
    TkTestPostCapture(const TkTestPostCapture &) = delete;
    TkTestPostCapture &operator=(const TkTestPostCapture &) = delete;

    const std::vector<std::string> &Texts() const { return m_texts; }

private:
    static int Handle(int, const LcUComponent *, int, const void *, const char *text)
    {
        if (s_active)
            s_active->m_texts.push_back(text ? text : "");
        return 1;
    }

    static inline TkTestPostCapture *s_active = nullptr;
    const char *m_component;
    std::vector<std::string> m_texts;
};
