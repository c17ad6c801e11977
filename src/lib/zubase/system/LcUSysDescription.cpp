// Descriptions of the operating system and the processor, and the clock
// speed arithmetic, from plain inputs.

#include "system/LcUSysDescription.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <string>
#include <string_view>

#if defined(__i386__) || defined(__x86_64__)
#include <cpuid.h>
#endif

#include "string/LcUStringBuffer.h"

namespace
{

// Appends up to n bytes of raw register text, stopping at a terminator and
// leaving out control characters, so odd identification bytes cannot break a
// log line.
void AppendRegisterText(std::string *out, const char *text, size_t n)
{
    for (size_t i = 0; i < n && text[i]; ++i) {
        // Unsigned, so that UTF-8 bytes from 0x80 up pass the test below; as signed chars they
        // would be negative and get dropped.
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c >= 0x20 && c != 0x7F)
            *out += static_cast<char>(c);
    }
}

// Second-level cache in KB that one cache descriptor of function 2 stands for.
int CacheKB(unsigned descriptor)
{
    // Descriptors not listed here count as 0, so the caller can add up every descriptor byte
    // without sorting them first.
    switch (descriptor) {
    case 0x41:
        return 128;
    case 0x42:
        return 256;
    case 0x82:
        return 256;
    case 0x43:
        return 512;
    case 0x44:
        return 1024;
    case 0x45:
        return 2048;
    default:
        return 0;
    }
}

// The value of "key : value" lines of a /proc text; false when the key is absent.
bool FindField(const char *text, std::string_view key, std::string_view *value)
{
    if (!text)
        return false;
    std::string_view all(text);
    size_t start = 0;
    while (start < all.size()) {
        size_t end = all.find('\n', start);
        if (end == std::string_view::npos)
            end = all.size();
        std::string_view line = all.substr(start, end - start);
        // Moved on before the checks below, so that each continue still makes progress. A last
        // line without a newline puts start past the end, which stops the loop.
        start = end + 1;
        size_t colon = line.find(':');
        if (colon == std::string_view::npos)
            continue;
        std::string_view name = line.substr(0, colon);
        while (!name.empty() && (name.back() == ' ' || name.back() == '\t'))
            name.remove_suffix(1);
        // The whole key must match: "cpu" does not find a "cpu family" line. The first matching
        // line wins.
        if (name != key)
            continue;
        std::string_view rest = line.substr(colon + 1);
        while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t'))
            rest.remove_prefix(1);
        while (!rest.empty() && (rest.back() == ' ' || rest.back() == '\t' || rest.back() == '\r'))
            rest.remove_suffix(1);
        *value = rest;
        // The value points into the caller's text and lives only as long as it does. It may be
        // empty, which the callers check for themselves.
        return true;
    }
    return false;
}

} // namespace

