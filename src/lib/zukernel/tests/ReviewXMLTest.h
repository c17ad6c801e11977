// Helpers of the tests of the review objects' XML forms: a description
// written through the real XML writer at an exchange version (with the
// schema location, so a reader learns the version back) and read through
// the real reader, and wide texts from literals.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "document/LcXReader.h"
#include "document/LcXWriter.h"
#include "xml/LcUTKFileVersion.h"

namespace ReviewXMLTest
{

// The document the description writes at the version; empty when the
// writer failed.
inline std::string Write(LcUTKFileVersion::FileVersion version,
                         const std::function<void(LcUXMLStream *)> &body)
{
    LcXWriter writer;
    writer.SetVersion(version);
    body(&writer);
    std::string text;
    if (!writer.WriteToBuffer(&text))
        return std::string();
    return text;
}

// 1 when the document parsed and the description left the reader without
// error; the reader's error id is left in *error when asked for.
inline int Read(const std::string &text, const std::function<void(LcUXMLStream *)> &body,
                int *error = nullptr)
{
    LcXReader reader;
    int ok = reader.ReadMemory(text.data(), text.size());
    if (ok)
        body(&reader);
    if (error)
        *error = reader.GetErrorId();
    return ok && !reader.IsError();
}

// A terminated wide text from an ASCII literal.
inline std::vector<unsigned short> W(const char *text)
{
    std::vector<unsigned short> units;
    for (; *text; ++text)
        units.push_back((unsigned short)(unsigned char)*text);
    units.push_back(0);
    return units;
}

inline std::string Narrow(const unsigned short *text)
{
    std::string out;
    for (; text && *text; ++text)
        out.push_back((char)*text);
    return out;
}

// How many times needle occurs in text.
inline int Count(const std::string &text, const std::string &needle)
{
    int n = 0;
    for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1))
        ++n;
    return n;
}

} // namespace ReviewXMLTest
