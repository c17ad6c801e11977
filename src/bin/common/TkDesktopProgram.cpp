// The start of the window programs.
#include "TkDesktopProgram.h"

#include <unistd.h>

#include <cstdlib>

#include "TkMemoryShortage.h"

TkDesktopProgram::Prepare::Prepare()
{
    TkLimitAllocatorArenas();
    // One OpenGL binding for the process: EGL, also under X11.
    setenv("QT_XCB_GL_INTEGRATION", "xcb_egl", 0);
}

TkDesktopProgram::TkDesktopProgram(int &argc, char **argv, const char *applicationName)
    : m_application(argc, argv)
{
    if (applicationName)
        QApplication::setApplicationName(QString::fromUtf8(applicationName));
    // Qt has taken its own options out of argv.
    for (int i = 1; i < argc; ++i)
        m_parameters.push_back(argv[i]);
}

std::string TkDesktopProgram::Path()
{
    char path[1024];
    const ssize_t n = readlink("/proc/self/exe", path, sizeof(path) - 1);
    if (n <= 0)
        return std::string();
    path[n] = 0;
    return path;
}

std::string TkDesktopProgram::Folder()
{
    const std::string path = Path();
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

bool TkDesktopProgram::IsAddress(const QString &name)
{
    for (const char *scheme : {"http://", "https://", "file://"})
        if (name.startsWith(QLatin1String(scheme), Qt::CaseInsensitive))
            return true;
    return false;
}