void LcUSysDescription::DescribeCPU(CpuIdQuery query, void *user, LcUStringBuffer *out)
{
    if (!out)
        return;
    unsigned r[4] = {0, 0, 0, 0};
    if (!query || !query(0, r, user)) {
        // No identification instruction: nothing tells the processor level here.
        out->SetString("Unknown");
        return;
    }
    unsigned maxBasic = r[0];
    // Twelve characters with no terminator, so it is only compared or appended with an explicit
    // length.
    char vendor[12];
    std::memcpy(vendor, &r[1], 4);
    // The vendor text runs through ebx, edx, ecx, while r is in the order eax, ebx, ecx, edx;
    // hence index 3 before index 2.
    std::memcpy(vendor + 4, &r[3], 4);
    std::memcpy(vendor + 8, &r[2], 4);
    std::string text;
    bool intel = false;
    if (std::memcmp(vendor, "GenuineIntel", 12) == 0) {
        text = "Intel";
        intel = true;
    } else if (std::memcmp(vendor, "AuthenticAMD", 12) == 0)
        text = "AMD";
    else
        AppendRegisterText(&text, vendor, 12);
    // Function 1 is not available, so there is no signature to print and the vendor name stands
    // alone.
    if (maxBasic == 0) {
        out->SetString(text.c_str());
        return;
    }

    unsigned signature = 0;
    if (query(1, r, user))
        signature = r[0];
    // The fields are taken from the low bits of the signature: 0x673 gives stepping 3, model 7,
    // family 6 and type 0. If the query failed, all four are 0.
    int stepping = signature & 0xF;
    int model = (signature >> 4) & 0xF;
    int family = (signature >> 8) & 0xF;
    int type = (signature >> 12) & 0x3;

    unsigned maxExtended = 0;
    if (query(0x80000000u, r, user))
        maxExtended = r[0];
    // The brand text takes functions 0x80000002 to 0x80000004, so the last of them must exist.
    if (maxExtended > 0x80000003u) {
        char brand[48];
        // A part whose query fails stays zero, and the text then ends at that point instead of
        // running into stray bytes.
        std::memset(brand, 0, sizeof brand);
        for (unsigned i = 0; i < 3; ++i)
            if (query(0x80000002u + i, r, user))
                std::memcpy(brand + 16 * i, r, 16);
        // The brand text replaces the vendor name found above.
        text.clear();
        AppendRegisterText(&text, brand, sizeof brand);
    } else if (intel) {
        // Without a brand text, Intel models are named from family and model, with the cache size
        // telling apart variants that share a model number. Other vendors keep just their name.
        int cacheKB = 0;
        if (maxBasic >= 2 && query(2, r, user)) {
            // Each register whose top bit is clear holds four descriptor bytes; the
            // lowest byte of the first is the repeat count, not a descriptor.
            for (int reg = 0; reg < 4; ++reg) {
                if (r[reg] & 0x80000000u)
                    continue;
                for (int b = reg == 0 ? 1 : 0; b < 4; ++b)
                    cacheKB += CacheKB((r[reg] >> (8 * b)) & 0xFF);
            }
        }
        switch (family) {
        case 4:
            text += " 486";
            break;
        case 5:
            text += model == 4 ? " Pentium MMX" : " Pentium";
            break;
        case 6:
            switch (model) {
            case 1:
                text += " Pentium Pro";
                break;
            case 3:
                text += " Pentium II";
                break;
            case 5:
                // One model number covers three names: no cache counted gives Celeron, 512 KB
                // Pentium II, and 1024 KB or more the Xeon.
                if (cacheKB == 0)
                    text += " Celeron";
                else if (cacheKB > 1023)
                    text += " Pentium II Xeon";
                else
                    text += " Pentium II";
                break;
            case 6:
                text += " Celeron";
                break;
            case 7:
            case 8:
            case 10:
                text += cacheKB > 1023 ? " Pentium III Xeon" : " Pentium III";
                break;
            default:
                break;
            }
            break;
        case 15:
            text += " Pentium 4";
            break;
        // An unlisted family adds no name; the numbers appended below still identify the
        // processor.
        default:
            break;
        }
    }
    // Both ways of naming end with the signature, for example "Intel Pentium III (Type 0, Family
    // 6, Model 7, Stepping 3)".
    out->SetString(text.c_str());
    out->Append(" ");
    LcUStringBuffer signatureText;
    signatureText.Format("(Type %d, Family %d, Model %d, Stepping %d)", type, family, model, stepping);
    out->Append(signatureText.GetString());
}

void LcUSysDescription::DescribeCPUInfo(const char *cpuinfo, LcUStringBuffer *out)
{
    if (!out)
        return;
    // In order of preference: the whole text is searched for one key before the next is tried, so
    // a "model name" further down beats a "Processor" line above it. A key with an empty value is
    // passed over.
    static const char *const kKeys[] = {"model name", "Hardware", "cpu model", "Processor", "cpu"};
    for (const char *key : kKeys) {
        std::string_view value;
        if (FindField(cpuinfo, key, &value) && !value.empty()) {
            std::string text;
            AppendRegisterText(&text, value.data(), value.size());
            out->SetString(text.c_str());
            return;
        }
    }
    out->SetString("Unknown");
}

