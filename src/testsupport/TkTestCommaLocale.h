// TkTestCommaLocale: a locale with a decimal comma (de_DE.UTF-8) for tests
// that check stored numbers keep the C conventions whatever the user's
// locale. The locale is compiled with localedef into a temporary folder of
// the test's own, so the machine needs no generated locales.
#pragma once

#include <locale.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include <cstdlib>
#include <filesystem>
#include <string>

extern char **environ;

// de_DE.UTF-8, compiled with localedef into a temporary folder of the
// test's own, as the calling thread's locale while the object lives.
class TkTestCommaLocale
{
public:
    TkTestCommaLocale()
    {
        const char *tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/tk-locale-XXXXXX";
        if (mkdtemp(pattern.data()) == nullptr)
            return;
        m_folder = pattern;
        std::string target = m_folder + "/de_DE.UTF-8";
        const char *argv[] = {"localedef", "-i", "de_DE", "-f", "UTF-8", target.c_str(), nullptr};
        pid_t pid;
        if (posix_spawnp(&pid, "localedef", nullptr, nullptr, const_cast<char **>(argv), environ) != 0)
            return;
        int status = 0;
        if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
            return;
        // LOCPATH points at the folder only while the locale is loaded, so
        // that nothing else in the test loads its locale from there.
        const char *old = std::getenv("LOCPATH");
        std::string saved = old ? old : "";
        setenv("LOCPATH", m_folder.c_str(), 1);
#if defined(__SANITIZE_ADDRESS__)
        // The C library keeps the parsed LOCPATH for the life of the process.
        __lsan_disable();
#endif
        m_locale = newlocale(LC_ALL_MASK, "de_DE.UTF-8", nullptr);
#if defined(__SANITIZE_ADDRESS__)
        __lsan_enable();
#endif
        if (old)
            setenv("LOCPATH", saved.c_str(), 1);
        else
            unsetenv("LOCPATH");
        if (m_locale != nullptr)
            m_previous = uselocale(m_locale);
    }
    ~TkTestCommaLocale()
    {
        if (m_locale != nullptr) {
            uselocale(m_previous);
            freelocale(m_locale);
        }
        if (!m_folder.empty()) {
            std::error_code ignored;
            std::filesystem::remove_all(m_folder, ignored);
        }
    }
    TkTestCommaLocale(const TkTestCommaLocale &) = delete;
    TkTestCommaLocale &operator=(const TkTestCommaLocale &) = delete;
    int IsActive() const
    {
        return m_locale != nullptr;
    }

private:
    std::string m_folder;
    locale_t m_locale = nullptr;
    locale_t m_previous = nullptr;
};
