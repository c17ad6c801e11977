// The desktop layer's localised modal dialogs.
#include "dialog/LcOmWin32LocaleDlgCreator.h"

#include <QApplication>
#include <QMetaObject>
#include <QThread>

#include <functional>

#include "attribute/LcOaExPublishAttribute.h"
#include "dialog/LcOmWin32CullingDlg.h"
#include "dialog/LcOmWin32InputBoxDlg.h"
#include "dialog/LcOmWin32PasswordDlg.h"
#include "dialog/LcOmWin32PublishDlg.h"
#include "dialog/LcOmWin32XRefDlg.h"
#include "error/LcUComponent.h"
#include "registry/LcUSysRegistry.h"
#include "scene/LcOpSceneProps.h"
#include "standard/LcOpCullingElement.h"
#include "standard/LcOpCurrentViewElement.h"
#include "state/LcOpAutoLock.h"
#include "state/LcOpState.h"
#include "string/LcUWideStringBuffer.h"
#include "text/LcOmWin32BasicString.h"

namespace
{

LcUComponent s_component;

// Runs the dialog call on the user-interface thread (waiting for it when
// called from another thread); 0 without an application object.
int OnGuiThread(const std::function<void()> &call)
{
    QCoreApplication *application = QCoreApplication::instance();
    // A QCoreApplication that is not a QApplication cannot show widgets, so it counts as no
    // application.
    if (!application || !qobject_cast<QApplication *>(application))
        return 0;
    // A blocking queued call to the thread's own event loop would deadlock, so the call is made
    // directly there. From another thread the wait also keeps the caller's locals alive, which the
    // lambdas below capture by reference. That thread must not hold anything the user-interface
    // thread needs in order to go on.
    if (QThread::currentThread() == application->thread())
        call();
    else
        QMetaObject::invokeMethod(application, call, Qt::BlockingQueuedConnection);
    return 1;
}

LcUWideString ToWide(const QString &text)
{
    return LcUWideString(reinterpret_cast<const unsigned short *>(text.utf16()));
}

} // namespace

int LcOmWin32LocaleDlgCreator::Initialise()
{
    // The two services are started only when the component's own Initialise answers non-zero, and
    // Terminate below stops them under the matching condition, in reverse order.
    if (s_component.Initialise("LcOmWin32PublishDlg", nullptr)) {
        LcOmWin32BasicString::Initialise();
        LcUSysRegistry::Initialise();
    }
    return s_component.IsInitialised();
}

int LcOmWin32LocaleDlgCreator::Terminate()
{
    if (s_component.Terminate()) {
        LcUSysRegistry::Terminate();
        LcOmWin32BasicString::Terminate();
    }
    return s_component.IsInitialised();
}

int LcOmWin32LocaleDlgCreator::IsInitialised()
{
    return s_component.IsInitialised();
}

LcUComponent *LcOmWin32LocaleDlgCreator::GetComponent()
{
    return &s_component;
}

void LcOmWin32LocaleDlgCreator::SetDlgFont(QWidget *dialog)
{
    LcOmWin32LocaleDlg::SetDlgFont(dialog);
}

int LcOmWin32LocaleDlgCreator::DoOnFilePublish(const LcOmResourceModule *module,
                                               LcOaExPublishAttribute *attribute)
{
    if (!attribute)
        return 0;
    // Stays 0 when OnGuiThread cannot run the lambda, so a missing application looks like a
    // cancel. The dialog is created and destroyed inside the lambda, which keeps the widget on the
    // user-interface thread.
    int result = 0;
    OnGuiThread([&] {
        LcOmWin32PublishDlg dialog(module, attribute, QApplication::activeWindow());
        result = dialog.DoModal() == LcOmWin32LocaleDlg::eIDOK ? 1 : 0;
    });
    return result;
}

int LcOmWin32LocaleDlgCreator::DoPublishGUI(const LcOmResourceModule *module,
                                            const LcOaPublishAttribute *attribute,
                                            LcUWideStringBuffer *password, LcUWideString fileName)
{
    int result = 0;
    OnGuiThread([&] {
        QString typed;
        // With an attribute, the publish dialog shows the document's properties, and a null
        // password buffer leaves its password edit disabled. Without one there is nothing to show,
        // so only the password is asked for.
        if (attribute) {
            LcOmWin32PublishDlg dialog(module, attribute, password != nullptr, QApplication::activeWindow());
            result = dialog.DoModal() == LcOmWin32LocaleDlg::eIDOK ? 1 : 0;
            typed = dialog.GetPassword();
        } else {
            LcOmWin32PasswordDlg dialog(LcOmWin32PasswordDlg::eENTER, module, QString(),
                                        fileName.IsEmpty() ? nullptr : fileName.GetString(),
                                        QApplication::activeWindow());
            result = dialog.DoModal() == LcOmWin32LocaleDlg::eIDOK ? 1 : 0;
            typed = dialog.GetPassword();
        }
        // The buffer is written only after OK; a cancel leaves the caller's content as it was.
        if (result && password)
            password->SetString(reinterpret_cast<const unsigned short *>(typed.utf16()), int(typed.size()));
        // typed outlives the dialog, whose own copy is handled by the dialog itself, so its
        // characters are overwritten here once the buffer has been set.
        typed.fill(QChar(0));
    });
    return result;
}

