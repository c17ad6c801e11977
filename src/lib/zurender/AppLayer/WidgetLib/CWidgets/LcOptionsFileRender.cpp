/*
 * Lets the user choose a file type, name and size, and renders the current session view into that
 * file. The type list, the file dialog's filters and the render step share one table and are tied
 * together by its index. The size lives in two members; the edit boxes are copied into them by
 * Validate and rewritten from them by Refresh. A render changes variables of the view for its own
 * needs, so OnRender reads them first and puts them back afterwards. Without a session view the
 * controls are disabled and OnRender refuses to run.
 */
#include "CWidgets/LcOptionsFileRender.h"

#include "Api/LcApplication.h"
#include "Api/LcWidget.h"
#include "CWidgets/LcCustomiseQTVR.h"
#include "CWidgets/LfRenderFileTypes.h"
#include "CWidgets/LfRenderViewToFile.h"
#include "PrintUtils/LcLetterFilter.h"
#include "PrintUtils/LfDialogNumber.h"
#include "PrintUtils/LfNotifyText.h"
#include "Utils/LcResourceScope.h"
#include "Utils/LfDialogFont.h"
#include "Utils/LfTexts.h"

#include "lisesman.h"
#include "lisystem.h"

#include <QComboBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace
{
constexpr LtNat32 kViewMethod = 0xB08014, kViewWidth = 0xB08015, kViewHeight = 0xB08016,
                  kViewDriver = 0xB08017, kViewDevice = 0xB08018;
// The movie module's control for the method its frames render with.
constexpr LtNat32 kMovieFrameMethod = 0x50000C;
constexpr LtNat32 kPanoramaMethod = 0x500001, kObjectMovieMethod = 0x500002;
constexpr int kLeastSide = 1, kMostSide = 8912;

// One entry of the type list. The extension includes its dot, and the driver is null for the movie
// types, which are rendered by method instead.
struct Type
{
    const char *text;
    const char *extension;
    const char *driver;
};
// The position of an entry is its index in the combo box and among the file dialog's filters, and
// it is compared with kPanorama, kObjectMovie and kTypeCount. Reordering or adding entries means
// keeping those constants in step.
constexpr Type kTypes[] = {{"Windows Bitmap", ".bmp", "lidrvbmp"}, {"PostScript", ".ps", "lidrvps"},
                           {"Targa", ".tga", "lidrvtga"},          {"Tiff", ".tif", "lidrvtif"},
                           {"Rayloom Image", ".rli", "lidrvrli"},  {"QTVR Panoramic Movie", ".mov", nullptr},
                           {"QTVR Object Movie", ".mov", nullptr}};
constexpr unsigned kTipped[] = {50000, 50001, 50002, 50003, 50009, 50007, 50004};

// Brings a side into the range 1 to 8912: 0 becomes 1, 640 stays and 10000 becomes 8912.
int HeldSide(int value)
{
    return value < kLeastSide ? kLeastSide : value > kMostSide ? kMostSide : value;
}

// A view variable read before the render, to be put back after it.
struct Kept
{
    LtNat32 code;
    LtData value;
    // Stays false when the view has no such value, and the variable is then not written back.
    bool read;
};
} // namespace

LcOptionsFileRender::LcOptionsFileRender(QWidget *parent) : LcDialog(parent)
{
    LcMsgMap::LFM_ModifyStyle(0, 0x80);
    m_types = new QComboBox(this);
    m_fileName = new QLineEdit(this);
    m_widthEdit = new QLineEdit(this);
    m_heightEdit = new QLineEdit(this);
    m_browse = new QPushButton(this);
    m_render = new QPushButton(this);
    m_movieSettings = new QPushButton(this);
    // The captions have no members; Init finds them again by the ids 50077 and 50076 given below.
    auto *widthCaption = new QLabel(this), *heightCaption = new QLabel(this);
    const std::pair<QWidget *, unsigned> ids[] = {{m_types, kTypeList},
                                                  {m_fileName, kFileName},
                                                  {m_widthEdit, kWidth},
                                                  {m_heightEdit, kHeight},
                                                  {m_browse, kBrowse},
                                                  {m_render, kRender},
                                                  {m_movieSettings, kMovieSettings},
                                                  {widthCaption, 50077},
                                                  {heightCaption, 50076}};
    for (const auto &[w, id] : ids)
        LfSetControlId(w, id);
    auto *grid = new QGridLayout(this);
    grid->addWidget(m_types, 0, 0, 1, 3);
    grid->addWidget(m_fileName, 1, 0, 1, 2);
    grid->addWidget(m_browse, 1, 2);
    grid->addWidget(widthCaption, 2, 0);
    grid->addWidget(m_widthEdit, 2, 1, 1, 2);
    grid->addWidget(heightCaption, 3, 0);
    grid->addWidget(m_heightEdit, 3, 1, 1, 2);
    grid->addWidget(m_movieSettings, 4, 1);
    grid->addWidget(m_render, 5, 1);
    auto *letters = new LcLetterFilter(this);
    letters->Watch(m_widthEdit);
    letters->Watch(m_heightEdit);
    // Typed sizes are taken over when the focus leaves, not at each key, so a half-typed number is
    // not corrected while the user is still typing.
    letters->OnFocusOut([this] { Validate(); });
    connect(m_browse, &QPushButton::clicked, this, [this] { OnBrowse(); });
    connect(m_render, &QPushButton::clicked, this, [this] { OnRender(); });
    connect(m_movieSettings, &QPushButton::clicked, this, [this] { OnMovieSettings(); });
    connect(m_types, &QComboBox::currentIndexChanged, this, [this] { Refresh(); });
}

