// TkAppInstance<App>: the one application object of a window program
// (LcTwApp, LcAmApp), reachable from the program's windows and callbacks
// while it lives.
#pragma once

template <class App>
class TkAppInstance
{
public:
    // The application object, null before it is made and once it is gone.
    static App *Instance() { return s_instance; }

protected:
    TkAppInstance() { s_instance = static_cast<App *>(this); }
    ~TkAppInstance()
    {
        if (s_instance == static_cast<App *>(this))
            s_instance = nullptr;
    }
    TkAppInstance(const TkAppInstance &) = delete;
    TkAppInstance &operator=(const TkAppInstance &) = delete;

private:
    static inline App *s_instance = nullptr;
};
