#pragma once
// LcUTKFileVersion: the version numbers of the document files.
//
// Each released document format has a number; the XML exchange form exists
// from version 50 on. The class holds nothing but the enumeration.

class LcUTKFileVersion
{
public:
    enum FileVersion
    {
        eUNKNOWN = -1,
        // The earliest version that has an XML form.
        eVERSION_50 = 50,
        eVERSION_51 = 51,
        // The version written today.
        eVERSION_52 = 52,
        eEARLIEST_XML = eVERSION_50,
        eCURRENT = eVERSION_52
    };

private:
    LcUTKFileVersion() = delete;
};
