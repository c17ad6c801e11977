// Feeds arbitrary input to the readers of typed values: the stream form at
// any version (values and properties), the one-line text form, user text of
// every kind, date texts and the unit parsers. Each must give a value or no
// value without a crash, a hang or a leak.
//
// Input: byte 0 chooses the reader, byte 1 the stream version or the kind,
// the rest is the stream or a UTF-16LE text.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "TkArchiveFuzz.h"

#include "error/LcUError.h"
#include "memory/LcUMemory.h"
#include "name/LcOaName.h"
#include "object/LcOaBase.h"
#include "property/LcOaProperty.h"
#include "stream/LcUReadStream.h"
#include "stream/LcUStreamBuffer.h"
#include "string/LcUWideStringBuffer.h"
#include "unit/LcOaGlobalProps.h"
#include "unit/LcOaUnit.h"
#include "value/LcOaData.h"

namespace
{

// Values read from one stream before the target stops.
constexpr int kMaxValues = 16;

int Start()
{
    TkFuzzStartQuiet();
    LcOaGlobalProps::Initialise();
    LcOaProperty::Initialise();
    // The abbreviations that steer the compound parsers, as the English
    // string tables give them.
    static const struct
    {
        const char *m_key;
        const char16_t *m_text;
    } kAbbreviations[] = {{"LcOaUnitFeetAbbrev", u"'"},         {"LcOaUnitInchesAbbrev", u"\""},
                          {"LcOaUnitYardsAbbrev", u"yd"},       {"LcOaUnitMilesAbbrev", u"mi"},
                          {"LcOaUnitDegreesAbbrev", u"\u00b0"}, {"LcOaUnitMinutesAbbrev", u"'"}};
    for (const auto &entry : kAbbreviations)
        LcOaName::AddOverride(entry.m_key, reinterpret_cast<const unsigned short *>(entry.m_text));
    return 1;
}

void ReadStream(const uint8_t *data, size_t size, int version, int properties)
{
    std::vector<unsigned char> bytes(data, data + size);
    LcUStreamBuffer buffer;
    buffer.SetBuffer(bytes.data(), (int)bytes.size(), LcUStreamBuffer::eHINT_COPY);
    // Everything read lives until the stream ends: a name is stored once per
    // stream, and later references to it are answered from the stream's
    // table of objects read, as the archive's readers rely on.
    std::vector<LcOaProperty> read_properties(kMaxValues);
    std::vector<LcOaData> read_values(kMaxValues);
    LcUReadStream in(&buffer);
    in.SetFormat(LcOaBase::GetStreamFormat());
    if (!in.Begin(0, 0))
        return;
    in.SetCurrentReadVersion(version);
    for (int i = 0; i < kMaxValues && !in.IsError() && !in.IsEof(); ++i) {
        if (properties) {
            read_properties[i].ReadContents(&in);
        } else {
            read_values[i].Read(&in);
            LcUWideStringBuffer text;
            read_values[i].Write(&text);
            read_values[i].PrettyPrint(&text, LcOaGlobalProps::GetDefault(), 1);
        }
    }
    in.End(1);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static int started = Start();
    (void)started;
    if (size < 2)
        return 0;
    int mode = data[0] % 6;
    int selector = data[1];
    data += 2;
    size -= 2;
    if (mode <= 1) {
        ReadStream(data, size, selector % (LcOaBase::eCURRENT_VERSION + 1), mode);
        return 0;
    }
    std::vector<unsigned short> text;
    for (size_t i = 0; i + 1 < size; i += 2)
        text.push_back(static_cast<unsigned short>(data[i] | (data[i + 1] << 8)));
    text.push_back(0);
    LcOaData value;
    switch (mode) {
    case 2: {
        value.Read(text.data());
        LcUWideStringBuffer again;
        value.Write(&again);
        break;
    }
    case 3:
        value.FromString(text.data(), static_cast<LcOaData::Type>(selector % 10));
        break;
    case 4: {
        long time = 0;
        LcOaData::ParseDateText(text.data(), &time);
        break;
    }
    default: {
        double number = 0.0;
        LcOaUnit::Linear unit = LcOaUnit::eMETRES;
        const unsigned short *rest = nullptr;
        LcOaUnit::ParseInput(text.data(), &number, &unit, &rest);
        LcOaUnit::ParseInput(text.data());
        break;
    }
    }
    return 0;
}
