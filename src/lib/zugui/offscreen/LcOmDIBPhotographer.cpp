// LcOmDIBPhotographer: saved views drawn off screen and written through an
// image-format plug-in.
#include "offscreen/LcOmDIBPhotographer.h"

#include <cstdio>
#include <cstring>

#include "driver/LcNvNavigator.h"
#include "error/LcUError.h"
#include "file/LcUSysFile.h"
#include "imageformat/LcOpImageFormatPlugin.h"
#include "kernelex/LcOpKernelEx.h"
#include "offscreen/LcOmDIBViewer.h"
#include "plugindb/LcOpDB.h"
#include "standard/LcOpRedlineElement.h"
#include "state/LcOpAutoLock.h"
#include "state/LcOpState.h"
#include "string/LcUWideStringBuffer.h"
#include "viewer/LcOaViewer.h"
#include "views/LcOpAnonView.h"

namespace
{

// The owner name of the redline element while a picture shows redlines.
constexpr const char *kRedlineOwner = "LcOmDIBPhotographer";

// Takes UTF-8 text; the callers here pass plain ASCII literals and digits.
LcUWideString Wide(const char *text)
{
    LcUWideStringBuffer buffer;
    buffer.SetFromUTF8String(text);
    return LcUWideString(buffer.GetString());
}

} // namespace

LcOmDIBPhotographer::LcOmDIBPhotographer(LcOpState *state) : m_state(state), m_prefix(Wide("pic")) {}

// Defined here, where LcOmDIBViewer is a complete type; the header only declares it, and the
// unique_ptr could not delete it there.
LcOmDIBPhotographer::~LcOmDIBPhotographer() = default;

LcOmDIBPhotographer::ErrorCode LcOmDIBPhotographer::Initialise(const char *pluginName, int width, int height,
                                                               int passes)
{
    if (!m_state)
        return eNO_STATE;
    // Results of an earlier call go first, so after a failure the plug-in is null and Photograph
    // returns 0 instead of using old parts.
    m_viewer.reset();
    m_plugin = nullptr;
    LcOpKernelEx *kernel = LcOpKernelEx::FromState(m_state);
    if (!kernel)
        return eNO_VIEWER;
    const LcOaViewer *source = m_state->GetViewer();
    m_viewer =
        std::make_unique<LcOmDIBViewer>(width, height, kernel, source ? source->GetNavigator() : nullptr);
    // Zero or less keeps the viewer's own number of passes; larger values are clamped by the
    // viewer.
    if (passes > 0)
        m_viewer->SetNumAAPasses(passes);
    if (!m_viewer->BeginImage())
        return eNO_IMAGE;
    const char *name = pluginName && *pluginName ? pluginName : kDefaultPlugin;
    for (int i = 0; i < LcOpDB::GetNumPlugins(); ++i) {
        LcOpPlugin *plugin = LcOpDB::GetPlugin(i);
        // The type is tested before the cast below, and a plug-in without a name is passed over
        // before strcmp. The first match wins.
        if (LcOpImageFormatPlugin::IsA(plugin) && plugin->GetName() &&
            !std::strcmp(plugin->GetName(), name)) {
            m_plugin = static_cast<LcOpImageFormatPlugin *>(plugin);
            return eOK;
        }
    }
    return eNO_PLUGIN;
}

void LcOmDIBPhotographer::SetPath(const unsigned short *path)
{
    m_path = path;
}

void LcOmDIBPhotographer::SetFilenamePrefix(const unsigned short *prefix)
{
    m_prefix = prefix;
}

int LcOmDIBPhotographer::Photograph(const LcOpAnonView &view, LcUWideString *name,
                                    const LcOpRedlineList *redlines)
{
    if (!m_viewer || !m_plugin || !m_viewer->IsImageBegun() || !m_viewer->GetBits())
        return 0;
    const bool named = name && !name->IsEmpty();
    // Counts every picture that gets this far, also one with its own name or one that later fails.
    // If the second of three pictures has a name, the numbered ones are pic0001 and pic0003.
    ++m_counter;
    LcUWideString file;
    if (named)
        file = *name;
    else {
        // <path>/<prefix><counter, four digits><suffix>
        LcUWideStringBuffer path, suffix;
        LcUSysFile::PushPathW(m_path.GetString(), m_prefix.GetString(), &path);
        char number[16];
        // Four digits are a minimum: 7 gives 0007 and 12345 stays whole.
        std::snprintf(number, sizeof number, "%04d", m_counter);
        path.Append(Wide(number).GetString());
        m_plugin->GetFormatSuffix(&suffix);
        path.Append(suffix.GetString());
        file = path.GetString();
    }

    // The redline element shows the view's redlines while the picture is
    // drawn, and none otherwise; showing them is no step of the user's to
    // undo.
    {
        // The lock lives only in this block, so it is released before the view is set and drawn.
        LcOpAutoLock lock(LcOpRedlineElement::GetClass(), m_state, LcOpPluginEnum::ePART_UNDO);
        if (redlines) {
            if (LcOpRedlineElement *element = LcOpRedlineElement::Edit(m_state, lock)) {
                element->m_text = Wide(kRedlineOwner);
                element->m_camera = view.GetViewPoint().GetRenderCamera();
                element->m_redlines = *redlines;
                element->m_value = 1;
            }
        } else
            LcOpRedlineElement::Delete(m_state, lock);
    }

    // The state's own viewer supplies the model and appearance, while the given view supplies the
    // viewpoint and clip plane.
    m_viewer->SetView(m_state, &view);
    m_viewer->GLRender(static_cast<LcOpProgress *>(nullptr));

    // A view that could not be drawn leaves no picture to write.
    const LcOpImageHeader *header = m_viewer->GetBitmapInfo();
    // The order matters: the plug-in is called only once there is a bitmap and at least one pass
    // was drawn. A picture with fewer passes than asked for is still written.
    if (!header || m_viewer->GetPassesDrawn() == 0 ||
        m_plugin->SaveImage(*header, m_viewer->GetBits(), file, nullptr) != LcOpPluginEnum::eEXPORT_OK)
        return 0;
    // Handed back only after a successful write, so on failure the caller's name is still empty.
    if (name && !named)
        *name = file;
    return 1;
}