int LcOmWin32LocaleDlgCreator::DoCullingOptions(const LcOmResourceModule *, LcOpState *state)
{
    if (!state)
        return 0;
    // A state without a culling element gets one first, so that the dialog has values to start
    // from. The lock ends with this block and is not held while the dialog is open. A cancel later
    // on does not remove the new element.
    if (!LcOpCullingElement::Get(state)) {
        LcOpAutoLock lock(LcOpCullingElement::GetClass(), state, 0);
        if (lock.IsLocked())
            LcOpCullingElement::Edit(state, lock);
    }
    // Fetched again because the block above may just have made it; it is still null when the lock
    // was refused, and the call then gives up before showing a dialog.
    const LcOpCullingElement *element = LcOpCullingElement::Get(state);
    if (!element)
        return 0;
    // The values are copied, so the dialog works on its own set and the state stays unchanged
    // until OK.
    LcOmWin32CullingDlg::Values values;
    values.m_area = element->GetAreaCullThreshold();
    values.m_near = element->GetMaxNearDistance();
    values.m_far = element->GetMinFarDistance();
    values.m_backface = int(element->GetBackfaceCull());
    // Both distances stay 0 when the state has no current view.
    double cameraNear = 0.0, cameraFar = 0.0;
    if (const LcOpCurrentViewElement *view = LcOpCurrentViewElement::Get(state)) {
        cameraNear = view->GetViewPoint().GetCamera().GetNear();
        cameraFar = view->GetViewPoint().GetCamera().GetFar();
    }
    LcOmWin32CullingDlg::Values defaults;
    {
        // The standard thresholds come from a temporary set of default scene properties in metres
        // and are copied out before that set is destroyed. The backface mode is not among them, so
        // defaults keeps its initial one.
        LcOpSceneProps props;
        props.AddDefaultSceneProps(LcOaUnit::eMETRES);
        if (const LcOpCullingElement *standard = props.GetCullingElement()) {
            defaults.m_area = standard->GetAreaCullThreshold();
            defaults.m_near = standard->GetMaxNearDistance();
            defaults.m_far = standard->GetMinFarDistance();
        }
    }

    int result = 0;
    LcOmWin32CullingDlg::Values chosen;
    OnGuiThread([&] {
        LcOmWin32CullingDlg dialog(values, defaults, cameraNear, cameraFar, QApplication::activeWindow());
        result = dialog.DoModal() == LcOmWin32LocaleDlg::eIDOK ? 1 : 0;
        chosen = dialog.GetValues();
    });
    // Covers both a cancel and a missing application; the state's values are not written in either
    // case.
    if (!result)
        return 0;
    // A new lock is taken and the element obtained again through Edit, rather than through the
    // const pointer read before the dialog ran. If the lock is refused, the choices are dropped
    // and the answer is 0 although the user pressed OK.
    LcOpAutoLock lock(LcOpCullingElement::GetClass(), state, 0);
    LcOpCullingElement *edit = lock.IsLocked() ? LcOpCullingElement::Edit(state, lock) : nullptr;
    if (!edit)
        return 0;
    edit->SetAreaCullThreshold(chosen.m_area);
    edit->SetBackfaceCull(ZuglContext::BackfaceCull(chosen.m_backface));
    edit->SetMaxNearDistance(chosen.m_near);
    edit->SetMinFarDistance(chosen.m_far);
    return 1;
}

LcOpPlugin::XrefStatus LcOmWin32LocaleDlgCreator::DoResolveXRef(const LcOmResourceModule *,
                                                                const unsigned short *,
                                                                const unsigned short *reference,
                                                                LcUWideStringBuffer *location, QWidget *owner)
{
    // This is the answer when the lambda cannot run.
    LcOpPlugin::XrefStatus status = LcOpPlugin::eXREF_FAILED;
    OnGuiThread([&] {
        // The inner block destroys the dialog before the owner is enabled again. The owner must
        // stay alive until then, since it is used after the dialog closes.
        if (owner)
            owner->setEnabled(false);
        {
            LcOmWin32XRefDlg dialog(reference, owner ? owner : QApplication::activeWindow());
            QString chosen;
            // The number Run returns is cast straight to the status, so the dialog's codes must
            // keep the values of XrefStatus.
            status = LcOpPlugin::XrefStatus(dialog.Run(&chosen));
            // Any other status leaves location untouched, so callers must check the status before
            // reading it.
            if (status == LcOpPlugin::eXREF_RESOLVED && location)
                location->SetString(reinterpret_cast<const unsigned short *>(chosen.utf16()),
                                    int(chosen.size()));
        }
        if (owner)
            owner->setEnabled(true);
    });
    return status;
}

LcUWideString LcOmWin32LocaleDlgCreator::DoInputBox(const LcOmResourceModule *, const unsigned short *prompt,
                                                    const unsigned short *initial,
                                                    const unsigned short *title)
{
    LcUWideString text;
    OnGuiThread([&] {
        LcOmWin32InputBoxDlg dialog(prompt, initial, title, QApplication::activeWindow());
        if (dialog.DoModal() == LcOmWin32LocaleDlg::eIDOK)
            text = ToWide(dialog.GetText());
        else
            text = ToWide(QString(QStringLiteral("")));
    });
    // Without an application the lambda never assigns text. A null text is replaced by an empty
    // one, so that case gives the same answer as a cancel.
    if (text.IsNull())
        text = ToWide(QStringLiteral(""));
    return text;
}
