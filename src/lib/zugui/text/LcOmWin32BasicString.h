#pragma once
// LcOmWin32BasicString: text conversions of the desktop layer and its
// numbered resource strings.
//
// The desktop layer's 8-bit texts are in the system code page (UTF-8 here);
// the base library keeps both 8-bit strings and UTF-16 strings. These
// helpers copy 8-bit texts into either, and load numbered strings of the
// process-wide resource module (LcOmWin32SetGResourceHandle) as UTF-16.
//
// Component "LcOmWin32BasicString": starts the strings and the resource
// tables.

class LcOmResourceModule;
class LcUComponent;
class LcUString;
class LcUStringBuffer;
class LcUWideString;
class LcUWideStringBuffer;

// The process-wide resource module, null until a host sets it. The control
// sets its own module at start-up; the module must outlive its use.
void LcOmWin32SetGResourceHandle(const LcOmResourceModule *module);
const LcOmResourceModule *LcOmWin32GetGResourceHandle();

class LcOmWin32BasicString
{
public:
    // Size of the first buffer a numbered string is loaded into, and of each
    // growth while the loaded string fills the buffer.
    static constexpr int kLoadStep = 50;

    static int Initialise();
    static int Terminate();
    static int IsInitialised();
    static LcUComponent *GetComponent();

    // Copies of the text (null gives a null string).
    static void SetFromTCHAR(LcUString *out, const char *text);
    static void SetFromTCHAR(LcUStringBuffer *out, const char *text);
    // The text converted from the system code page to UTF-16.
    static void SetFromTCHAR(LcUWideString *out, const char *text);
    static void SetFromTCHAR(LcUWideStringBuffer *out, const char *text);
    static LcUString StringFromTCHAR(const char *text);
    static LcUWideString WideStringFromTCHAR(const char *text);
    // System code page to UTF-16, then to UTF-8.
    static void UTF8FromTCHAR(LcUStringBuffer *out, const char *text);

    // Loads the numbered string of the resource module into out and gives its
    // length; 0 (out empty) when the module or the string is absent. The
    // string is loaded into a buffer of kLoadStep units, and again into one
    // kLoadStep larger while the loaded text fills the buffer, so a string
    // of any length comes whole.
    static int LoadResString(unsigned id, LcUWideStringBuffer *out);
    // The same from a given module.
    static int LoadResString(const LcOmResourceModule *module, unsigned id, LcUWideStringBuffer *out);

    // Copies at most capacity - 1 units of the numbered string and a
    // terminator into buffer (capacity >= 1); gives the units copied, 0 when
    // absent. The loader's own truncating copy, as LoadResString calls it.
    static int CopyResString(const LcOmResourceModule *module, unsigned id, unsigned short *buffer,
                             int capacity);

private:
    LcOmWin32BasicString() = delete;
};
