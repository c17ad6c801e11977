// LcOpAnimFormatAdapterPlugin: an animation format that writes one numbered
// image per frame through an image format plug-in, so that every image
// format also serves animation exports.
//
// Its name is "image_anim_adapter_" followed by the image plug-in's name; it
// takes the image plug-in's capability bits and version and forwards the
// format names and the options dialog to it (not its activation).
// BeginOutput takes the frame numbering from the file name it is given:
// "anim0007.bmp" writes anim0007, anim0008, ... with the image format's
// suffix; "anim.bmp" writes anim1, anim2, ... The digit count is remembered
// in the settings ("Animation Export Settings"/"Frame Number Size"), so the
// next suggested name numbers frames the same way. A frame that fails to
// write leaves the frame number where it was, so a retry writes the same
// file.
#pragma once

#include "imageformat/LcOpAnimationFormatPlugin.h"

class LcOpImageFormatPlugin;

class LcOpAnimFormatAdapterPlugin : public LcOpAnimationFormatPlugin
{
public:
    // The settings the digit count is kept under.
    static constexpr const char *kSettingsSection = "Animation Export Settings";
    static constexpr const char *kFrameNumberSize = "Frame Number Size";
    // The digit count of a suggested name when none was stored.
    static constexpr int kDefaultFrameNumberSize = 3;

    // image is not owned; it outlives the adaptor.
    explicit LcOpAnimFormatAdapterPlugin(LcOpImageFormatPlugin *image);

    int BeginOutput(int width, int height, int framesPerSecond, const LcUWideString &fileName) override;
    int EndOutput() override;
    int SaveFrame(const unsigned char *pixels) override;

    LcOpImageFormatPlugin *GetImagePlugin() const { return m_image; }
    int GetNextFrameNumber() const { return m_next_frame; }
    int GetNumDigits() const { return m_num_digits; }

    // The frame number as it appears in file names: plain with no digit
    // count, else zero-padded to that many digits.
    static void FormatFrameNumber(int number, int digits, LcUWideStringBuffer *out);

protected:
    void IGetFormatName(LcUWideStringBuffer *out) override;
    void IGetFormatSuffix(LcUWideStringBuffer *out) override;
    int IOptionsDialog(LcOpState *state, QWidget *parent) override;
    // The animation's suggested name without its extension, "-", the next
    // frame's number with the stored digit count, and the image suffix
    // (document D, sequence S and ".bmp" give D-S-001.bmp).
    void IGetSuggestedFileName(LcOpState *state, const unsigned short *shortName,
                               LcUWideStringBuffer *out) override;

private:
    LcOpImageFormatPlugin *m_image;
    LcUWideString m_prefix;
    int m_next_frame = 1;
    int m_num_digits = 0;
    int m_width = 0;
    int m_height = 0;
};
