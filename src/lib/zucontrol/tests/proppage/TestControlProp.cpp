// The control's property page driven as a host's property frame drives it,
// over a real control and real Qt widgets: fields loaded from the control,
// typed edits marking the page dirty, Apply writing exactly what was typed,
// cancel leaving the control alone, and the notification connection that
// lasts from Activate to Deactivate.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QFontMetrics>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QWidget>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "TkTestSetup.h"
#include "control/ControlTestKit.h"
#include "proppage/tkControlProp.h"
#include "proppage/tkControlPropLayout.h"
#include "resource/LcUResource.h"

using namespace controltest;

namespace
{
// Each test gets a fresh page from SetUp, with a RecordingSite attached and a plain QWidget as its
// frame, then drives it through IPropertyPage and checks the control through m_itf. Edits go from
// the Qt widgets into the page and reach the control at Apply; changes made on the control come
// back into the widgets while the page is active. RecordingSite and ChangeSink record what the
// page and the control announce, so tests can compare counts and order. A test must activate the
// page before it uses the field helpers, because they search the page window without checking for
// null. TearDown takes the page apart and then expects no live page, so a leaked page reference
// fails there.
const TkTestSetup kDisplay(nullptr, TkTestDisplay::Stop);
using Events = std::vector<std::string>;

// A property frame's site: records every status change.
class RecordingSite : public IPropertyPageSite, protected LcAuRefCounted
{
public:
    HRESULT QueryInterface(REFIID iid, void **out) override
    {
        if (!out)
            return E_POINTER;
        *out = nullptr;
        // The output is already null here, so a refused interface leaves nothing to release. A
        // reference is added on success alone, and the caller then owes one Release.
        if (iid != IID_IUnknown && iid != IID_IPropertyPageSite)
            return E_NOINTERFACE;
        *out = static_cast<IPropertyPageSite *>(this);
        AddRef();
        return S_OK;
    }
    std::uint32_t AddRef() override { return AddRefImpl(); }
    std::uint32_t Release() override
    {
        // The count is copied to a local because the object may be deleted before the return, and
        // a member could not be read after that.
        std::uint32_t n = ReleaseImpl();
        if (n == 0)
            delete this;
        return n;
    }
    HRESULT OnStatusChange(std::uint32_t flags) override
    {
        // Repeated flags are appended, not merged, so a test can count how often the page spoke.
        m_status.push_back(flags);
        return S_OK;
    }
    // The references others hold (the test's own one excluded).
    std::uint32_t Others()
    {
        // AddRef and Release together read the count, since Release returns what is left. With the
        // test and the page holding the site, the count goes 2, 3, 2 and the result is 1. The
        // caller must still own its reference, or this Release would destroy the site.
        AddRef();
        return Release() - 1;
    }
    std::vector<std::uint32_t> m_status;
};

// A host's property-change sink: the order in which properties change.
class ChangeSink : public LcAuDispatchImpl<IPropertyNotifySink>
{
public:
    ChangeSink() : LcAuDispatchImpl<IPropertyNotifySink>(kIPropertyNotifySinkTable) {}
    HRESULT OnChanged(std::int32_t id) override
    {
        m_changed.push_back(id);
        return S_OK;
    }
    // S_FALSE vetoes the change of one chosen property. The default 0 matches none of the ids 5, 3
    // and 1 that Apply writes, so a new sink lets them all through.
    HRESULT OnRequestEdit(std::int32_t id) override { return id == m_refuse ? S_FALSE : S_OK; }
    std::vector<std::int32_t> m_changed;
    std::int32_t m_refuse = 0;
};

// The getter is passed as a member pointer so that one helper reads either string property. The
// returned BSTR belongs to the caller, so it is copied and then freed.
std::string Get(ItkControl5 *control, HRESULT (ItkControl5::*getter)(BSTR *))
{
    BSTR b = nullptr;
    EXPECT_EQ((control->*getter)(&b), S_OK);
    std::string out = LcAuNarrowBstr(b);
    SysFreeString(b);
    return out;
}

bool GetShowProgress(ItkControl5 *control)
{
    VARIANT_BOOL b = VARIANT_FALSE;
    EXPECT_EQ(control->get_ShowProgress(&b), S_OK);
    // VARIANT_TRUE is -1, so a getter that answered a plain 1 fails here instead of quietly
    // reading as false in the comparison below.
    EXPECT_TRUE(b == VARIANT_TRUE || b == VARIANT_FALSE);
    return b == VARIANT_TRUE;
}

// Takes ownership of the string: it is freed here, so a BSTR may be passed once and not used
// afterwards.
std::string Text(BSTR b)
{
    std::string out = LcAuNarrowBstr(b);
    SysFreeString(b);
    return out;
}

class ControlProp : public ControlFixture
{
protected:
    void SetUp() override
    {
        ControlFixture::SetUp();
        void *p = nullptr;
        // The object is asked for as IID_IPropertyPage, which is what makes the cast from void
        // pointer below valid. The reference it returns is the fixture's own.
        ASSERT_EQ(
            LcAuClassTable::CreateInstance("TarnwickFullCtrlAPI.tkControlProp.4", IID_IPropertyPage, &p),
            S_OK);
        m_page = static_cast<IPropertyPage *>(p);
        m_site = new RecordingSite();
        ASSERT_EQ(m_page->SetPageSite(m_site), S_OK);
        m_frame = std::make_unique<QWidget>();
        m_frame->resize(600, 500);
        // Qt reports a child as visible only while its ancestors are shown, so the frame must be
        // up before a test can check the page window's visibility.
        m_frame->show();
    }
    void TearDown() override
    {
        // A test that releases the page itself sets m_page to null, and this block is then
        // skipped. Deactivate may be a second call here, so its result is not checked.
        if (m_page) {
            m_page->Deactivate();
            m_page->SetObjects(0, nullptr);
            m_page->SetPageSite(nullptr);
            m_page->Release();
        }
        if (m_site)
            m_site->Release();
        // The page window is a child of the frame, and Qt deletes children with their parent. The
        // frame therefore goes after Deactivate, so that the window is not destroyed while the
        // page still uses it.
        m_frame.reset();
        ControlFixture::TearDown();
        // Checked last, when the page, its site and the control's fixture have all been taken
        // down. A count above zero means that somebody still holds a page.
        EXPECT_EQ(tkControlProp::GetLiveCount(), 0);
    }

