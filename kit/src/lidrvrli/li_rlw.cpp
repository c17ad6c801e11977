// The picture file's record writers: big-endian integers and reals, texts
// with a length byte, colours, and the run-length coding of pixel rows.
#include "li_state.h"

#include "if_text.h"

#include <pwd.h>
#include <unistd.h>

#include <cstring>
#include <ctime>
#include <vector>

namespace
{

// Writes the primitive pieces from which the picture file's records are built, and prepares the
// date and user texts for its header. Everything goes through Put, which raises a diagnostic on
// failure. The byte layouts must stay in step with the Reader and Replay classes that read them
// back.
constexpr size_t kMaxText = 255;
constexpr LtStatus kWriteDiagnosticStatus = 0x40000000;

bool Put(FILE *file, const void *data, size_t size)
{
    // A null file is treated like a short write: diagnostic and false.
    if (file && std::fwrite(data, 1, size, file) == size)
        return true;
    LiDiagnosticBegin(kWriteDiagnosticStatus, RL_RLI_WRITE_FAILED, RL_RLI_MODULE);
    LiDiagnosticEnd();
    return false;
}

} // namespace

bool RlRliPutByte(FILE *file, unsigned char value)
{
    return Put(file, &value, 1);
}

bool RlRliPutInt(FILE *file, int32_t value)
{
    // Shifting the unsigned value gives the same bytes on any host: -2 is written as FF FF FF FE.
    const uint32_t v = static_cast<uint32_t>(value);
    const unsigned char bytes[4] = {static_cast<unsigned char>(v >> 24), static_cast<unsigned char>(v >> 16),
                                    static_cast<unsigned char>(v >> 8), static_cast<unsigned char>(v)};
    return Put(file, bytes, 4);
}

bool RlRliPutReal(FILE *file, float value)
{
    int32_t bits;
    // Copies the bit pattern rather than converting the number, so 1.0 goes out as 3F 80 00 00.
    std::memcpy(&bits, &value, 4);
    return RlRliPutInt(file, bits);
}

bool RlRliPutColour(FILE *file, const unsigned char *rgb)
{
    return Put(file, rgb, 3);
}

bool RlRliPutText(FILE *file, const char *text)
{
    // The cut at 255 keeps the size within the one length byte. Null and empty texts both become
    // "(null)", with length 6.
    const std::string kept = text && text[0] ? RlImageCutUtf8(text, kMaxText) : std::string("(null)");
    return RlRliPutByte(file, static_cast<unsigned char>(kept.size())) && Put(file, kept.data(), kept.size());
}

LtStatus RlRliPutRow(FILE *file, const unsigned char *rgb, size_t width)
{
    bool ok = true;
    size_t rest = width;
    const unsigned char *p = rgb;
    while (rest > 0) {
        const size_t limit = rest < kRliMaxRun ? rest : kRliMaxRun;
        // The run doubles while the pixels after it repeat it whole.
        size_t run = 1;
        // Seven equal pixels go out as runs of 4, 2 and 1. The limit keeps a run inside the row,
        // which matters because the reader ends the block at a run that overshoots the width.
        while (run * 2 <= limit && std::memcmp(p + run * 3, p, run * 3) == 0)
            run *= 2;
        const unsigned char packet[4] = {static_cast<unsigned char>(run), p[0], p[1], p[2]};
        // Put stands first so that the remaining packets are still written after a failure.
        ok = Put(file, packet, 4) && ok;
        p += run * 3;
        rest -= run;
    }
    return ok ? 0 : kRliRefused;
}

std::string RlRliDateText(time_t when)
{
    // The C library's ctime fields in English whatever the locale.
    static const char *const kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char *const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    struct tm t;
    if (!localtime_r(&when, &t))
        return "";
    char text[64];
    // Days below 10 get an extra underscore to keep the width: Sun_Jan__4_09:05:07_1970.
    std::snprintf(text, sizeof text, "%s_%s_%s%d_%02d:%02d:%02d_%d", kDays[t.tm_wday % 7],
                  kMonths[t.tm_mon % 12], t.tm_mday < 10 ? "_" : "", t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec,
                  t.tm_year + 1900);
    return text;
}

std::string RlRliUserName()
{
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf may answer -1 for no fixed limit, hence the fallback size.
    std::vector<char> buffer(size > 0 ? size_t(size) : 16384);
    struct passwd entry, *found = nullptr;
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found || !found->pw_name)
        return "";
    // pw_name points into the local buffer, so it is returned as a string copy.
    return found->pw_name;
}
