// LcOpKernelPlugins: what the review kernel asks of the plug-in database:
// to tell every plug-in that a kernel was made or is going, and to look up
// the kernel's user texts. The plug-in database installs itself here when
// it starts; without it kernels tell no plug-in and find no text.
#pragma once

class LcOpKernel;

class LcOpKernelPlugins
{
public:
    virtual ~LcOpKernelPlugins();

    // Every plug-in, in database order, hears of a new kernel and of a
    // kernel being destroyed.
    virtual void StateCreated(LcOpKernel *kernel) = 0;
    virtual void StateDestroyed(LcOpKernel *kernel) = 0;
    // The text of a key of a module's string table; none when missing.
    virtual const unsigned short *LookupResourceString(const char *module, int key) = 0;

    // The database in use (none when not installed); installing replaces it.
    static LcOpKernelPlugins *Get();
    static void Install(LcOpKernelPlugins *plugins);
};