    // Gives the page the control and activates it in the frame.
    void ActivateOnControl()
    {
        IUnknown *objects[] = {static_cast<IDispatch *>(m_itf)};
        // The object goes in before Activate because activation loads the fields and connects to
        // the control. A page activated with no object has an empty source field and no
        // connection.
        ASSERT_EQ(m_page->SetObjects(1, objects), S_OK);
        // The same numbers are expected by the test that checks the window's geometry, so the two
        // must change together.
        const QRect rect(10, 20, 420, 330);
        ASSERT_EQ(m_page->Activate(m_frame.get(), &rect, 0), S_OK);
        ASSERT_NE(Window(), nullptr);
        Window()->show();
        ProcessEvents();
    }
    tkControlProp *Page() const { return static_cast<tkControlProp *>(m_page); }
    QWidget *Window() const { return Page()->GetPageWindow(); }
    // Widgets are found by object name, which is the layout id written in decimal; the "..."
    // button is "110", for example. An id that is not in the layout gives null.
    QLineEdit *Edit(int id) const { return Window()->findChild<QLineEdit *>(QString::number(id)); }
    QLineEdit *Source() const { return Edit(tkControlPropLayout::kSourceEdit); }
    QLineEdit *Localisation() const { return Edit(tkControlPropLayout::kLocalisationEdit); }
    QCheckBox *Progress() const
    {
        return Window()->findChild<QCheckBox *>(QString::number(tkControlPropLayout::kShowProgressCheck));
    }
    // Replaces a field's text as a user does: select all, type.
    static void Type(QLineEdit *edit, const QString &text)
    {
        edit->setFocus();
        edit->selectAll();
        // Deleting the selection first means an empty text still clears the field. On a filled
        // field this is a change of its own, so tests that count notifications use
        // QTest::keyClicks instead.
        QTest::keyClick(edit, Qt::Key_Delete);
        // One key event per character, with its text (letters outside
        // ASCII have no key code of their own).
        for (QChar ch : text) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(ch));
            QApplication::sendEvent(edit, &press);
            QApplication::sendEvent(edit, &release);
        }
    }

    // The page and the site each carry one reference owned by the fixture and given back in
    // TearDown.
    IPropertyPage *m_page = nullptr;
    RecordingSite *m_site = nullptr;
    std::unique_ptr<QWidget> m_frame;
};
} // namespace

