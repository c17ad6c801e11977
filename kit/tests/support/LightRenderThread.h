// A render thread as the shading module runs one for a light: on a thread
// of its own it readies the light (its pre-render entry) when started, and
// puts it away (its post-render entry) when told to, staying alive between
// so that the threads of one render overlap as render workers do.
#pragma once

#include "lishaddb.h"

#include <semaphore>
#include <thread>

class LightRenderThread
{
public:
    // Readies the light on the new thread and returns once it has.
    explicit LightRenderThread(LtShader light)
        : thread_([this, light] {
              prerendered_ = LiShaderPrerender(light);
              ready_.release();
              finish_.acquire();
              postrendered_ = LiShaderPostrender(light);
          })
    {
        ready_.acquire();
    }
    ~LightRenderThread() { End(); }
    LightRenderThread(const LightRenderThread &) = delete;
    LightRenderThread &operator=(const LightRenderThread &) = delete;

    // Puts the light away on the thread and waits for it to end.
    void End()
    {
        if (!thread_.joinable())
            return;
        finish_.release();
        thread_.join();
    }
    LtStatus prerendered() const { return prerendered_; }
    LtStatus postrendered() const { return postrendered_; }

private:
    std::binary_semaphore ready_{0}, finish_{0};
    LtStatus prerendered_ = 0xFFFFFFFF, postrendered_ = 0xFFFFFFFF;
    std::thread thread_;
};
