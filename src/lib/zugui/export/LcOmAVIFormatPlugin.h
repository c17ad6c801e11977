#pragma once
// LcOmAVIFormatPlugin: the animation-format plug-in "zupavi", which writes
// the frames of an animation export as an AVI movie (LcOmAviWriter): one
// video stream of 24-bit frames, uncompressed or Motion-JPEG.
//
// The codec choice lives in the options store's section "AVI Settings":
// "Flags" (6), "Handler" (0, the codec's four-character code) and "Quality"
// (-1, the codec's default; else 0 to 10000). A codec is used only when
// "Flags" holds the value kCodecChosen; a stored codec the writer does not
// have makes BeginOutput fail as "no compressor", and that - like every
// codec failure - resets the three values to their defaults, so the next
// export writes uncompressed frames.
//
// The movie replaces an existing file only when EndOutput completes it, so
// a failed export leaves the old file as it was. The options dialog writes
// a preview frame of the present view through the chosen codec into a
// temporary file, shows it, and deletes the file.

#include <cstdint>

#include "export/LcOmAviWriter.h"
#include "imageformat/LcOpAnimationFormatPlugin.h"

class LcOmAVIFormatPlugin : public LcOpAnimationFormatPlugin
{
public:
    static constexpr const char *kName = "zupavi";
    static constexpr const char *kSection = "AVI Settings";
    static constexpr unsigned kCapBits = 16;
    static constexpr int kDefaultFlags = 6;
    static constexpr int kDefaultHandler = 0;
    static constexpr int kDefaultQuality = -1;
    // The flags' value that says a codec was chosen.
    static constexpr int kCodecChosen = 8;
    // The format's name in the host's strings.
    static constexpr unsigned kFormatNameString = 13104;
    // The options dialog's preview: its size and rate.
    static constexpr int kPreviewSize = 256;
    static constexpr int kPreviewRate = 6;

    LcOmAVIFormatPlugin();

    int BeginOutput(int width, int height, int framesPerSecond, const LcUWideString &fileName) override;
    // Completes the movie and puts it in place: 1 when it is, 0 when no
    // movie was begun or it could not be completed (the old file kept).
    int EndOutput() override;
    int SaveFrame(const unsigned char *pixels) override;

    int GetFlags() const { return m_flags; }
    uint32_t GetHandler() const { return m_handler; }
    int GetQuality() const { return m_quality; }
    // The codec the next movie is written with: the handler when a codec
    // was chosen, else none.
    uint32_t GetCodec() const;
    // Keeps a choice and writes it to the options store.
    void SetOptions(int flags, uint32_t handler, int quality);
    // Resets the choice to uncompressed frames for the codec and format
    // failures of the writer; other results change nothing.
    void ReportError(uint32_t result);

    const LcOmAviWriter &GetWriter() const { return m_writer; }
    int GetNextFrame() const { return m_next_frame; }

protected:
    void IGetFormatName(LcUWideStringBuffer *out) override;
    void IGetFormatSuffix(LcUWideStringBuffer *out) override;
    int IOptionsDialog(LcOpState *state, QWidget *parent) override;

private:
    int m_flags = kDefaultFlags;
    uint32_t m_handler = kDefaultHandler;
    int m_quality = kDefaultQuality;
    LcOmAviWriter m_writer;
    int m_next_frame = 0;
};
