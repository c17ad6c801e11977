// LcOmAVIFormatPlugin: animation exports written as AVI movies, with the
// codec choice in the options store.
#include "export/LcOmAVIFormatPlugin.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "app/LcOmWaitCursor.h"
#include "error/LcUError.h"
#include "export/LcOmAviOptionsDialog.h"
#include "kernelex/LcOpKernelEx.h"
#include "offscreen/LcOmOpenGLRendererFactory.h"
#include "registry/LcUSysRegistry.h"
#include "state/LcOpState.h"
#include "string/LcUStringBuffer.h"
#include "string/LcUWideStringBuffer.h"
#include "text/LcOmResourceModule.h"
#include "text/LcOmWin32BasicString.h"
#include "views/LcOpAnonView.h"

namespace
{

// The user's copy, falling back to older versions' values, the default
// written when missing.
constexpr LcUSysRegistry::Mode kMode = 11;

// A temporary file's name in the system's temporary folder, "anim", six
// random letters and ".avi", made exclusively; empty when it cannot be.
std::string MakeTempName()
{
    // An empty TMPDIR is treated like an unset one.
    const char *folder = std::getenv("TMPDIR");
    std::string name = std::string(folder && *folder ? folder : "/tmp") + "/animXXXXXX.avi";
    // The 4 is the length of ".avi", which mkostemps leaves in place while it overwrites the six
    // X's in the string's own buffer.
    const int fd = mkostemps(name.data(), 4, O_CLOEXEC);
    if (fd < 0)
        return std::string();
    // Only the descriptor is closed. The empty file stays behind to hold the name, so whoever
    // receives the name must delete the file.
    close(fd);
    return name;
}

} // namespace

LcOmAVIFormatPlugin::LcOmAVIFormatPlugin() : LcOpAnimationFormatPlugin(kCapBits, kName, 1)
{
    m_flags = LcUSysRegistry::GetInt32(kSection, "Flags", kDefaultFlags, kMode);
    m_handler = uint32_t(LcUSysRegistry::GetInt32(kSection, "Handler", kDefaultHandler, kMode));
    m_quality = LcUSysRegistry::GetInt32(kSection, "Quality", kDefaultQuality, kMode);
}

uint32_t LcOmAVIFormatPlugin::GetCodec() const
{
    // Tests a single bit: the default flags 6 (binary 0110) lack 8 and give no handler, while 14
    // (binary 1110) holds it and gives m_handler. A stored handler therefore has no effect until
    // the bit is set.
    return (m_flags & kCodecChosen) ? m_handler : LcOmAviWriter::kNoHandler;
}

void LcOmAVIFormatPlugin::SetOptions(int flags, uint32_t handler, int quality)
{
    m_flags = flags;
    m_handler = handler;
    m_quality = quality;
    LcUSysRegistry::SetInt32(kSection, "Flags", flags, kMode);
    // The store holds signed integers. The constructor's cast back to uint32_t restores the same
    // code even when its top bit is set.
    LcUSysRegistry::SetInt32(kSection, "Handler", int(handler), kMode);
    LcUSysRegistry::SetInt32(kSection, "Quality", quality, kMode);
}

void LcOmAVIFormatPlugin::ReportError(uint32_t result)
{
    switch (result) {
    case LcOmAviWriter::eUNSUPPORTED:
    case LcOmAviWriter::eBADFORMAT:
    case LcOmAviWriter::eINTERNAL:
    case LcOmAviWriter::eBADFLAGS:
    case LcOmAviWriter::eBADPARAM:
    case LcOmAviWriter::eCOMPRESSOR:
    case LcOmAviWriter::eNOCOMPRESSOR:
    case LcOmAviWriter::eCANTCOMPRESS:
    case LcOmAviWriter::eERROR:
        // Goes through SetOptions so that the stored values are reset along with the members;
        // otherwise the next plug-in object would read the failing codec again.
        SetOptions(kDefaultFlags, kDefaultHandler, kDefaultQuality);
        break;
    default:
        break;
    }
}

int LcOmAVIFormatPlugin::BeginOutput(int width, int height, int framesPerSecond,
                                     const LcUWideString &fileName)
{
    // Restarted for each movie, before the open can fail.
    m_next_frame = 0;
    LcUStringBuffer path;
    LcUWideString::ExtractUTF8String(fileName.GetString(), &path);
    const LcOmAviWriter::Result result =
        m_writer.Open(path.GetString(), width, height, framesPerSecond, GetCodec(), m_quality);
    if (result == LcOmAviWriter::eOK)
        return 1;
    LcUError::Log("%s: %s: the movie cannot be begun (0x%08X)\n", kName,
                  path.GetString() ? path.GetString() : "", unsigned(result));
    // Called after the log line, and may reset the codec. The present call still fails; the
    // defaults apply from the next BeginOutput.
    ReportError(result);
    return 0;
}