TEST_F(ControlProp, ClassObjectMakesPagesAloneAndRefusesAggregation)
{
    void *p = nullptr;
    ASSERT_EQ(DllGetClassObject(CLSID_tkControlProp, IID_IClassFactory, &p), S_OK);
    auto *factory = static_cast<IClassFactory *>(p);
    void *page = nullptr;
    // Any non-null outer object asks for aggregation; the control serves as one here. The null
    // outer below is the accepted case.
    EXPECT_EQ(factory->CreateInstance(static_cast<IDispatch *>(m_itf), IID_IUnknown, &page),
              CLASS_E_NOAGGREGATION);
    EXPECT_EQ(page, nullptr);
    ASSERT_EQ(factory->CreateInstance(nullptr, IID_IPropertyPage, &page), S_OK);
    // Both interfaces of one page answer the same identity.
    void *sink = nullptr;
    ASSERT_EQ(static_cast<IPropertyPage *>(page)->QueryInterface(IID_IPropertyNotifySink, &sink), S_OK);
    void *unknown1 = nullptr, *unknown2 = nullptr;
    ASSERT_EQ(static_cast<IPropertyNotifySink *>(sink)->QueryInterface(IID_IPropertyPage, &unknown1), S_OK);
    EXPECT_EQ(unknown1, page);
    ASSERT_EQ(static_cast<IPropertyPage *>(page)->QueryInterface(IID_IUnknown, &unknown2), S_OK);
    // Raw addresses are compared: the identity asked for through the page must be the very pointer
    // that was handed out for the notification sink.
    EXPECT_EQ(unknown2, sink);
    EXPECT_EQ(static_cast<IPropertyPage *>(page)->QueryInterface(IID_ItkControl, &unknown1), E_NOINTERFACE);
    // Two pages live: the fixture's and this one. This one holds four references, one from
    // CreateInstance and three from the successful QueryInterface calls, which the four releases
    // below return. The refused query added none.
    EXPECT_EQ(tkControlProp::GetLiveCount(), 2);
    static_cast<IPropertyPage *>(page)->Release();
    static_cast<IPropertyPage *>(page)->Release();
    static_cast<IPropertyNotifySink *>(sink)->Release();
    static_cast<IPropertyPage *>(page)->Release();
    EXPECT_EQ(tkControlProp::GetLiveCount(), 1);
    factory->Release();
}

TEST_F(ControlProp, PageInformationComesFromTheStringTableAndTheLayout)
{
    EXPECT_EQ(m_page->GetPageInfo(nullptr), E_POINTER);
    // The shipped table beside the library gives the texts.
    ASSERT_TRUE(LcUResource::HasString("zucontrol_res_104"));
    PROPPAGEINFO info;
    ASSERT_EQ(m_page->GetPageInfo(&info), S_OK);
    EXPECT_EQ(Text(info.pszTitle), "Tarnwick Control");
    EXPECT_EQ(Text(info.pszHelpFile), "TarnwickControlHelp");
    EXPECT_EQ(Text(info.pszDocString), "TarnwickControlDS");
    EXPECT_EQ(info.dwHelpContext, 0u);
    // 250 x 200 dialog units in the layout's font: a quarter of the mean
    // letter width across, an eighth of the line height down.
    QFont font("MS Sans Serif");
    font.setPointSize(8);
    QFontMetrics metrics(font);
    // The 52 letters' width divided by 26 is twice the mean width, and adding 1 before halving
    // rounds it. A total of 338 gives 13, then 14 / 2 = 7 for a mean of 6.5.
    const int bx =
        (metrics.horizontalAdvance("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz") / 26 + 1) / 2;
    const int by = metrics.height();
    ASSERT_GT(bx, 0);
    // Adding half the divisor rounds to the nearest pixel: with bx = 7, 250 * 7 + 2 = 1752, and
    // 1752 / 4 = 438 for an exact 437.5.
    EXPECT_EQ(info.cx, (250 * bx + 2) / 4);
    EXPECT_EQ(info.cy, (200 * by + 4) / 8);
}

