/*
 * Takes a link from text to a running opener in three separate calls: Split cuts out the target,
 * Resolve judges it and fills the argument, and Open starts xdg-open. Open itself tests only for
 * an empty argument, so callers should pass it nothing but what Resolve answered eOPENED for. Web
 * addresses are judged by their text alone, while paths and "file:" addresses go through
 * ResolveLocal, which asks the file system and the settings store. The calls share only the wait
 * flag, which is atomic.
 */
#include "tool/LcOmLinkTarget.h"

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <thread>

#include "registry/LcUSysRegistry.h"
#include "string/LcUStringBuffer.h"

// POSIX leaves this declaration to the program; Open passes it on so that the child inherits the
// environment.
extern char **environ;

namespace
{

std::atomic<int> s_wait{0};

std::string Trim(const std::string &text)
{
    size_t begin = 0, end = text.size();
    // The cast matters: isspace is undefined for a negative char, which UTF-8 bytes can be.
    while (begin < end && std::isspace(static_cast<unsigned char>(text[begin])))
        ++begin;
    while (end > begin && std::isspace(static_cast<unsigned char>(text[end - 1])))
        --end;
    return text.substr(begin, end - begin);
}

std::string Lower(std::string text)
{
    for (char &c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Only text is lowered, so prefix must be given in lower case.
bool StartsWithNoCase(const std::string &text, const char *prefix)
{
    std::string p(prefix);
    return text.size() >= p.size() && Lower(text.substr(0, p.size())) == p;
}

// Spaces and control characters have no place in an address handed on.
bool IsCleanAddress(const std::string &text)
{
    for (unsigned char c : text)
        if (c <= 0x20 || c == 0x7f)
            return false;
    return true;
}

int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// The local path of a "file:" address; false for another host or a bad
// escape.
bool FileAddressPath(const std::string &address, std::string *path)
{
    // Drops the five characters of "file:", which the caller has already matched in either case.
    std::string rest = address.substr(5);
    if (rest.compare(0, 2, "//") == 0) {
        size_t slash = rest.find('/', 2);
        std::string host = rest.substr(2, slash == std::string::npos ? std::string::npos : slash - 2);
        if (!host.empty() && Lower(host) != "localhost")
            return false;
        rest = slash == std::string::npos ? std::string() : rest.substr(slash);
    }
    std::string decoded;
    for (size_t i = 0; i < rest.size(); ++i) {
        if (rest[i] == '%') {
            if (i + 2 >= rest.size())
                return false;
            int hi = HexValue(rest[i + 1]), lo = HexValue(rest[i + 2]);
            if (hi < 0 || lo < 0)
                return false;
            // "%20" gives 2 * 16 + 0 = 32, a space. Decoding happens before ResolveLocal, so an
            // escaped ".." is resolved like a plain one.
            char c = static_cast<char>(hi * 16 + lo);
            // A NUL would end the path early in the C calls that follow.
            if (c == '\0')
                return false;
            decoded += c;
            i += 2;
        } else {
            decoded += rest[i];
        }
    }
    *path = decoded;
    // A relative rest, as in "file:a.pdf", is refused here.
    return !decoded.empty() && decoded[0] == '/';
}

std::string RealPath(const std::string &path)
{
    char buffer[PATH_MAX];
    // realpath fails for a path that does not exist, so an empty answer also means "no such file".
    if (!realpath(path.c_str(), buffer))
        return std::string();
    return buffer;
}

bool IsInside(const std::string &path, const std::string &folder)
{
    // The root already ends in the separator the general test looks for, so it needs a case of its
    // own.
    if (folder == "/")
        return path.size() > 1 && path[0] == '/';
    // The separator after the prefix is what tells siblings apart: "/m/ab/x.pdf" starts with
    // "/m/a" but has 'b' at index 4. The folder itself does not count as inside.
    return path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 &&
           path[folder.size()] == '/';
}

LcOmLinkTarget::Result ResolveLocal(const std::string &path, const std::string &modelFolder,
                                    std::string *argument)
{
    if (modelFolder.empty())
        return LcOmLinkTarget::eOUTSIDE;
    std::string folder = RealPath(modelFolder);
    if (folder.empty())
        return LcOmLinkTarget::eOUTSIDE;
    // A relative path starts from the model's folder, not from the working directory of the
    // process.
    std::string joined = path[0] == '/' ? path : folder + "/" + path;
    std::string real = RealPath(joined);
    if (real.empty())
        return LcOmLinkTarget::eNO_FILE;
    if (!IsInside(real, folder))
        return LcOmLinkTarget::eOUTSIDE;
    struct stat st;
    if (stat(real.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return LcOmLinkTarget::eNO_FILE;
    // One execute bit for owner, group or others is enough to refuse: mode 0644 passes, 0744 does
    // not.
    if ((st.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH)) != 0)
        return LcOmLinkTarget::eEXECUTABLE;
    // The suffix is taken from the resolved path, so a link named "a.pdf" that points to "b.sh" is
    // judged as ".sh".
    if (!LcOmLinkTarget::IsOpenedType(real, LcOmLinkTarget::OpenedTypes()))
        return LcOmLinkTarget::eTYPE_REFUSED;
    *argument = real;
    return LcOmLinkTarget::eOPENED;
}

} // namespace

void LcOmLinkTarget::Split(const std::string &text, std::string *target, std::string *parameters)
{
    std::string t = Trim(text);
    parameters->clear();
    if (!t.empty() && t[0] == '"') {
        t.erase(0, 1);
        // Without a closing quote all the rest is the target. Example: "a b.pdf" in quotes
        // followed by -x splits into a b.pdf and -x.
        size_t quote = t.find('"');
        if (quote != std::string::npos) {
            *parameters = Trim(t.substr(quote + 1));
            t = Trim(t.substr(0, quote));
        }
    }
    *target = t;
}

LcOmLinkTarget::Result LcOmLinkTarget::Resolve(const std::string &target, const std::string &modelFolder,
                                               std::string *argument)
{
    // Cleared first, so every refusal leaves an empty argument, which Open refuses as well.
    argument->clear();
    if (target.empty() || target.find('\0') != std::string::npos)
        return eREFUSED;
    for (const char *scheme : {"http:", "https:", "ftp:"}) {
        if (StartsWithNoCase(target, scheme)) {
            if (!IsCleanAddress(target) || target.size() == std::string(scheme).size())
                return eREFUSED;
            *argument = target;
            return eOPENED;
        }
    }
    if (StartsWithNoCase(target, "www.")) {
        if (!IsCleanAddress(target))
            return eREFUSED;
        *argument = "http://" + target;
        return eOPENED;
    }
    if (StartsWithNoCase(target, "file:")) {
        std::string path;
        if (!FileAddressPath(target, &path))
            return eREFUSED;
        return ResolveLocal(path, modelFolder, argument);
    }
    // Any other scheme ("javascript:", "smb:", a desktop file's scheme...) is
    // refused; a drive-less relative or absolute path is a local file.
    size_t colon = target.find(':');
    size_t slash = target.find('/');
    // A colon counts as a scheme's only before the first slash: "a:b.pdf" is refused, while
    // "docs/a:b.pdf" goes on as a path.
    if (colon != std::string::npos && (slash == std::string::npos || colon < slash))
        return eREFUSED;
    return ResolveLocal(target, modelFolder, argument);
}

// Documents and images: what a reader of a model's notes opens, none of
// which a desktop runs as a program.
const char *const LcOmLinkTarget::kDefaultTypes =
    ".pdf;.txt;.rtf;.htm;.html;.odt;.ods;.odp;.odg;.doc;.docx;.xls;.xlsx;.ppt;.pptx;.csv;"
    ".png;.jpg;.jpeg;.gif;.bmp;.tif;.tiff;.webp";

std::string LcOmLinkTarget::Suffix(const std::string &path)
{
    size_t slash = path.rfind('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    size_t dot = name.rfind('.');
    // No suffix for "readme", ".profile" or "name."; "a.tar.GZ" gives ".gz". Cutting at the slash
    // first keeps a dot in a folder's name out of it.
    if (dot == std::string::npos || dot == 0 || dot + 1 == name.size())
        return std::string();
    return Lower(name.substr(dot));
}

int LcOmLinkTarget::IsOpenedType(const std::string &path, const std::string &types)
{
    const std::string suffix = Suffix(path);
    if (suffix.empty())
        return 0;
    size_t begin = 0;
    // Ends after the last entry, when begin becomes size + 1. Empty entries cannot match, since
    // suffix is not empty here, and an entry without its dot never does.
    while (begin <= types.size()) {
        size_t end = types.find(';', begin);
        if (end == std::string::npos)
            end = types.size();
        if (Lower(Trim(types.substr(begin, end - begin))) == suffix)
            return 1;
        begin = end + 1;
    }
    return 0;
}

std::string LcOmLinkTarget::OpenedTypes()
{
    LcUStringBuffer types;
    LcUSysRegistry::GetString(kTypesSection, kTypesName, kDefaultTypes, &types,
                              LcUSysRegistry::eUser | LcUSysRegistry::eInherit |
                                  LcUSysRegistry::eWriteDefault);
    // A null string becomes an empty list, with which every local file is refused.
    return types.GetString() ? std::string(types.GetString()) : std::string();
}

LcOmLinkTarget::Result LcOmLinkTarget::Open(const std::string &argument)
{
    if (argument.empty())
        return eREFUSED;
    std::string program = "xdg-open";
    // argv needs writable char pointers, hence the local copies.
    std::string arg = argument;
    char *argv[] = {program.data(), arg.data(), nullptr};
    pid_t pid = 0;
    // posix_spawnp returns the error number itself, so anything but 0 is a failure.
    if (posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ) != 0)
        return eSPAWN_FAILED;
    if (s_wait.load()) {
        int status = 0;
        // A signal may interrupt the wait without the child having ended, so EINTR tries again.
        while (waitpid(pid, &status, 0) < 0) {
            if (errno != EINTR)
                return eSPAWN_FAILED;
        }
        return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? eOPENED : eSPAWN_FAILED;
    }
    // xdg-open may stay until the program it starts ends; reap it aside so
    // that no zombie is left and the user-interface thread never waits.
    std::thread([pid] {
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    // Without waiting, this says only that the process was started, not that it opened anything.
    return eOPENED;
}

void LcOmLinkTarget::SetWaitForOpener(int wait)
{
    s_wait.store(wait ? 1 : 0);
}
