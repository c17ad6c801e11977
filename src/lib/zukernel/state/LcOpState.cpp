/*
 * Keeps the nested progress levels, the extension and the file-access object of a state, and
 * starts and stops the components it relies on. Each open level is an entry on a stack beside the
 * progress object: 0 from BeginProgress, 1 from BeginSubProgress. The outermost level is the
 * progress object itself and deeper ones are sub-operations on it, so every begin needs its
 * matching end.
 */
#include "state/LcOpState.h"

#include "element/LcOpElement.h"
#include "error/LcUComponent.h"
#include "error/LcUError.h"
#include "fileurl/LcUFileURL.h"
#include "progress/LcOpDummyProgress.h"
#include "resource/LcUResource.h"
#include "scene/LcOpScene.h"
#include "scene/LcOpSceneSet.h"
#include "selection/LcOpSelection.h"
#include "string/LcUString.h"
#include "string/LcUWideStringBuffer.h"
#include "xml/LcUXMLStream.h"

namespace
{

LcUComponent s_component;

// The weights of a progress level opened inside another: a level opened by
// BeginSubProgress hands its whole weight on, one opened by BeginProgress half.
constexpr double kNestedProgressWeight = 0.5;
constexpr double kSubProgressWeight = 1.0;

} // namespace

LcOpState::LcOpState() : m_file_url(new LcUFileURL()) {}

LcOpState::~LcOpState()
{
    SetCOMxtension(nullptr);
    delete m_file_url;
    // A progress kept by ePROGRESS_END_KEEP, or one with levels still open, ends here.
    if (m_progress)
        FinishProgress();
}

LcOaName *LcOpState::FindName(const unsigned short *userName, const char *name) const
{
    return m_name_dict.Find(userName, name);
}

void LcOpState::SetCOMxtension(LcOpStateXBase *extension)
{
    // Setting the same object again must not release it, since it stays in use.
    if (m_extension && m_extension != extension)
        m_extension->Release();
    m_extension = extension;
}

int LcOpState::WasProgressCanceled() const
{
    return m_progress && m_progress->WasCanceled() ? 1 : 0;
}

LcOpProgress *LcOpState::BeginProgress(ProgressEnd mode, const unsigned short *title)
{
    if (!m_progress) {
        // title may point into this buffer, so it has to live until CreateProgress returns.
        LcUWideStringBuffer fallback;
        if (!title) {
            LcUResource::FindString(kProgressTitleKey, &fallback);
            title = fallback.GetString();
        }
        m_progress = CreateProgress(title);
        // The mode counts only when the progress is created; nested calls leave it as it is.
        m_progress_end = mode;
        m_progress_stack.Clear();
        m_progress_stack.PushBack(0);
    } else if (m_progress_stack.Size() == 0) {
        // A progress kept after its last level ended.
        m_progress_stack.PushBack(0);
        m_progress->BeginSubOp(kNestedProgressWeight, title);
        m_progress_stack.PushBack(0);
    } else {
        // Directly inside a BeginSubProgress level (top entry 1) the new level gets weight 1.0;
        // inside a BeginProgress level (top entry 0) it gets 0.5.
        double weight = m_progress_stack.Back() == 1 ? kSubProgressWeight : kNestedProgressWeight;
        m_progress->BeginSubOp(weight, title);
        m_progress_stack.PushBack(0);
    }
    return m_progress;
}

LcOpProgress *LcOpState::BeginSubProgress(double weight, const unsigned short *title)
{
    if (!m_progress)
        return nullptr;
    m_progress->BeginSubOp(weight, title);
    m_progress_stack.PushBack(1);
    return m_progress;
}

void LcOpState::EndSubProgress()
{
    if (!m_progress || m_progress_stack.Size() == 0)
        return;
    m_progress->EndSubOp(1);
    m_progress_stack.PopBack();
}

void LcOpState::EndProgress()
{
    // After FinishProgress the stack is empty, so late calls from outer levels do nothing.
    if (m_progress_stack.Size() == 0)
        return;
    m_progress_stack.PopBack();
    // The outermost level has no sub-operation to close. In keep mode the progress stays with an
    // empty stack, which is how BeginProgress recognises it.
    if (m_progress_stack.Size() == 0) {
        if (m_progress_end == ePROGRESS_END_FINISH)
            FinishProgress();
    } else if (m_progress) {
        m_progress->EndSubOp(1);
    }
}

void LcOpState::FinishProgress()
{
    LcOpProgress *progress = m_progress;
    // Cleared before the destruction, so that GetProgress no longer hands out the dying object.
    m_progress = nullptr;
    m_progress_stack.Clear();
    DestroyProgress(progress);
}

LcOpProgress *LcOpState::CreateProgress(const unsigned short *)
{
    return new LcOpDummyProgress();
}

void LcOpState::DestroyProgress(LcOpProgress *progress)
{
    delete progress;
}

LcOpState *LcOpState::GetFromXMLStream(LcUXMLStream *stream)
{
    if (!stream)
        return nullptr;
    return static_cast<LcOpState *>(stream->GetUserData(LcUXMLStream::eSLOT_STATE));
}

int LcOpState::Initialise()
{
    LcUComponent::Start start(&s_component, "LcOpState", __FILE__);
    // Only the first start goes on to the components below; later ones answer 0.
    if (!start.IsFirst())
        return 0;
    LcUError::Initialise();
    LcUString::Initialise();
    LcOpScene::Initialise();
    LcOpSceneSet::Initialise();
    LcOpSelection::Initialise();
    LcOpElement::Initialise();
    LcUFileURL::Initialise();
    return 1;
}

int LcOpState::Terminate()
{
    if (!s_component.Terminate())
        return 0;
    // The reverse of the order in Initialise.
    LcUFileURL::Terminate();
    LcOpElement::Terminate();
    LcOpSelection::Terminate();
    LcOpSceneSet::Terminate();
    LcOpScene::Terminate();
    LcUString::Terminate();
    LcUError::Terminate();
    return 1;
}

int LcOpState::IsInitialised()
{
    return s_component.IsInitialised();
}

LcUComponent *LcOpState::GetComponent()
{
    return &s_component;
}
