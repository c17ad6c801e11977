// Journal writers driven by arbitrary bytes: every line handed to the
// output stays within 199 characters and ends with a newline, whatever
// strings, names, prefixes, arrays and typed data come in.
#include "limemman.h"
#include "ss_state.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace
{

// Installed in callback slot 0x10001, so it runs inside the journal calls made by the loop below.
// A broken line aborts the process, which the fuzzer records as a crash. Testing n == 0 first
// keeps line[n - 1] from indexing before the text.
LtStatus Check(const char *line)
{
    size_t n = std::strlen(line);
    if (n == 0 || n > 199 || line[n - 1] != '\n')
        std::abort();
    return 0;
}

struct Input
{
    const uint8_t *data;
    size_t size;
    // Never passes size: Byte stops there and Text clamps its length to what is left.
    size_t at = 0;
    uint8_t Byte() { return at < size ? data[at++] : 0; }
    std::string Text()
    {
        size_t n = Byte();
        // The length byte is doubled so one text can outgrow a whole line: 100 asks for 200
        // characters, 255 for 510. With fewer bytes left, the text is just the remainder, possibly
        // empty.
        n = n * 2 < size - std::min(at, size) ? n * 2 : size - std::min(at, size);
        std::string s(reinterpret_cast<const char *>(data + at), n);
        at += n;
        // The writers take NUL-terminated texts.
        for (char &c : s)
            if (c == '\0')
                c = ' ';
        return s;
    }
    uint64_t Bits()
    {
        // First byte ends up highest, and exhausted input supplies zeros: a lone last byte 0x40
        // gives 0x4000000000000000, which Real returns as 2.0.
        uint64_t bits = 0;
        for (int i = 0; i < 8; ++i)
            bits = bits << 8 | Byte();
        return bits;
    }
    double Real()
    {
        uint64_t bits = Bits();
        double d;
        // Copying the bits lets every double through, NaNs, infinities and denormals included.
        std::memcpy(&d, &bits, sizeof d);
        return d;
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Runs once per process, so the journal file and flags set here serve all later inputs.
    static FILE *sink = [] {
        LiSystemInitialise();
        LiInstallModule(LiEntryMemory);
        LiSystemStart();
        LiCallBackSet(0x10001, reinterpret_cast<LtFunc>(Check));
        FILE *f = std::fopen("/dev/null", "w");
        LtData v{};
        v.type = LtTypeGenericPtr;
        v.value.ptr = f;
        LiControlSet(0x10005, &v);
        v.type = LtTypeBitfield;
        v.value.n32 = 1;
        LiControlSet(0x10006, &v);
        return f;
    }();
    (void)sink;
    Input in{data, size};
    // Zeros until op 9 fills it; ops 11 and 13 read whatever it holds then.
    std::vector<double> reals(64);
    // Each pass consumes at least the op byte, so the loop ends even when arguments run out and
    // read as zeros.
    while (in.at < size) {
        uint8_t op = in.Byte();
        switch (op % 16) {
        case 0:
            // The lock's answer is ignored, so locks and unlocks can arrive unpaired and in any
            // order.
            LiJournalLock();
            break;
        case 1:
            LiJournalLockNewStyle();
            break;
        case 2:
            LiJournalUnlock();
            break;
        case 3:
            LiJournalFunction(in.Text().c_str(), nullptr);
            break;
        case 4:
            LiJournalEnd();
            break;
        case 5:
            LiJournalString(in.Text().c_str());
            break;
        case 6:
            LiJournalText(in.Text().c_str());
            break;
        case 7:
            LiJournalDouble(in.Real());
            break;
        case 8:
            LiJournalGenericPtr(reinterpret_cast<void *>(static_cast<uintptr_t>(in.Bits())));
            break;
        case 9: {
            for (double &r : reals)
                r = in.Real();
            LiJournalDoubleArray(in.Byte() % 64, reals.data());
            break;
        }
        case 10: {
            std::string prefix = in.Text();
            LtData v{};
            v.type = LtTypeString;
            v.value.str = prefix.c_str();
            LiControlSet(0x1000A, &v);
            break;
        }
        case 11: {
            std::string text = in.Text();
            LtData d{};
            d.type = in.Byte() % 60;
            // Types whose value is a pointer get one that stays valid.
            if (d.type == 10)
                d.value.str = text.c_str();
            else if (d.type >= 23 && d.type <= 27)
                d.value.arr = {static_cast<uint32_t>(in.Byte() % 64), reals.data()};
            else
                d.value.d = in.Real();
            // The top bit doesn't affect op % 16: 0x0B and 0x8B both land here, and only the
            // second takes the output form.
            if (op & 0x80)
                LiJournalDataPtrForOutput(&d);
            else
                LiJournalDataPtr(&d);
            break;
        }
        case 12:
            LiJournalVariableDeclaration(in.Text().c_str(), &in);
            break;
        case 13:
            LiJournalMatrix(reals.data());
            break;
        case 14:
            LiJournalAddressOfGenericPtr(&in);
            break;
        default:
            // Eight bytes are consumed but only the last four form the value.
            LiJournalInt32(static_cast<int32_t>(in.Bits()));
            break;
        }
    }
    // The next input starts with no statement open.
    LiJournalEnd();
    LiJournalUnlock();
    return 0;
}