int LcOmAVIFormatPlugin::SaveFrame(const unsigned char *pixels)
{
    // Refused before the writer is reached, so a null frame neither counts nor resets the codec.
    if (!pixels)
        return 0;
    const LcOmAviWriter::Result result = m_writer.AddFrame(pixels);
    if (result != LcOmAviWriter::eOK) {
        LcUError::Log("%s: frame %d cannot be written (0x%08X)\n", kName, m_next_frame, unsigned(result));
        ReportError(result);
        return 0;
    }
    // Advances only for frames the writer accepted, so the number logged on failure is the
    // zero-based index of the frame that failed.
    ++m_next_frame;
    return 1;
}

int LcOmAVIFormatPlugin::EndOutput()
{
    // Without an open movie there is nothing to complete, as after a failed BeginOutput.
    if (!m_writer.IsOpen())
        return 0;
    const LcOmAviWriter::Result result = m_writer.Close();
    if (result != LcOmAviWriter::eOK)
        LcUError::Log("%s: the movie cannot be completed (0x%08X)\n", kName, unsigned(result));
    return result == LcOmAviWriter::eOK;
}

void LcOmAVIFormatPlugin::IGetFormatName(LcUWideStringBuffer *out)
{
    // If the module or the string is missing, out is left as it was.
    const LcOmResourceModule *module = LcOmWin32GetGResourceHandle();
    if (const unsigned short *text = module ? module->FindString(kFormatNameString) : nullptr)
        out->SetString(text);
}

void LcOmAVIFormatPlugin::IGetFormatSuffix(LcUWideStringBuffer *out)
{
    out->SetFromUTF8String(".avi");
}

int LcOmAVIFormatPlugin::IOptionsDialog(LcOpState *state, QWidget *parent)
{
    const std::string temp = MakeTempName();
    // No file exists at this point, so there is nothing to delete.
    if (temp.empty())
        return 0;
    LcOmAviWriter preview;
    const LcOmAviWriter::Result opened =
        preview.Open(temp.c_str(), kPreviewSize, kPreviewSize, kPreviewRate, GetCodec(), m_quality);
    // The stored codec may be unusable. ReportError can then reset it, so opening the options
    // again starts from the defaults.
    if (opened != LcOmAviWriter::eOK) {
        ReportError(opened);
        unlink(temp.c_str());
        return 0;
    }
    // The present view drawn off screen, written through the codec.
    LcOmOpenGLViewRenderer renderer;
    // Stays null if there is no state or the off-screen image cannot be made; the dialog opens all
    // the same, and the choice can still be edited.
    const unsigned char *pixels = nullptr;
    LcOpKernelEx *kernel = state ? LcOpKernelEx::FromState(state) : nullptr;
    if (kernel && renderer.Init(kPreviewSize, kPreviewSize, kernel) && renderer.BeginImage()) {
        // Lives only in this block, so the wait cursor is gone before the dialog opens.
        LcOmWaitCursor wait;
        LcOpAnonView view;
        // The viewpoint is copied into a separate view, so rendering the preview works on that
        // copy and not on the state's own view.
        if (const LcNvViewPoint *present = state->GetCurrentView())
            *view.EditViewPoint() = *present;
        pixels = static_cast<const unsigned char *>(renderer.Render(state, &view, nullptr));
        if (pixels)
            preview.AddFrame(pixels);
    }
    LcOmAviOptionsDialog dialog(pixels, kPreviewSize, parent);
    dialog.SetChoice(m_flags, m_handler, m_quality);
    // Cancelling writes nothing; the members and the store keep their values.
    if (dialog.exec() == QDialog::Accepted)
        SetOptions(dialog.GetFlags(), dialog.GetHandler(), dialog.GetQuality());
    // The dialog was given the renderer's own pixel pointer, so the image is ended only after the
    // dialog has finished.
    renderer.EndImage();
    renderer.Term();
    // Abandoned rather than closed, because the preview is not meant to become a finished movie.
    // The reserved temporary file is then deleted.
    preview.Abandon();
    unlink(temp.c_str());
    // Tells that the dialog was shown, whether it was accepted or cancelled; 0 is kept for a
    // preview file that could not be set up.
    return 1;
}
