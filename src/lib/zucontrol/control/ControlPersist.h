// ControlPersist: the control's persisted properties and their stream
// form. A stream holds a 32-bit version word 0x0300 and then, in this
// order, the data values "_data", "_cx" and "_cy" as their 4 raw bytes
// each (little-endian), and ShowProgress, _State, LocalisationCode and SRC
// each as a variant in the stream form of the automation framework: a
// 16-bit type, then the value (a flag as 2 bytes; a text as its 32-bit byte
// length with the terminator, 0 for none, and its UTF-16 units with the
// terminator; an empty variant as nothing).
//
// Read never trusts a length from the stream: every count is checked
// against what is left and against kMaxText before it is used, a text must
// end with its terminator, and a stream that is short, has another version,
// a type the property cannot take or bytes after the last property is
// refused whole, so a damaged stream changes nothing.
#pragma once

#include <cstdint>
#include <string>

class ControlPersist
{
public:
    static constexpr std::uint32_t kVersion = 0x0300;
    // The longest text a property may hold, in UTF-16 units.
    static constexpr std::uint32_t kMaxText = 32768;

    // The properties; a text that is absent (a null BSTR) is not set.
    struct Properties
    {
        std::uint32_t data = 1000;
        std::int32_t cx = 5080;
        std::int32_t cy = 5080;
        bool showProgress = true;
        std::u16string state;
        bool stateSet = false;
        std::u16string localisationCode;
        bool localisationCodeSet = false;
        std::u16string src;
        bool srcSet = false;
    };

    // Why a read failed.
    enum Error
    {
        eOK = 0,
        eTRUNCATED = 1,
        eBAD_VERSION = 2,
        eBAD_TYPE = 3,
        eBAD_TEXT = 4,
        eTRAILING_BYTES = 5
    };

    static std::string Write(const Properties &properties);
    // eOK and out filled, or the error and out unchanged.
    static Error Read(const std::string &bytes, Properties *out);
};
