// The diagnostic formatter over a message-template file from outside and
// arbitrary arguments: the text must stay inside its 512-byte buffer and
// the formatter must answer 0 or 2, whatever the templates hold.
//
// Input: one byte of argument count, two bytes of message number, then per
// argument one type byte and four value bytes, then the template file.

#include "limemman.h"
#include "ss_state.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const int started = [] {
        LiSystemInitialise();
        LiInstallModule(LiEntryMemory);
        LiSystemStart();
        return 1;
    }();
    (void)started;
    static const std::string longText(1000, 'L');
    static const char *const texts[4] = {"", "lisystem", longText.c_str(), nullptr};
    if (size < 3)
        return 0;
    LtNat32 count = data[0] % 21;
    LtNat32 message = static_cast<LtNat32>(data[1] | data[2] << 8);
    size_t at = 3;
    LtData args[20] = {};
    LtNat32 n = 0;
    for (; n < count && n < 20 && at + 5 <= size; ++n, at += 5) {
        static const LtNat32 types[6] = {LtTypeInt32,  LtTypeNat32,      LtTypeDouble,
                                         LtTypeString, LtTypeGenericPtr, 39};
        args[n].type = types[data[at] % 6];
        uint32_t word;
        std::memcpy(&word, data + at + 1, 4);
        if (args[n].type == LtTypeString)
            args[n].value.str = texts[word % 4];
        else if (args[n].type == LtTypeDouble)
            args[n].value.d = static_cast<double>(static_cast<int32_t>(word)) / 7.0;
        else
            args[n].value.n32 = word;
    }
    std::string file(reinterpret_cast<const char *>(data + at), size - at);
    FILE *templates = std::tmpfile();
    if (!templates)
        return 0;
    std::fwrite(file.data(), 1, file.size(), templates);
    LtData v{};
    v.type = LtTypeGenericPtr;
    v.value.ptr = templates;
    LiControlSet(0x10001, &v);
    char *text = static_cast<char *>(std::malloc(512));
    LtStatus status = RlDiagnosticFormatMessage(text, 512, 0x20000000, message, 1, n, args);
    if ((status != 0 && status != 2) || std::strlen(text) >= 512)
        std::abort();
    std::free(text);
    v.value.ptr = nullptr;
    LiControlSet(0x10001, &v);
    std::fclose(templates);
    return 0;
}