LcOptionsFileRender::~LcOptionsFileRender() = default;

// Makes the panel and hands it to the widget. It returns 0 on success, 0x40000006 when memory runs
// out and 0x40000002 when there is no widget or the window cannot be created. Until SetWindow the
// panel belongs to this method, which is why a failed Create deletes it.
long LcOptionsFileRender::CreateForWidget(LcWidget *widget, void *parent, const char *title, unsigned,
                                          unsigned, unsigned)
{
    if (!widget)
        return 0x40000002;
    widget->SetBaseType(14);
    LcOptionsFileRender *panel = nullptr;
    try {
        panel = new LcOptionsFileRender;
    } catch (const std::bad_alloc &) {
        return 0x40000006;
    }
    if (!panel->Create(kTemplate, static_cast<QWidget *>(parent))) {
        delete panel;
        return 0x40000002;
    }
    panel->setWindowTitle(QString::fromUtf8(title ? title : ""));
    panel->Init();
    widget->SetWindow(panel);
    return 0;
}

void LcOptionsFileRender::Init()
{
    LcResourceScope scope;
    m_browse->setText(LfNotifyText(9361));
    static_cast<QLabel *>(LfControl(this, 50077))->setText(LfNotifyText(9362));
    static_cast<QLabel *>(LfControl(this, 50076))->setText(LfNotifyText(9363));
    m_render->setText(LfNotifyText(9364));
    m_movieSettings->setText(LfNotifyText(9368));
    for (unsigned id : kTipped)
        ToolTipAddTool(LfControl(this, id), LfGetWidgetHelpString(58, static_cast<int>(id)));
    // Adding the first item to an empty combo box already changes its current index and would call
    // Refresh halfway through. The signals are held back, and Refresh is called once at the end
    // instead.
    const QSignalBlocker quiet(m_types);
    m_types->clear();
    for (const Type &t : kTypes)
        m_types->addItem(QString::fromUtf8(t.text));
    m_types->setCurrentIndex(0);
    Refresh();
}

// Takes over the typed sizes. Text that is not a number leaves the stored side unchanged, and
// Refresh then puts that side back in the box. A typed 20000 is stored and shown as 8912.
void LcOptionsFileRender::Validate()
{
    int value = 0;
    if (LfReadInt(m_widthEdit->text().left(256).toStdString(), value))
        m_width = HeldSide(value);
    if (LfReadInt(m_heightEdit->text().left(256).toStdString(), value))
        m_height = HeldSide(value);
    Refresh();
}