TEST_F(ControlProp, SiteIsKeptOnceAndReleasedByAnEmptySite)
{
    EXPECT_EQ(m_site->Others(), 1u);
    auto *other = new RecordingSite();
    // A second site is refused while one is set, and the refusal must not keep a reference, which
    // the next line checks.
    EXPECT_EQ(m_page->SetPageSite(other), E_UNEXPECTED);
    EXPECT_EQ(other->Others(), 0u);
    EXPECT_EQ(m_page->SetPageSite(nullptr), S_OK);
    EXPECT_EQ(m_site->Others(), 0u);
    EXPECT_EQ(m_page->SetPageSite(other), S_OK);
    EXPECT_EQ(other->Others(), 1u);
    // The page lets go first, so the Release below is the last one and destroys the site.
    m_page->SetPageSite(nullptr);
    other->Release();
}

TEST_F(ControlProp, ActivateLoadsTheControlsValuesAndLeavesThePageClean)
{
    ASSERT_EQ(m_itf->put_SRC(Bstr("/models/Straße 7/plant.tkd")), S_OK);
    ASSERT_EQ(m_itf->put_LocalisationCode(Bstr("deu")), S_OK);
    ASSERT_EQ(m_itf->put_ShowProgress(VARIANT_FALSE), S_OK);
    ActivateOnControl();
    EXPECT_EQ(Window()->parentWidget(), m_frame.get());
    EXPECT_EQ(Window()->geometry(), QRect(10, 20, 420, 330));
    EXPECT_EQ(Source()->text().toStdString(), "/models/Straße 7/plant.tkd");
    EXPECT_EQ(Localisation()->text().toStdString(), "deu");
    EXPECT_FALSE(Progress()->isChecked());
    // Filling the fields is not the user's typing.
    EXPECT_EQ(m_page->IsPageDirty(), S_FALSE);
    EXPECT_TRUE(m_site->m_status.empty());
    EXPECT_TRUE(Page()->IsConnected());
    // The layout's controls and texts.
    auto *browse = Window()->findChild<QPushButton *>("110");
    ASSERT_NE(browse, nullptr);
    EXPECT_EQ(browse->text(), "...");
    EXPECT_EQ(Progress()->text(), "ShowProgress");
    std::vector<std::string> labels;
    for (QLabel *label : Window()->findChildren<QLabel *>())
        labels.push_back(label->text().toStdString());
    // Qt lists children in the order they were added, so this checks the labels' order as well as
    // their texts, and an extra label would fail it.
    EXPECT_EQ(labels, (std::vector<std::string>{"SRC", "LocalisationCode"}));
    // The source field lies above the localisation field, the check box
    // below it, all at the same left edge.
    EXPECT_EQ(Source()->x(), Localisation()->x());
    EXPECT_EQ(Source()->x(), Progress()->x());
    EXPECT_LT(Source()->y(), Localisation()->y());
    EXPECT_LT(Localisation()->y(), Progress()->y());
    EXPECT_GT(browse->x(), Source()->x());

    const std::string shot = m_folder.Path() + "/proppage.png";
    ASSERT_TRUE(Window()->grab().save(QString::fromStdString(shot)));
    // TK_KEEP_SHOTS names a folder that receives a second copy, since the first lies in the test's
    // own folder. Without the variable nothing more is written.
    if (const char *keep = std::getenv("TK_KEEP_SHOTS"))
        Window()->grab().save(QString::fromUtf8(keep) + "/proppage.png");
}

TEST_F(ControlProp, EveryEditMarksThePageDirtyAndTellsTheSiteAgain)
{
    ActivateOnControl();
    QTest::keyClicks(Source(), "ab");
    EXPECT_EQ(m_page->IsPageDirty(), S_OK);
    QTest::keyClicks(Localisation(), "e");
    // The click lands 4 pixels from the left edge, on the check mark. A check box ignores clicks
    // beyond its mark and text, so the middle of a wide one could miss.
    QTest::mouseClick(Progress(), Qt::LeftButton, {}, QPoint(4, Progress()->height() / 2));
    // Two letters, one letter, one click: four changes, each told.
    EXPECT_EQ(m_site->m_status,
              (std::vector<std::uint32_t>(4, PROPPAGESTATUS_DIRTY | PROPPAGESTATUS_VALIDATE)));
    // The "..." button changes nothing.
    QTest::mouseClick(Window()->findChild<QPushButton *>("110"), Qt::LeftButton);
    EXPECT_EQ(m_site->m_status.size(), 4u);
}

