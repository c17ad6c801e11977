// The ordinary file and URL access of the module's file resolver.
#include "runtime/ZurenderFileAccess.h"

#include "chunk/LcUChunkFile.h"
#include "document/LcOpSafeFileWrite.h"
#include "fileurl/LcUFileURL.h"
#include "string/LcUStringBuffer.h"
#include "string/LcUWideString.h"
#include "string/LcUWideStringBuffer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

namespace
{

// Copies are read and written in pieces of this size.
constexpr size_t kCopyPiece = 1 << 16;

// Implements the interface with POSIX calls, the library's URL resolver and its safe writer. It
// holds no state, so one shared object serves every caller.
class ZurenderDefaultFileAccess : public ZurenderFileAccess
{
public:
    int Exists(const std::string &path) override
    {
        struct stat st;
        // stat follows symbolic links, so a link to a regular file counts, while a folder or a
        // device does not.
        return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
    }

    int Fetch(const std::string &url, std::string *local) override
    {
        LcUWideStringBuffer wide, out;
        wide.SetFromUTF8String(url.c_str());
        // On each failure path local is left untouched, so callers must go by the result and not
        // by the string.
        if (!LcUFileURL::ResolveURLName(wide.GetString(), &out) || out.IsNull())
            return 0;
        LcUStringBuffer narrow;
        LcUWideString::ExtractUTF8String(out.GetString(), &narrow);
        if (narrow.IsNull())
            return 0;
        *local = narrow.GetString();
        return 1;
    }

    int MakeFolder(const std::string &folder) override
    {
        struct stat st;
        // An existing entry succeeds only if it is a folder. Otherwise one level is made, so the
        // parent must already exist, and the umask narrows the mode.
        if (stat(folder.c_str(), &st) == 0)
            return S_ISDIR(st.st_mode);
        return mkdir(folder.c_str(), 0777) == 0;
    }

    int Copy(const std::string &from, const std::string &to) override
    {
        const int in = open(from.c_str(), O_RDONLY | O_CLOEXEC);
        if (in < 0)
            return 0;
        struct stat st;
        // The check is made on the open descriptor, so it concerns the very file that is read
        // below.
        if (fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
            close(in);
            return 0;
        }
        LcOpSafeFileWrite write;
        if (!write.Begin(to.c_str())) {
            close(in);
            return 0;
        }
        bool ok = true;
        unsigned char piece[kCopyPiece];
        for (;;) {
            const ssize_t n = read(in, piece, sizeof piece);
            // A read interrupted by a signal has delivered nothing and is simply repeated; other
            // errors end the copy.
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0) {
                ok = false;
                break;
            }
            if (n == 0)
                break;
            if (!write.GetFile()->Write(piece, static_cast<std::uint32_t>(n))) {
                ok = false;
                break;
            }
        }
        close(in);
        // Commit is reached after a failed read or write too, with 0 to tell the writer so; "&&
        // ok" then keeps the result 0 whatever Commit returns.
        return write.Commit(ok ? 1 : 0) && ok;
    }

    // rmdir refuses a folder that still has entries, and that refusal is silently ignored.
    void RemoveFolder(const std::string &folder) override { rmdir(folder.c_str()); }
};

} // namespace

ZurenderFileAccess *ZurenderFileAccess::GetDefault()
{
    // Built on the first call and kept for the process; callers borrow the pointer and must not
    // delete it.
    static ZurenderDefaultFileAccess access;
    return &access;
}
