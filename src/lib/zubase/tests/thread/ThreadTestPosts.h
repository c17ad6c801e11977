#pragma once
// Records the error posts of one component for the life of a scope, from any
// thread, so that tests can check which failures were reported.

#include <mutex>
#include <string>
#include <vector>

#include "error/LcUComponent.h"
#include "error/LcUError.h"
#include "error/LcUErrorOverride.h"

struct RecordedPost
{
    int severity;
    int id;
    const void *data;
    std::string text;
};

class PostRecorder
{
public:
    explicit PostRecorder(LcUComponent *component)
        : m_override(&PostRecorder::Handle, LcUError::eERROR, component, -1)
    {
        std::lock_guard<std::mutex> hold(Mutex());
        Posts().clear();
    }

    std::vector<RecordedPost> Take()
    {
        std::lock_guard<std::mutex> hold(Mutex());
        std::vector<RecordedPost> posts;
        posts.swap(Posts());
        return posts;
    }

private:
    static int Handle(int severity, const LcUComponent *, int id, const void *data, const char *text)
    {
        std::lock_guard<std::mutex> hold(Mutex());
        Posts().push_back({severity, id, data, text != nullptr ? text : ""});
        return 1;
    }
    static std::mutex &Mutex()
    {
        static std::mutex mutex;
        return mutex;
    }
    static std::vector<RecordedPost> &Posts()
    {
        static std::vector<RecordedPost> posts;
        return posts;
    }

    LcUErrorOverride m_override;
};