TEST_F(ControlProp, ApplyWritesExactlyWhatWasTypedAndReadsBackThroughTheControl)
{
    ASSERT_EQ(m_itf->put_SRC(Bstr("/old.tkd")), S_OK);
    ActivateOnControl();
    // The starting value is read rather than assumed, so the test holds whatever the control's
    // default is.
    const bool wasShown = GetShowProgress(m_itf);
    Type(Source(), QString::fromUtf8("/data/Bühne/модель.tkd"));
    Type(Localisation(), "fra");
    QTest::mouseClick(Progress(), Qt::LeftButton, {}, QPoint(4, Progress()->height() / 2));
    // The typing above has filled the list; emptying it means that whatever is found later came
    // from Apply.
    m_site->m_status.clear();
    ASSERT_EQ(m_page->Apply(), S_OK);
    EXPECT_EQ(Get(m_itf, &ItkControl5::get_SRC), "/data/Bühne/модель.tkd");
    EXPECT_EQ(Get(m_itf, &ItkControl5::get_LocalisationCode), "fra");
    EXPECT_EQ(GetShowProgress(m_itf), !wasShown);
    // Clean again, without a word to the site; the control's echo of the
    // change refreshes the fields without dirtying the page.
    EXPECT_EQ(m_page->IsPageDirty(), S_FALSE);
    EXPECT_TRUE(m_site->m_status.empty());
    EXPECT_EQ(Source()->text().toStdString(), "/data/Bühne/модель.tkd");
}

TEST_F(ControlProp, ApplyWithoutChangesWritesAllThreeSourceFirst)
{
    ASSERT_EQ(m_itf->put_SRC(Bstr("/kept.tkd")), S_OK);
    ASSERT_EQ(m_itf->put_LocalisationCode(Bstr("eng")), S_OK);
    ActivateOnControl();
    auto *sink = new ChangeSink();
    std::uint32_t cookie = 0;
    ASSERT_EQ(m_control->AdvisePropertyNotify(static_cast<IDispatch *>(sink), &cookie), S_OK);
    ASSERT_EQ(m_page->Apply(), S_OK);
    // 5 is SRC, 3 is LocalisationCode and 1 is ShowProgress. All three are announced although no
    // value differs, so Apply does not skip unchanged fields.
    EXPECT_EQ(sink->m_changed, (std::vector<std::int32_t>{5, 3, 1}));
    EXPECT_EQ(Get(m_itf, &ItkControl5::get_SRC), "/kept.tkd");
    EXPECT_EQ(Get(m_itf, &ItkControl5::get_LocalisationCode), "eng");
    // A field the control refuses stays as typed and Apply still succeeds.
    sink->m_changed.clear();
    // The sink now vetoes LocalisationCode. The control keeps "eng" and announces no 3, while the
    // properties before and after it are still written.
    sink->m_refuse = 3;
    Type(Localisation(), "deu");
    EXPECT_EQ(m_page->Apply(), S_OK);
    EXPECT_EQ(Get(m_itf, &ItkControl5::get_LocalisationCode), "eng");
    EXPECT_EQ(Localisation()->text(), "deu");
    EXPECT_EQ(sink->m_changed, (std::vector<std::int32_t>{5, 1}));
    m_control->UnadvisePropertyNotify(cookie);
    sink->Release();
}

TEST_F(ControlProp, ALongSourcePathIsWrittenWhole)
{
    ActivateOnControl();
    std::string path = "/";
    // The path grows by 12 characters from 1: after 24 rounds it has 289, after 25 it has 301 and
    // the loop ends. The file name's 9 bring it to 310.
    while (path.size() < 300)
        path += "deep-folder/";
    path += "plant.tkd";
    ASSERT_GT(path.size(), 300u);
    Source()->setFocus();
    Source()->setText(QString::fromStdString(path));
    // Setting the text from code marks the page dirty just as typing does; it is the page's own
    // loading of the fields that does not.
    EXPECT_EQ(m_page->IsPageDirty(), S_OK);
    ASSERT_EQ(m_page->Apply(), S_OK);
    EXPECT_EQ(Get(m_itf, &ItkControl5::get_SRC), path);
}

