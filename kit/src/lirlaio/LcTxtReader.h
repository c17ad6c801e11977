// Reads the text form. The text itself is split by a parser the caller
// supplies through the archive module's callbacks 0x960401 (create),
// 0x960402 (destroy) and 0x960403 (parse); the parser reports start tags,
// end tags, character data and the end of input through the RlTxt entry
// points below, and this reader turns them into element events. Each
// element's begin is held back until the next report, so that its content
// joins its attributes.
//
// The text comes from anywhere: values that do not scan are left out,
// unknown names give code -1, elements nest at most kMaxDepth deep, and
// the U+E000 to U+E01F marks the writer puts for C0 controls are mapped
// back.
#pragma once

#include "LcElementHandler.h"
#include "LcReader.h"

#include <unordered_set>
#include <vector>

class LcTagAttributes;
class LcTagIntBase;
class LcTagManager;

class LcTxtReader : public LcReader
{
public:
    static constexpr LtNat32 kMaxDepth = 256;

    LcTxtReader(LcDataSource *source, LcElementHandler *handler, LcWriter *copyTo = nullptr);
    ~LcTxtReader() override;
    LtStatus ReadHeader(LcDataSourceAddress *) override { return 0; }
    LtStatus ReadElements() override;
    // False when the parser could not be made.
    bool ParserReady() const { return m_parserReady; }

    // What the parser reports. A status with bit 2 asks it to stop.
    LtStatus StartElement(const char *name, const LtData *attributes);
    LtStatus EndElement(const char *name);
    LtStatus Characters(const char *text);
    LtStatus EndOfInput();
    // Reads up to `capacity` bytes of the text: the count, 0 at the end,
    // -1 on failure.
    long ReadBytes(void *bytes, LtNat32 capacity);

private:
    LtStatus PassHeader();
    LtStatus PassBegin();
    LtStatus Fail(LtStatus status);

    LtFunc m_parser[3] = {};
    bool m_parserReady = false;
    LcTagManager *m_manager;
    std::vector<int32_t> m_idStack;
    // Per open element: whether it is a back-reference (nothing more of it
    // goes on) or below a skipped element.
    std::vector<char> m_silent;
    LcTagAttributes *m_held = nullptr;
    int32_t m_heldCode = -1;
    bool m_holding = false;
    RlElementHeader m_waiting;
    bool m_headerWaiting = false;
    bool m_backReference = false;
    std::unordered_set<LtNat32> m_seen;
    size_t m_skipDepth = 0;
    LtStatus m_status = 0;
    bool m_stopped = false;
};

// The entry points a text parser calls with the reader its parse
// function received. `attributes` is a text array (kit type 32) of name,
// value, name, value and so on.
LI_EXPORT LtStatus RlTxtStartElement(LcTxtReader *reader, const char *name, const LtData *attributes);
LI_EXPORT LtStatus RlTxtEndElement(LcTxtReader *reader, const char *name);
LI_EXPORT LtStatus RlTxtCharacters(LcTxtReader *reader, const char *text);
LI_EXPORT LtStatus RlTxtEndOfInput(LcTxtReader *reader);
LI_EXPORT long RlTxtRead(LcTxtReader *reader, void *bytes, LtNat32 capacity);
