// tkOpUserSelectionTreeSpec: a user tree specification for scripts and
// hosts: the tab's title, the standard levels above and below, and the
// level specifications between them (UserFindSpecs). SaveToFile writes the
// ".spc" file form; the file is replaced only once it was written whole.
// A path from a script must lie inside the user's data folder unless the
// host allows any path (SetAnyPathAllowed): a script is outside input, and
// may otherwise overwrite any file the process can write.
//
// tkOpUserSelectionTreePlugin: one user selection-tree plug-in of the
// plug-in database (which owns it for the life of the process): its name
// and version, a copy of its specification (GetTreeSpec), a new
// specification for it and its open trees (SetTreeSpec), and saving it in
// the user's tree folder under its own name. The wrapper never frees the
// plug-in.
#pragma once

#include "ItkOpUserSelectionTreePlugin.h"
#include "ItkOpUserSelectionTreeSpec.h"
#include "tree/LcOpUserSelectionTreePlugin.h"
#include "tree/LcOpUserSelectionTreeSpec.h"
#include "wrapper/tkWrapper.h"

class LcUWideStringBuffer;

class tkOpUserSelectionTreeSpec
    : public tkWrapper<tkOpUserSelectionTreeSpec, ItkOpUserSelectionTreeSpec, LcOpUserSelectionTreeSpec>
{
public:
    static constexpr const char16_t *kObjectName = u"tkOpUserSelectionTreeSpec";
    static constexpr const char *kKernelType = "LcOpUserSelectionTreeSpec";
    static constexpr bool kCopyable = true;
    static const LcAuMemberTable &Table() { return kItkOpUserSelectionTreeSpecTable; }

    tkOpUserSelectionTreeSpec() : tkWrapper(Table()) {}

    // Frees an owned specification; the wrappers of its level
    // specifications and of their conditions are detached first.
    static void DeleteOwned(LcOpUserSelectionTreeSpec *spec);

    // Whether SaveToFile takes any path (the host's choice, for the whole
    // process); off, it takes only paths inside UserDataFolder.
    static void SetAnyPathAllowed(bool allowed);
    static bool IsAnyPathAllowed();
    // The user's data folder: the program's user search folder, else the
    // program's folder in the user's application data; empty when neither
    // is known.
    static void UserDataFolder(LcUWideStringBuffer *out);
    // Whether `path` (UTF-8) names a file SaveToFile may write: its folder
    // exists and, unless any path is allowed, resolves (links followed) to
    // the user's data folder or a folder inside it, its last part is a
    // file name (not empty, "." or ".."), and when that name is a symbolic
    // link (written through by the replace) the file it finally names lies
    // inside as well.
    static bool IsWritablePath(const char *path);

    HRESULT put_UserString(BSTR value) override;
    HRESULT get_UserString(BSTR *result) override;
    HRESULT put_Top(std::int32_t value) override;
    HRESULT get_Top(std::int32_t *result) override;
    HRESULT put_Bottom(std::int32_t value) override;
    HRESULT get_Bottom(std::int32_t *result) override;
    HRESULT SaveToFile(BSTR filename) override;
    HRESULT UserFindSpecs(IDispatch **result) override;
};

class tkOpUserSelectionTreePlugin
    : public tkWrapper<tkOpUserSelectionTreePlugin, ItkOpUserSelectionTreePlugin, LcOpUserSelectionTreePlugin>
{
public:
    static constexpr const char16_t *kObjectName = u"tkOpUserSelectionTreePlugin";
    static constexpr const char *kKernelType = "LcOpUserSelectionTreePlugin";
    static constexpr bool kCopyable = false;
    static constexpr bool kNeverOwns = true;
    static const LcAuMemberTable &Table() { return kItkOpUserSelectionTreePluginTable; }

    tkOpUserSelectionTreePlugin() : tkWrapper(Table()) {}

    // A new wrapper of `plugin` (not owned) under `lock`, its interface to
    // `result`; false when it cannot be made. The plug-ins collection lists
    // each user selection-tree plug-in of the database so.
    static bool Make(LcOpUserSelectionTreePlugin *plugin, const LcOcomLockRef &lock, IDispatch **result);

    HRESULT get_name(BSTR *result) override;
    HRESULT get_Version(std::int32_t *result) override;
    HRESULT SetTreeSpec(IDispatch *spec) override;
    HRESULT GetTreeSpec(IDispatch **result) override;
    HRESULT SaveFileToAppSpecDir() override;
};