TEST_F(ControlProp, ApplyingATypedSourceOpensThatDocument)
{
    MakeWindow();
    const std::string plant = Plant();
    ActivateOnControl();
    Type(Source(), QString::fromStdString(plant));
    // Events from the setup are dropped, so the comparison below sees those that Apply caused.
    m_sink->m_events.clear();
    ASSERT_EQ(m_page->Apply(), S_OK);
    ProcessEvents();
    EXPECT_EQ(m_sink->m_events, (Events{"OnFileDownload()", "OnFileOpen()"}));
    ASSERT_NE(m_control->GetKernel(), nullptr);
    EXPECT_FALSE(m_control->GetKernel()->IsEmpty());
    EXPECT_EQ(m_control->IsLastOpenSucceeded(), 1);
}

TEST_F(ControlProp, CancellingAfterEditsChangesNothingInTheControl)
{
    ASSERT_EQ(m_itf->put_SRC(Bstr("/before.tkd")), S_OK);
    ASSERT_EQ(m_itf->put_LocalisationCode(Bstr("enu")), S_OK);
    ASSERT_EQ(m_itf->put_ShowProgress(VARIANT_TRUE), S_OK);
    ActivateOnControl();
    Type(Source(), "/after.tkd");
    Type(Localisation(), "jpn");
    QTest::mouseClick(Progress(), Qt::LeftButton, {}, QPoint(4, Progress()->height() / 2));
    EXPECT_EQ(m_page->IsPageDirty(), S_OK);
    // The frame's Cancel deactivates the page without applying.
    ASSERT_EQ(m_page->Deactivate(), S_OK);
    // The widgets are gone with the window, so the checks from here on read the control and not
    // the fields.
    EXPECT_EQ(Window(), nullptr);
    EXPECT_EQ(Get(m_itf, &ItkControl5::get_SRC), "/before.tkd");
    EXPECT_EQ(Get(m_itf, &ItkControl5::get_LocalisationCode), "enu");
    EXPECT_TRUE(GetShowProgress(m_itf));
}

