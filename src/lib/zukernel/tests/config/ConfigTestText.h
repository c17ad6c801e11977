// Texts between the tests and the configuration and plug-in code: wide
// strings to and from UTF-8, and a configuration parsed from a text.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "config/LcOpConfigParser.h"
#include "string/LcUStringBuffer.h"
#include "string/LcUWideString.h"
#include "string/LcUWideStringBuffer.h"

// The text in UTF-8; empty for none.
inline std::string Utf8(const unsigned short *text)
{
    LcUStringBuffer out;
    LcUWideString::ExtractUTF8String(text, &out);
    return out.GetString() ? out.GetString() : "";
}

inline LcUWideString Wide(const std::string &text)
{
    LcUWideString out;
    out.SetFromUTF8String(text.c_str());
    return out;
}

// A parser that has read text as a whole configuration file, which must
// parse cleanly.
inline LcOpConfigParser Config(const std::string &text)
{
    LcOpConfigParser parser;
    std::string copy = text;
    FILE *file = fmemopen(copy.data(), copy.size(), "r");
    int line = 0;
    EXPECT_EQ(parser.ReadConfigStream(file, nullptr, &line), LcOpConfigParser::eSTATUS_OK) << line;
    std::fclose(file);
    return parser;
}
