// The kit started as the module starts it, for tests that run it in a
// child process: a plug-in folder whose data library is a read-only copy of
// the data the kit ships beside its library.
#pragma once

#include "ZurenderTestSupport.h"

#include "element/LcOwVistrelElement.h"
#include "lishaddb.h"
#include "plugindb/LcOpDB.h"
#include "resource/LcOwResource.h"
#include "string/LcUWideStringBuffer.h"

#include <cstdlib>
#include <functional>
#include <string>

class LcOwVistrelElementKitAccess
{
public:
    static unsigned Initialise(const unsigned short *dir) { return LcOwVistrelElement::InitialiseKIVO(dir); }
    static void Terminate() { LcOwVistrelElement::TerminateKIVO(); }
};

// A plug-in folder whose data library is a copy of the kit's data, made
// read-only, with the user's writable folders beside it.
class KitFolders
{
public:
    KitFolders()
    {
        m_data = m_scratch / "plugins/Vistrel/kivo/tessaly_data";
        const std::string copy =
            "mkdir -p '" + m_data + "' && cp -r '" ZURTKIT_LIBRARY_DIR "/shaders.dat' '" +
            ZURTKIT_LIBRARY_DIR
            "/shaders.lob' '" ZURTKIT_LIBRARY_DIR "/zurtkit-messages-enu.txt' '" ZURTKIT_LIBRARY_DIR
            "/english_us' '" ZURTKIT_LIBRARY_DIR "/trees' '" ZURTKIT_LIBRARY_DIR "/textures' '" +
            m_data + "' && mkdir '" + m_data + "/enu' && chmod -R a-w '" + (m_scratch / "plugins") + "'";
        m_ready = std::system(copy.c_str()) == 0;
    }
    ~KitFolders() { std::system(("chmod -R u+w '" + m_scratch.Path() + "'").c_str()); }

    bool Ready() const { return m_ready; }
    const std::string &Data() const { return m_data; }
    std::string Plugins() const { return m_scratch / "plugins"; }
    std::string operator/(const std::string &name) const { return m_scratch / name; }

    // In the child: the plug-in folder named, the user's state, cache and
    // data (where the module keeps the user archive) and the machine's data
    // in the scratch folder.
    void Enter() const
    {
        setenv("XDG_STATE_HOME", (m_scratch / "state").c_str(), 1);
        setenv("XDG_CACHE_HOME", (m_scratch / "cache").c_str(), 1);
        setenv("XDG_DATA_HOME", (m_scratch / "share").c_str(), 1);
        setenv("TK_MACHINE_DATA", (m_scratch / "machine/tarnwick").c_str(), 1);
        LcOpDB::LoadPlugins(W(U16(Plugins())), 0);
    }

private:
    ScratchDir m_scratch;
    std::string m_data;
    bool m_ready = false;
};

inline unsigned StartKit()
{
    LcUWideStringBuffer dir;
    LcOwResource::GetTessalyDir(&dir);
    return LcOwVistrelElementKitAccess::Initialise(dir.GetString());
}

// Runs body in a child with the kit started as the module starts it over a
// fresh plug-in folder, and stopped after; the text body gave back, or why
// it could not run.
inline std::string RunWithKit(const std::function<std::string()> &body)
{
    KitFolders folders;
    if (!folders.Ready())
        return "no data library";
    return RunInChild([&] {
        folders.Enter();
        if (StartKit() != 0)
            return std::string("no start");
        const std::string text = body();
        LcOwVistrelElementKitAccess::Terminate();
        return text;
    });
}

// The kit's name of shader; "(none)" for no shader.
inline std::string ShaderName(LtShader shader)
{
    const char *name = nullptr;
    if (shader)
        LiShaderEnquire(shader, nullptr, &name, nullptr, nullptr);
    return shader ? (name ? name : "?") : "(none)";
}
