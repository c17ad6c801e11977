// ZuglDriverThread: the driver's threaded dispatch, asked for while a
// display is opened when drawing will be on a software rasteriser.
#include "context/ZuglDriverThread.h"

#include <dirent.h>

#include <cstdlib>
#include <cstring>

namespace
{

// Mesa's switch for its threaded dispatch, and its debug variable.
constexpr const char *kThreadVariable = "mesa_glthread";
constexpr const char *kDebugVariable = "MESA_DEBUG";
// Where the kernel puts the render nodes of the hardware drivers.
constexpr const char *kDriFolder = "/dev/dri";

int IsTrue(const char *value)
{
    return value && (!std::strcmp(value, "1") || !std::strcmp(value, "true") || !std::strcmp(value, "yes"));
}

} // namespace

int ZuglDriverThread::IsSoftwareOnly(const char *dri_folder)
{
    if (IsTrue(std::getenv("LIBGL_ALWAYS_SOFTWARE")))
        return 1;
    DIR *dir = dri_folder ? opendir(dri_folder) : nullptr;
    if (!dir)
        return 1;
    int render_node = 0;
    while (const dirent *entry = readdir(dir))
        if (!std::strncmp(entry->d_name, "renderD", 7)) {
            render_node = 1;
            break;
        }
    closedir(dir);
    return !render_node;
}

ZuglDriverThread::ZuglDriverThread()
{
    if (!std::getenv(kThreadVariable) && IsSoftwareOnly(kDriFolder)) {
        // Mesa announces on the standard error that an environment variable
        // overrode one of its defaults unless its debug variable says
        // silent; the program's output stays its own. A debug setting of the
        // user's is kept (and then shows the notice).
        if (!std::getenv(kDebugVariable))
            m_set_debug = setenv(kDebugVariable, "silent", 0) == 0;
        m_asked = setenv(kThreadVariable, "true", 0) == 0;
    }
}

ZuglDriverThread::~ZuglDriverThread()
{
    if (m_asked)
        unsetenv(kThreadVariable);
    if (m_set_debug)
        unsetenv(kDebugVariable);
}
