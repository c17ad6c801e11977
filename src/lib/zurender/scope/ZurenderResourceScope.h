#pragma once
// ZurenderResourceScope: makes the module's resources the ones the desktop
// layer looks numbered strings and files up in, for the scope's life.
//
// Flag 0 selects the module's resource library "zurenderres"
// (libzurenderres.so in the plug-in folder, with its texts under
// "zurenderres"), flag 1 the module's own texts ("zurender"); the
// destructor puts back the resource module that was current before. The
// library is looked for once per process. Without it the scope changes
// nothing, IsValid answers 0 and one warning is posted (never an error,
// which ends a program that has no error handler): the host and the user's
// unsaved work live on, and the module starts none of its plug-ins.

class LcOmResourceModule;

class ZurenderResourceScope
{
public:
    enum Which
    {
        eRESOURCE_LIBRARY = 0,
        eMODULE_INSTANCE = 1
    };

    explicit ZurenderResourceScope(int flag);
    ~ZurenderResourceScope();
    ZurenderResourceScope(const ZurenderResourceScope &) = delete;
    ZurenderResourceScope &operator=(const ZurenderResourceScope &) = delete;

    // 1 when the scope switched the resource module.
    int IsValid() const { return m_valid; }

    // 1 when the resource library was found (looked for on the first call
    // of the process, with the error posted then when it is missing).
    static int IsResourceLibraryLoaded();
    static const LcOmResourceModule *GetResourceLibrary();
    static const LcOmResourceModule *GetModuleInstance();

private:
    const LcOmResourceModule *m_saved;
    int m_valid;
};