void LcUSysDescription::DescribeOS(const char *sysname, const char *release, const char *version,
                                   const char *machine, const char *edition, LcUStringBuffer *out)
{
    if (!out)
        return;
    if (!sysname || !*sysname) {
        out->SetString("Unknown OS");
        return;
    }
    std::string text = sysname;
    // A missing part is left out together with its space, so no double spaces appear.
    for (const char *part : {release, machine, edition})
        if (part && *part) {
            text += ' ';
            text += part;
        }
    text += " (Build ";
    // The Build part is written even without a version, as "(Build )", which keeps the shape of
    // the line fixed.
    if (version)
        text += version;
    text += ")\n";
    out->SetString(text.c_str());
}

void LcUSysDescription::EditionFromOSRelease(const char *osRelease, LcUStringBuffer *out)
{
    if (!out)
        return;
    // Set first, so that a null text or one without the key leaves an empty result instead of the
    // buffer's old content.
    out->SetString("");
    if (!osRelease)
        return;
    std::string_view all(osRelease);
    size_t start = 0;
    while (start < all.size()) {
        size_t end = all.find('\n', start);
        if (end == std::string_view::npos)
            end = all.size();
        std::string_view line = all.substr(start, end - start);
        start = end + 1;
        // 12 is the length of "PRETTY_NAME=". On a shorter line substr just gives what there is,
        // which does not match.
        if (line.substr(0, 12) != "PRETTY_NAME=")
            continue;
        std::string_view value = line.substr(12);
        // Quotes are removed only as a matching pair. The size check keeps a lone quote character
        // from counting as both its own opening and closing.
        if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
            value.back() == value.front())
            value = value.substr(1, value.size() - 2);
        std::string text;
        AppendRegisterText(&text, value.data(), value.size());
        out->SetString(text.c_str());
        return;
    }
}

unsigned LcUSysDescription::SpeedFromCycles(uint64_t cycles, double seconds)
{
    // Written as a negation so that a NaN time is refused as well.
    if (!(seconds > 0))
        return 0;
    // The added half turns the truncating cast into rounding: 2999600000 cycles in 1 second give
    // 2999.6, then 3000.1, then 3000.
    double mhz = static_cast<double>(cycles) / (seconds * 1000000.0) + 0.5;
    // Converting a double beyond the range of unsigned is undefined, so such values, and NaN, must
    // be turned away before the cast.
    if (!(mhz < 4294967295.0))
        return 0;
    return static_cast<unsigned>(mhz);
}

unsigned LcUSysDescription::SpeedFromCPUInfo(const char *cpuinfo)
{
    std::string_view value;
    if (!FindField(cpuinfo, "cpu MHz", &value) || value.empty())
        return 0;
    double mhz = 0;
    // from_chars takes explicit bounds, needed because the value is not terminated inside the
    // text, and expects a decimal point whatever the C locale. "2799.998" ends up as 2800.
    auto result = std::from_chars(value.data(), value.data() + value.size(), mhz);
    if (result.ec != std::errc() || !(mhz > 0) || !(mhz < 4294967295.0))
        return 0;
    return static_cast<unsigned>(mhz + 0.5);
}

int LcUSysDescription::NativeCpuId(unsigned leaf, unsigned regs[4], void *)
{
#if defined(__i386__) || defined(__x86_64__)
    // Leaves above the highest of their range give the values of another leaf,
    // so each range is checked first.
    unsigned base = leaf & 0x80000000u;
    // The top bit of the leaf picks the range: 0x80000002 is checked against the highest extended
    // leaf, 2 against the highest basic one. On refusal regs is left untouched, so callers must
    // look at the result before reading it.
    if (static_cast<unsigned>(__get_cpuid_max(base, nullptr)) < leaf)
        return 0;
    __cpuid(leaf, regs[0], regs[1], regs[2], regs[3]);
    return 1;
#else
    (void)leaf;
    (void)regs;
    // Reporting failure here is what sends GetCPUDescription to the text of /proc/cpuinfo on other
    // processors.
    return 0;
#endif
}
