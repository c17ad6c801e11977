/*
 * Turns a frame sequence into separate image files by handing each frame to the wrapped image
 * plug-in. BeginOutput splits the given name into a prefix, a start number and a digit count, and
 * SaveFrame rebuilds a full file name from these for each frame, so BeginOutput has to come first.
 * The digit count also goes to the registry, where IGetSuggestedFileName picks it up, while the
 * number it suggests comes from the live frame counter.
 */
#include "imageformat/LcOpAnimFormatAdapterPlugin.h"

#include <climits>
#include <string>

#include "file/LcUSysFile.h"
#include "imageformat/LcOpImageFormatPlugin.h"
#include "registry/LcUSysRegistry.h"
#include "string/LcUWideStringBuffer.h"

namespace
{

constexpr LcUSysRegistry::Mode kSettingsMode = 11;
// No file name holds more characters than this, so no frame number is
// padded beyond it, whatever the settings say.
constexpr int kMaxFrameNumberDigits = 255;

std::string AdapterName(const LcOpImageFormatPlugin *image)
{
    return std::string("image_anim_adapter_") + (image && image->GetName() ? image->GetName() : "");
}

} // namespace

LcOpAnimFormatAdapterPlugin::LcOpAnimFormatAdapterPlugin(LcOpImageFormatPlugin *image)
    : LcOpAnimationFormatPlugin(image->GetCapBits(), AdapterName(image).c_str(), image->GetVersion()),
      m_image(image)
{}

void LcOpAnimFormatAdapterPlugin::IGetFormatName(LcUWideStringBuffer *out)
{
    m_image->GetFormatName(out);
}

void LcOpAnimFormatAdapterPlugin::IGetFormatSuffix(LcUWideStringBuffer *out)
{
    m_image->GetFormatSuffix(out);
}

int LcOpAnimFormatAdapterPlugin::IOptionsDialog(LcOpState *state, QWidget *parent)
{
    return m_image->OptionsDialog(state, parent);
}

void LcOpAnimFormatAdapterPlugin::FormatFrameNumber(int number, int digits, LcUWideStringBuffer *out)
{
    std::string text = std::to_string(number);
    if (digits > kMaxFrameNumberDigits)
        digits = kMaxFrameNumberDigits;
    // Padding only widens: 7 with 3 digits gives 007, while 1234 stays 1234. Negative numbers are
    // left alone, since zeros would land before the sign.
    if (digits > 0 && number >= 0 && text.size() < (size_t)digits)
        text.insert(0, (size_t)digits - text.size(), '0');
    out->SetFromUTF8String(text.c_str());
}

int LcOpAnimFormatAdapterPlugin::BeginOutput(int width, int height, int, const LcUWideString &fileName)
{
    m_width = width;
    m_height = height;
    LcUWideStringBuffer name;
    LcUSysFile::RemoveFileExtensionW(fileName.GetString(), &name);
    int length = name.GetLength();
    int digits = 0;
    // Only the trailing run of digits counts: shot2_099.bmp gives 3 digits, prefix shot2_ and
    // first frame 99, followed by 100.
    while (digits < length && name[length - 1 - digits] >= '0' && name[length - 1 - digits] <= '9')
        ++digits;
    m_num_digits = digits;
    m_next_frame = 1;
    if (digits > 0) {
        // A number too large for a frame counter starts at the largest one.
        long long value = 0;
        // Stopping once value passes INT_MAX keeps the long long from overflowing on a long run of
        // digits.
        for (int i = length - digits; i < length && value <= INT_MAX; ++i)
            value = value * 10 + (name[i] - '0');
        m_next_frame = value > INT_MAX ? INT_MAX : (int)value;
    }
    if (name.GetString())
        m_prefix.SetString(name.GetString(), length - digits);
    else
        m_prefix = LcUWideString();
    LcUSysRegistry::SetInt32(kSettingsSection, kFrameNumberSize, m_num_digits, kSettingsMode);
    return 1;
}

int LcOpAnimFormatAdapterPlugin::EndOutput()
{
    // A name suggested after the export starts again at frame 1.
    m_next_frame = 1;
    return 1;
}

int LcOpAnimFormatAdapterPlugin::SaveFrame(const unsigned char *pixels)
{
    // Negative sizes must be refused before the casts to unsigned below, which would make them
    // huge.
    if (m_width < 0 || m_height < 0)
        return 0;
    LcUWideStringBuffer name, number, suffix;
    if (m_prefix.GetString())
        name.SetString(m_prefix.GetString());
    FormatFrameNumber(m_next_frame, m_num_digits, &number);
    name.Append(number.GetString());
    m_image->GetFormatSuffix(&suffix);
    if (suffix.GetString())
        name.Append(suffix.GetString());
    // The header takes height before width, the reverse of BeginOutput.
    LcOpImageHeader header((unsigned)m_height, (unsigned)m_width, LcOpImageHeader::eRGB);
    if (m_image->SaveImage(header, pixels, LcUWideString(name.GetString()), nullptr) != eEXPORT_OK)
        return 0;
    // The counter stops at its largest value rather than wrapping.
    if (m_next_frame < INT_MAX)
        ++m_next_frame;
    return 1;
}

void LcOpAnimFormatAdapterPlugin::IGetSuggestedFileName(LcOpState *state, const unsigned short *shortName,
                                                        LcUWideStringBuffer *out)
{
    // The count comes from the settings, not m_num_digits, so it also holds before any BeginOutput
    // on this object.
    int digits =
        LcUSysRegistry::GetInt32(kSettingsSection, kFrameNumberSize, kDefaultFrameNumberSize, kSettingsMode);
    LcUWideStringBuffer animation;
    // The base name already ends in the format suffix, which has to come off so that the number
    // can go before it.
    LcOpAnimationFormatPlugin::IGetSuggestedFileName(state, shortName, &animation);
    LcUSysFile::RemoveFileExtensionW(animation.GetString(), out);
    const unsigned short dash[] = {'-', 0};
    out->Append(dash);
    LcUWideStringBuffer number, suffix;
    FormatFrameNumber(m_next_frame, digits, &number);
    out->Append(number.GetString());
    m_image->GetFormatSuffix(&suffix);
    if (suffix.GetString())
        out->Append(suffix.GetString());
}
