// The frame's add-hyperlink command through the link dialog: the link it
// adds to the selected item carries the category typed in the dialog, with
// the name and address entered; cancel adds nothing.
#include <QApplication>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QLineEdit>
#include <QTimer>

#include "../frame/FrameTestKit.h"
#include "attrdlg/LcOmEditLinkDialog.h"
#include "hyperlink/LcOaURLDefVector.h"
#include "name/LcOaName.h"
#include "override/LcOpHyperlinksOverrideElement.h"
#include "partition/LcOaPartition.h"
#include "scene/LcOaExGroup.h"
#include "standard/LcOpSelectionElement.h"
#include "state/LcOpAutoLock.h"

namespace
{

// How long the test waits for the dialog on a loaded machine.
constexpr int kGuardMs = 60000;

// The kernel hands out UTF-16 as unsigned short, read here up to its terminating zero. Null
// becomes an empty string, so a link without a name or address fails a comparison instead of being
// read through null.
std::u16string Text(const unsigned short *text)
{
    return text ? std::u16string(reinterpret_cast<const char16_t *>(text)) : std::u16string();
}

// Runs action on the link dialog once it shows (or closes any modal window
// when the guard runs out).
void WhenLinkDialog(std::function<void(LcOmEditLinkDialog *)> action, int *ran)
{
    // Set this up before the call that opens the dialog: that call returns only when the dialog
    // has closed, so the timer has to fire from the dialog's own event loop.
    auto *timer = new QTimer;
    auto deadline = std::make_shared<QDeadlineTimer>(kGuardMs);
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, action, ran, deadline] {
        auto *dialog = dynamic_cast<LcOmEditLinkDialog *>(QApplication::activeModalWidget());
        if (!dialog && !deadline->hasExpired())
            return;
        // The timer is stopped before action runs, since action may process events and a further
        // tick would run it a second time.
        timer->stop();
        timer->deleteLater();
        if (dialog) {
            ++*ran;
            action(dialog);
        } else if (QWidget *modal = QApplication::activeModalWidget()) {
            // On this path ran stays unchanged, so the caller's check of the count fails instead
            // of the test hanging.
            modal->close();
        }
    });
    timer->start();
}

// Gives each test a document whose root partition holds one group, with that group's first
// instance already selected as the target of the command.
class FrameAddLink : public frametest::FrameFixture
{
protected:
    void SetUp() override
    {
        FrameFixture::SetUp();
        m_partition = new LcOaPartition;
        // This reference is the fixture's own and is paired with the Unref in TearDown.
        m_partition->Ref();
        m_item = new LcOaExGroup;
        m_partition->AddChild(m_item);
        m_partition->Update(LcOaPartition::eUPDATE_ALL);
        m_document->SetRootPartition(m_partition);
        LcOpAutoLock lock(LcOpSelectionElement::GetClass(), m_document.get(), 0u);
        ASSERT_TRUE(lock.IsLocked());
        LcOpSelectionElement::Edit(m_document.get(), lock)->Edit()->AddPath(m_item->GetFirstInstance());
    }
    void TearDown() override
    {
        // The frame goes first, while the document still has its scene; only then is the root
        // detached and the fixture's reference dropped.
        m_frame.reset();
        if (m_document)
            m_document->SetRootPartition(nullptr);
        if (m_partition)
            m_partition->Unref();
        FrameFixture::TearDown();
    }
    const LcOaURLDefVector *Links() const
    {
        return LcOpHyperlinksOverrideElement::GetHyperlinks(m_document.get(), m_item->GetFirstInstance(), 1);
    }

    LcOaPartition *m_partition = nullptr;
    LcOaExGroup *m_item = nullptr;
};

TEST_F(FrameAddLink, TheLinkDialogsCategoryReachesTheNewLink)
{
    LcOmFrame *frame = MakeFrame();
    int ran = 0;
    // The second argument counts across both runs, so it must read 1 after the cancelled one and 2
    // after the accepted one.
    WhenLinkDialog([](LcOmEditLinkDialog *dialog) { dialog->OnCancel(); }, &ran);
    frame->OnAddLink();
    ASSERT_EQ(ran, 1);
    EXPECT_TRUE(Links() == nullptr || Links()->Size() == 0) << "cancel adds nothing";

    WhenLinkDialog(
        [](LcOmEditLinkDialog *dialog) {
            qobject_cast<QLineEdit *>(dialog->GetControl(LcOmEditLinkDialog::eIDC_NAME))->setText("Notes");
            qobject_cast<QLineEdit *>(dialog->GetControl(LcOmEditLinkDialog::eIDC_URL))
                ->setText("http://links.example/notes");
            dialog->GetCategoryBox()->setEditText("Reviews");
            dialog->OnOK();
        },
        &ran);
    frame->OnAddLink();
    ASSERT_EQ(ran, 2);
    ASSERT_NE(Links(), nullptr);
    // Exactly one link also proves that the cancelled run left nothing behind.
    ASSERT_EQ(Links()->Size(), 1);
    const LcOaURLDef *link = Links()->Get(0);
    EXPECT_EQ(Text(link->GetName()), u"Notes");
    EXPECT_EQ(Text(link->GetURL()), u"http://links.example/notes");
    ASSERT_NE(link->GetCategory(), nullptr);
    EXPECT_EQ(Text(link->GetCategory()->GetUserNameA()), u"Reviews");
}

} // namespace
