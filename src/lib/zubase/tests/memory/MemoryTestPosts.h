#pragma once
// Collects the texts of posts made while an object of this class lives, so
// that tests can look for the reports of the memory checks.

#include "error/LcUError.h"
#include "error/LcUErrorOverride.h"
#include "memory/LcUMemory.h"

#include <memory>
#include <string>
#include <vector>

class MemoryTestPosts
{
public:
    // Catches posts of the memory manager, or, with anyComponent, every post of
    // that severity that no component handler takes (a component's own
    // handlers are dropped when it terminates).
    explicit MemoryTestPosts(int severity = LcUError::eERROR, bool anyComponent = false)
    {
        s_texts.clear();
        if (anyComponent)
            m_override = std::make_unique<LcUErrorOverride>(&MemoryTestPosts::Handler, severity, nullptr);
        else
            m_override = std::make_unique<LcUErrorOverride>(&MemoryTestPosts::Handler, severity,
                                                            LcUMemory::GetComponent());
    }
    ~MemoryTestPosts() { s_texts.clear(); }

    const std::vector<std::string> &Texts() const { return s_texts; }
    size_t Count() const { return s_texts.size(); }
    bool Contains(const std::string &part) const
    {
        for (const std::string &t : s_texts)
            if (t.find(part) != std::string::npos)
                return true;
        return false;
    }

private:
    static int Handler(int, const LcUComponent *, int, const void *, const char *text)
    {
        s_texts.emplace_back(text ? text : "");
        return 1;
    }

    static inline std::vector<std::string> s_texts;
    std::unique_ptr<LcUErrorOverride> m_override;
};

// Turns scrubbing and checking on for a scope and restores them after.
class MemoryTestScrub
{
public:
    MemoryTestScrub() : m_scrub(LcUMemory::IsScrubMemory()), m_check(LcUMemory::IsCheckMemory())
    {
        LcUMemory::SetScrubMemory(1);
        LcUMemory::SetCheckMemory(1);
    }
    ~MemoryTestScrub()
    {
        LcUMemory::SetScrubMemory(m_scrub);
        LcUMemory::SetCheckMemory(m_check);
    }

private:
    int m_scrub;
    int m_check;
};