TEST_F(ControlProp, NotificationsRefreshOnlyTheirOwnField)
{
    ActivateOnControl();
    // The fields get values that the control does not hold. A notification that refreshed too much
    // would overwrite "mine" and show up at once.
    Source()->setText("mine");
    Localisation()->setText("mine");
    Progress()->setChecked(false);
    // One change and the full state expected after it. The rows build on each other: "ita" from
    // the third row is still expected in the last two, so their order matters.
    struct Case
    {
        const char *what;
        std::function<void()> change;
        const char *source;
        const char *code;
        bool shown;
    };
    const Case cases[] = {
        {"id 2", [this] { Page()->OnChanged(2); }, "mine", "mine", false},
        {"id 4", [this] { Page()->OnChanged(4); }, "mine", "mine", false},
        {"LocalisationCode", [this] { m_itf->put_LocalisationCode(Bstr("ita")); }, "mine", "ita", false},
        {"ShowProgress", [this] { m_itf->put_ShowProgress(VARIANT_TRUE); }, "mine", "ita", true},
        {"SRC", [this] { m_itf->put_SRC(Bstr("/x.tkd")); }, "/x.tkd", "ita", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        c.change();
        EXPECT_EQ(Source()->text().toStdString(), c.source);
        EXPECT_EQ(Localisation()->text().toStdString(), c.code);
        EXPECT_EQ(Progress()->isChecked(), c.shown);
    }
    EXPECT_EQ(Page()->OnRequestEdit(5), S_OK);
    // After Deactivate a notification does nothing.
    ASSERT_EQ(m_page->Deactivate(), S_OK);
    // Id 5 would refresh the source field, but that widget no longer exists; the call must succeed
    // without touching it.
    EXPECT_EQ(Page()->OnChanged(5), S_OK);
    EXPECT_EQ(Window(), nullptr);
}

TEST_F(ControlProp, DeactivateEndsTheConnectionSoThePageCanGo)
{
    ActivateOnControl();
    ASSERT_EQ(m_page->Deactivate(), S_OK);
    EXPECT_FALSE(Page()->IsConnected());
    // A second activation connects again and follows the control.
    ActivateOnControl();
    EXPECT_TRUE(Page()->IsConnected());
    m_itf->put_SRC(Bstr("/again.tkd"));
    EXPECT_EQ(Source()->text(), "/again.tkd");
    ASSERT_EQ(m_page->Deactivate(), S_OK);
    // The control keeps no reference: releasing the page's last one ends
    // it, though its objects were never taken back.
    m_page->SetPageSite(nullptr);
    // SetObjects(0, nullptr) is left out on purpose here. If the control still held the page as
    // its sink, the count below would stay at 1.
    m_page->Release();
    // Keeps TearDown from using the page that has just been destroyed.
    m_page = nullptr;
    EXPECT_EQ(tkControlProp::GetLiveCount(), 0);
    // The control lives on and its changes reach no page.
    EXPECT_EQ(m_itf->put_SRC(Bstr("/later.tkd")), S_OK);
}

TEST_F(ControlProp, WithoutObjectsThePageIsEmptyAndApplyChangesNothing)
{
    const QRect rect(0, 0, 300, 200);
    ASSERT_EQ(m_page->Activate(m_frame.get(), &rect, 0), S_OK);
    EXPECT_FALSE(Page()->IsConnected());
    EXPECT_TRUE(Source()->text().isEmpty());
    // A page that already has its window refuses a second activation; Deactivate has to come
    // first.
    EXPECT_EQ(m_page->Activate(m_frame.get(), &rect, 0), E_UNEXPECTED);
    QTest::keyClicks(Source(), "/x.tkd");
    EXPECT_EQ(m_page->IsPageDirty(), S_OK);
    EXPECT_EQ(m_page->Apply(), S_OK);
    BSTR src = nullptr;
    m_itf->get_SRC(&src);
    // SRC was not set in this test, so it reads as a null BSTR, and there is nothing to free. The
    // typed path would appear here if Apply had reached the control.
    EXPECT_EQ(src, nullptr);
    // A count above zero needs an array. Null goes with a count of 0, which is how TearDown takes
    // the objects back.
    EXPECT_EQ(m_page->SetObjects(2, nullptr), E_POINTER);
}

TEST_F(ControlProp, ShowAndMoveNeedTheWindow)
{
    const QRect to(30, 40, 350, 260);
    EXPECT_EQ(m_page->Show(5), E_UNEXPECTED);
    EXPECT_EQ(m_page->Move(&to), E_UNEXPECTED);
    ActivateOnControl();
    EXPECT_EQ(m_page->Move(nullptr), E_POINTER);
    ASSERT_EQ(m_page->Move(&to), S_OK);
    EXPECT_EQ(Window()->geometry(), to);
    // Show(0) hides the window and Show(5) brings it back; neither destroys it, so the same window
    // is checked both times.
    ASSERT_EQ(m_page->Show(0), S_OK);
    EXPECT_FALSE(Window()->isVisible());
    ASSERT_EQ(m_page->Show(5), S_OK);
    EXPECT_TRUE(Window()->isVisible());
    ASSERT_EQ(m_page->Deactivate(), S_OK);
    EXPECT_EQ(m_page->Show(5), E_UNEXPECTED);
}

TEST_F(ControlProp, KeysGoToThePagesOwnHandling)
{
    EXPECT_EQ(m_page->TranslateAccelerator(nullptr), E_POINTER);
    ActivateOnControl();
    Source()->setFocus();
    // The page window's own focus widget is asked, not the application's, so the result does not
    // depend on the frame being the active window.
    ASSERT_EQ(Window()->focusWidget(), Source());
    // Tab moves to the next control of the page.
    QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
    EXPECT_EQ(m_page->TranslateAccelerator(&tab), S_OK);
    EXPECT_EQ(Window()->focusWidget(), Window()->findChild<QPushButton *>("110"));
    // A letter reaches the focused field.
    Localisation()->setFocus();
    QKeyEvent letter(QEvent::KeyPress, Qt::Key_Q, Qt::NoModifier, "q");
    EXPECT_EQ(m_page->TranslateAccelerator(&letter), S_OK);
    EXPECT_EQ(Localisation()->text(), "q");
    // Other events are not the page's.
    QEvent other(QEvent::UpdateRequest);
    // S_FALSE tells the frame that the page did not use the event; the two keys above were
    // answered with S_OK.
    EXPECT_EQ(m_page->TranslateAccelerator(&other), S_FALSE);
}

TEST_F(ControlProp, HelpOpensTheHelpFileInTheGivenFolder)
{
    std::vector<std::string> opened;
    // The opener belongs to the class, not to this page, and it captures a local by reference. It
    // must be reset before the test ends, or a later Help call would write to a dead vector.
    tkControlProp::SetHelpOpener([&](const std::string &path) {
        opened.push_back(path);
        return true;
    });
    EXPECT_EQ(m_page->Help(reinterpret_cast<const unsigned short *>(u"/usr/share/help")), S_OK);
    tkControlProp::SetHelpOpener(nullptr);
    // The path is the given folder, a slash and the same help file name that GetPageInfo reports,
    // with no extension added.
    EXPECT_EQ(opened, (std::vector<std::string>{"/usr/share/help/TarnwickControlHelp"}));
}

TEST_F(ControlProp, TheControlsConnectionPointsServeEventsAndPropertyChanges)
{
    void *p = nullptr;
    ASSERT_EQ(m_itf->QueryInterface(IID_IConnectionPointContainer, &p), S_OK);
    // Adopt takes over the reference that QueryInterface added, so the container is released when
    // the pointer goes out of scope.
    LcAuPtr<IConnectionPointContainer> container =
        LcAuPtr<IConnectionPointContainer>::Adopt(static_cast<IConnectionPointContainer *>(p));
    // Starts as a non-null marker that is not dereferenced, so the null found afterwards proves
    // that the failed search wrote to it.
    IConnectionPoint *none = reinterpret_cast<IConnectionPoint *>(1);
    EXPECT_EQ(container->FindConnectionPoint(IID_IPropertyPage, &none), CONNECT_E_NOCONNECTION);
    EXPECT_EQ(none, nullptr);
    EXPECT_EQ(container->FindConnectionPoint(IID_IPropertyNotifySink, nullptr), E_POINTER);

    IConnectionPoint *changes = nullptr;
    ASSERT_EQ(container->FindConnectionPoint(IID_IPropertyNotifySink, &changes), S_OK);
    IID iid{};
    EXPECT_EQ(changes->GetConnectionInterface(&iid), S_OK);
    EXPECT_EQ(iid, IID_IPropertyNotifySink);
    auto *sink = new ChangeSink();
    std::uint32_t cookie = 0;
    ASSERT_EQ(changes->Advise(static_cast<IDispatch *>(sink), &cookie), S_OK);
    m_itf->put_LocalisationCode(Bstr("eng"));
    EXPECT_EQ(sink->m_changed, (std::vector<std::int32_t>{3}));
    EXPECT_EQ(changes->Unadvise(cookie), S_OK);
    // The cookie is spent after the first Unadvise, so using it again finds no connection.
    EXPECT_EQ(changes->Unadvise(cookie), CONNECT_E_NOCONNECTION);
    m_itf->put_LocalisationCode(Bstr("deu"));
    // The second change of the code is not recorded: the size stays 1, which shows that the
    // connection has really ended.
    EXPECT_EQ(sink->m_changed.size(), 1u);
    sink->Release();
    changes->Release();

    IConnectionPoint *events = nullptr;
    ASSERT_EQ(container->FindConnectionPoint(IID__ItkControlEvents, &events), S_OK);
    auto *second = new RecordingSink();
    ASSERT_EQ(events->Advise(static_cast<IDispatch *>(second), &cookie), S_OK);
    m_itf->put_SRC(Bstr(""));
    // This sink was connected through the connection point alone, so the event proves that the
    // control's events travel that way too.
    EXPECT_EQ(second->m_events, (Events{"OnFileError(3)"}));
    EXPECT_EQ(events->Unadvise(cookie), S_OK);
    events->Release();
    second->Release();
}
