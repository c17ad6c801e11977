// ZuglDriverThread: the driver's threaded dispatch, asked for once per
// process when drawing will be on a software rasteriser.
#include "context/ZuglDriverThread.h"

#include <dirent.h>

#include <cstdlib>
#include <cstring>
#include <mutex>

namespace
{

// Mesa's switch for its threaded dispatch.
constexpr const char *kThreadVariable = "mesa_glthread";
// Where the kernel puts the render nodes of the hardware drivers.
constexpr const char *kDriFolder = "/dev/dri";

std::once_flag s_once;
int s_requested = 0;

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

int ZuglDriverThread::Request()
{
    std::call_once(s_once, [] {
        if (std::getenv(kThreadVariable) || !IsSoftwareOnly(kDriFolder))
            return;
        // Mesa announces on the standard error that an environment variable
        // overrode one of its defaults unless its debug variable says
        // silent; the program's own output stays its own. A debug setting of
        // the user's is kept (and then shows the notice).
        if (!std::getenv("MESA_DEBUG"))
            setenv("MESA_DEBUG", "silent", 0);
        s_requested = setenv(kThreadVariable, "true", 0) == 0;
    });
    return s_requested;
}

int ZuglDriverThread::IsRequested()
{
    return s_requested;
}