// Shows the stored sizes, so text that Validate has not yet taken over is replaced. The movie
// settings button appears for the object movie type alone.
void LcOptionsFileRender::Refresh()
{
    m_widthEdit->setText(QString::number(m_width));
    m_heightEdit->setText(QString::number(m_height));
    m_movieSettings->setVisible(m_types->currentIndex() == static_cast<int>(kObjectMovie));
    const bool live = m_sessionView != nullptr;
    // Direct children are enough, since disabling a widget also disables the widgets inside it,
    // such as the parts of the combo box.
    for (QWidget *child : findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
        child->setEnabled(live);
    update();
}

void LcOptionsFileRender::OnBrowse()
{
    QStringList filters;
    // Builds filters such as "Windows Bitmap (*.bmp)" in table order, so that a filter's position
    // is also its type index. The two movie types share .mov and differ by their text.
    for (const Type &t : kTypes)
        filters << QStringLiteral("%1 (*%2)").arg(QString::fromUtf8(t.text), QString::fromUtf8(t.extension));
    // An empty selection gives index -1, which is raised to 0 before it is used on the filters and
    // the table.
    const int index = std::max(0, m_types->currentIndex());
    QFileDialog dialog(this);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilters(filters);
    dialog.selectNameFilter(filters[index]);
    dialog.setDefaultSuffix(QString::fromUtf8(kTypes[index].extension).mid(1));
    dialog.selectFile(m_fileName->text());
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    m_fileName->setText(dialog.selectedFiles().first());
    // The filter picked in the dialog becomes the selected type, and the index change runs Refresh
    // through the signal. A filter not found in the list gives -1 and leaves the type as it was.
    const int chosen = static_cast<int>(filters.indexOf(dialog.selectedNameFilter()));
    if (chosen >= 0)
        m_types->setCurrentIndex(chosen);
}

// Renders the view to the named file and returns the renderer's result. It returns 0x40000002
// before touching the view when the view, the name, a valid type, the application or the needed
// driver is missing.
unsigned LcOptionsFileRender::OnRender()
{
    const int index = m_types->currentIndex();
    // The name is taken whole.
    const std::string name = m_fileName->text().toStdString();
    LcApplication *app = LfApp();
    if (!m_sessionView || name.empty() || index < 0 || index >= static_cast<int>(kTypeCount) || !app)
        return 0x40000002;
    const bool movie = index == static_cast<int>(kPanorama) || index == static_cast<int>(kObjectMovie);
    void *driver = nullptr;
    if (!movie) {
        driver = RenderFileDriverByName(kTypes[index].driver);
        if (!driver) {
            app->Notify(kRenderNoticeNoDriver, const_cast<char *>(kTypes[index].driver), nullptr, nullptr);
            return 0x40000002;
        }
    }
    // The order matters: the movie branch below reads the view's method as kept[1]. The values are
    // collected before the first write to the view.
    Kept kept[] = {{kViewDriver, {}, false},
                   {kViewMethod, {}, false},
                   {kViewDevice, {}, false},
                   {kViewWidth, {}, false},
                   {kViewHeight, {}, false}};
    for (Kept &k : kept)
        k.read = LiEntityGetVariable(m_sessionView, k.code, &k.value) == 0;
    if (movie) {
        // The frames render with the view's own method.
        if (kept[1].read) {
            // The view's method is about to be replaced by a movie method, so its own one is first
            // handed to the movie module as the method for the frames.
            const LtData own = RlDataNat32(kept[1].value.value.n32, LtTypeEnum);
            LiControlSet(kMovieFrameMethod, &own);
        }
        const LtData method = RlDataNat32(
            index == static_cast<int>(kPanorama) ? kPanoramaMethod : kObjectMovieMethod, LtTypeEnum);
        LiEntitySetVariable(m_sessionView, kViewMethod, &method);
    }
    // The result is held until the loop below has restored the view. Returning early from here on
    // would leave a movie method set on the view.
    const unsigned result = LfRenderViewToFile(m_sessionView, driver, movie, m_width, m_height, name, this);
    for (const Kept &k : kept)
        if (k.read) {
            LtData value = k.value;
            // A view without a device keeps none.
            if (k.code == kViewDevice && !value.value.ptr)
                value = RlDataPointer(reinterpret_cast<void *>(uintptr_t{1}));
            LiEntitySetVariable(m_sessionView, k.code, &value);
        }
    return result;
}

void LcOptionsFileRender::OnMovieSettings()
{
    LcCustomiseQTVR::RunOnKitControls(this, static_cast<const QFont *>(Font()));
}

// Forgets the view when it is deleted, so that a later render cannot use it, and disables the
// controls. Other entities just pass on to the base class.
unsigned LcOptionsFileRender::LFM_DeleteEntity(_LtEntity *entity, const char *name)
{
    if (entity && entity == m_sessionView) {
        m_sessionView = nullptr;
        Refresh();
    }
    return LcDialog::LFM_DeleteEntity(entity, name);
}

unsigned LcOptionsFileRender::LFM_SetSessionView(_LtEntity *view, int)
{
    // Takes the size from the new view, held to the allowed range; a side that cannot be read
    // keeps its former value. A null view keeps both sides and disables the panel.
    m_sessionView = view;
    if (view) {
        LtData w{}, h{};
        if (LiEntityGetVariable(view, kViewWidth, &w) == 0)
            m_width = HeldSide(static_cast<int>(w.value.n32));
        if (LiEntityGetVariable(view, kViewHeight, &h) == 0)
            m_height = HeldSide(static_cast<int>(h.value.n32));
    }
    Refresh();
    return 0;
}

unsigned LcOptionsFileRender::LFM_SetFont(void *font)
{
    LcDialog::LFM_SetFont(font);
    // A null font still reaches the base class but is not applied to the controls.
    if (font)
        LfSetDialogFont(this, static_cast<const QFont *>(font), 1);
    return 0;
}
