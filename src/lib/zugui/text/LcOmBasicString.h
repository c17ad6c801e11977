#pragma once
// LcOmBasicString: the desktop layer's 8-bit and UTF-16 texts as the
// platform's string (QString). 8-bit texts are UTF-8; a UTF-16 text is
// narrowed to 8 bits (LcUWideString::ExtractMultiString) before it becomes a
// string, so both ways give the same string for the same text.
//
// Counted component "LcOmBasicString": starts LcOmWin32BasicString.

#include <QString>

class LcUComponent;

class LcOmBasicString
{
public:
    static void SetCString(QString *out, const char *text);
    static void SetCString(QString *out, const unsigned short *text);
    static QString CStringFromString(const char *text);
    static QString CStringFromWideString(const unsigned short *text);

    static int Initialise();
    static int Terminate();
    static int IsInitialised();
    static LcUComponent *GetComponent();

private:
    LcOmBasicString() = delete;
};
