// Helpers shared by the zugeom tests: component start-up and a recorder of
// the posts of one component.
#pragma once

#include <string>
#include <vector>

#include "error/LcUError.h"

namespace geomtest
{

struct Post
{
    int severity;
    std::string text;
};

inline std::vector<Post> &Posts()
{
    static std::vector<Post> posts;
    return posts;
}

inline int RecordPost(int severity, const LcUComponent *, int, const void *, const char *text)
{
    Posts().push_back({severity, text ? text : ""});
    return 1;
}

// Records every post of the named component while it lives.
class PostRecorder
{
public:
    explicit PostRecorder(const char *component) : m_component(component)
    {
        Posts().clear();
        LcUError::SetHandler(RecordPost, -1, component);
    }
    ~PostRecorder() { LcUError::RemoveHandler(-1, m_component); }
    const std::vector<Post> &Get() const { return Posts(); }

private:
    const char *m_component;
};

} // namespace geomtest
