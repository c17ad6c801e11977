/*
 * Renders the current session view to an image file, a movie or the printer. The choices live in
 * the shared LcRenderToFileSettings: the control handlers write there and Refresh carries the
 * settings back to the controls, with m_updating set so that these writes do not come back as user
 * input. OnRender works on a copy of the view and passes it to RenderToPrinter or
 * RenderToImageFile, which set the method and size on it. Printing keeps a painter alive until the
 * renderer has finished, then detaches it from view and driver.
 */
#include "CWidgets/LcRenderToFile.h"

#include "Api/LcApplication.h"
#include "Api/LcPrompter.h"
#include "Api/LcWidget.h"
#include "CWidgets/LcCustomiseQTVR.h"
#include "CWidgets/LcRenderToFileSettings.h"
#include "CWidgets/LfRenderViewToFile.h"
#include "PrintUtils/LcCustomisePrinter.h"
#include "PrintUtils/LcCustomiseSize.h"
#include "PrintUtils/LfNotifyText.h"
#include "Utils/LcResourceScope.h"
#include "Utils/LfDialogFont.h"
#include "Utils/LfTexts.h"

#include "lidrvwpp.h"
#include "liqtvr.h"
#include "lisesman.h"
#include "lisystem.h"
#include "sn_api.h"

#include <QComboBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>

#include <cstdio>

namespace
{
// Session-view variables: flags, render method, width, height, output
// driver, output device and the movie file; the session's current view.
constexpr LtNat32 kViewFlags = 0xB0800B, kViewMethod = 0xB08014, kViewWidth = 0xB08015,
                  kViewHeight = 0xB08016, kViewDriver = 0xB08017, kViewDevice = 0xB08018;
constexpr LtNat32 kCurrentSessionView = 0xC0880B, kSessionName = 0x8001;
// The kit entity type of session views.
constexpr LtNat32 kSessionViewType = 11;
// Flag bits 0x4 and 0x8 cleared (the top bit asks the kit to clear).
constexpr LtNat32 kClearViewFlags = 0x8000000C;
// The methods of qualities 0-2, and the movie methods.
constexpr LtNat32 kQualityMethods[3] = {0x170001, 0x170002, 0x170003};
constexpr LtNat32 kPanoramaMethod = 0x500001, kObjectMovieMethod = 0x500002;
// The device value that leaves a view without a device.
void *const kNoDevice = reinterpret_cast<void *>(uintptr_t{1});
// The printer driver's controls: the image's page offsets, logical units
// (4, the application's) and the scale by the quality divisor.
constexpr LtInt32 kApplicationUnits = 4;
// The render of a whole image, as the panel asks the framework for it.
constexpr unsigned kRenderMode = 5;

// The order is the meaning: an entry's place here is its list index, which is stored directly as
// sizeKind.
constexpr int kSizeStrings[4] = {9448, 9449, 9450, 9451};
// Again the list index is the stored value; the fourth entry, quality 3, has no counterpart in
// kQualityMethods.
constexpr int kQualityStrings[4] = {9453, 9454, 9455, 9493};
constexpr unsigned kTipped[] = {50001, 50002, 50003, 50008, 50007, 50009, 50010};

// Replaces every from in text by to.
std::string ReplaceAll(std::string text, const std::string &from, const std::string &to)
{
    // An empty search text would be found at each position and the loop would not end.
    if (from.empty())
        return text;
    // The search resumes behind the inserted text, so a replacement that contains the searched
    // text is not replaced again.
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// The Qt form of a "text|pattern|...||" filter.
QString QtFilter(const std::string &filter)
{
    // Takes the text of each pair and drops its pattern: "A|*.a|B|*.b||" splits into A, *.a, B,
    // *.b and two empty parts, and gives "A;;B". The empty pair from the closing bars is skipped.
    QStringList parts = QString::fromStdString(filter).split('|');
    QStringList out;
    for (int i = 0; i + 1 < parts.size(); i += 2)
        if (!parts[i].isEmpty())
            out << parts[i];
    return out.join(QStringLiteral(";;"));
}

LtStatus SetPointer(_LtEntity *entity, LtNat32 code, void *value)
{
    const LtData d = RlDataPointer(value);
    return LiEntitySetVariable(entity, code, &d);
}

// The type tag travels with the number, so enum and bitfield variables can be set through the same
// helper.
LtStatus SetNat(_LtEntity *entity, LtNat32 code, LtNat32 value, LtNat32 type = LtTypeNat32)
{
    const LtData d = RlDataNat32(value, type);
    return LiEntitySetVariable(entity, code, &d);
}

// The panel keeps no copy of the choices, so a change made through this reference is at once what
// the next render uses.
LcRenderToFileSettings &Settings()
{
    return LcRenderToFileSettings::Get();
}

} // namespace

// Builds the controls, gives them their ids and connects them. Qt emits the change signals for
// changes made by code as well, which is why the handlers of the lists and the file name test
// m_updating first.
LcRenderToFile::LcRenderToFile(QWidget *parent) : LcDialog(parent)
{
    m_typeCaption = new QLabel(this);
    m_types = new QComboBox(this);
    m_sizes = new QComboBox(this);
    m_customise = new QPushButton(this);
    m_qualityCaption = new QLabel(this);
    m_qualities = new QComboBox(this);
    m_frame = new QGroupBox(this);
    m_fileName = new QLineEdit(this);
    m_browse = new QPushButton(this);
    m_render = new QPushButton(this);
    m_movieOrRender = new QPushButton(this);
    LfSetControlId(m_typeCaption, kTypeCaption);
    LfSetControlId(m_types, kTypeList);
    LfSetControlId(m_sizes, kSizeList);
    LfSetControlId(m_customise, kCustomise);
    LfSetControlId(m_qualityCaption, kQualityCaption);
    LfSetControlId(m_qualities, kQualityList);
    LfSetControlId(m_frame, kFrame);
    LfSetControlId(m_fileName, kFileName);
    LfSetControlId(m_browse, kBrowse);
    LfSetControlId(m_render, kRender);
    LfSetControlId(m_movieOrRender, kMovieOrRender);
    auto *grid = new QGridLayout(m_frame);
    grid->addWidget(m_typeCaption, 0, 0, 1, 2);
    grid->addWidget(m_types, 0, 2, 1, 2);
    grid->addWidget(m_customise, 1, 0, 1, 2);
    grid->addWidget(m_sizes, 1, 2, 1, 2);
    grid->addWidget(m_qualityCaption, 2, 0, 1, 2);
    grid->addWidget(m_qualities, 2, 2, 1, 2);
    grid->addWidget(m_browse, 3, 0);
    grid->addWidget(m_fileName, 3, 1, 1, 3);
    grid->addWidget(m_render, 4, 1, 1, 2);
    grid->addWidget(m_movieOrRender, 5, 1, 1, 2);
    auto *outer = new QGridLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_frame, 0, 0);

    connect(m_fileName, &QLineEdit::textChanged, this, [this] { OnFileNameChange(); });
    connect(m_customise, &QPushButton::clicked, this, [this] { OnCustomise(); });
    connect(m_browse, &QPushButton::clicked, this, [this] { OnBrowse(); });
    connect(m_types, &QComboBox::currentIndexChanged, this, [this] { OnFileTypeChange(); });
    connect(m_qualities, &QComboBox::currentIndexChanged, this, [this] { OnQualityChange(); });
    connect(m_sizes, &QComboBox::currentIndexChanged, this, [this] { OnSizeChange(); });
    connect(m_render, &QPushButton::clicked, this, [this] { OnRender(); });
    connect(m_movieOrRender, &QPushButton::clicked, this, [this] { OnMovieSettings(); });
}

LcRenderToFile::~LcRenderToFile() = default;

// Refuses with 0x40000002 when the search finds no output driver, before anything is allocated.
// The widget gets the window after Init, so it never points to a panel that failed to be created.
long LcRenderToFile::CreateForWidget(LcWidget *widget, void *parent, const char *title, unsigned, unsigned,
                                     unsigned)
{
    if (!widget || RenderFileTypesFindDrivers(1, 1) == 0)
        return 0x40000002;
    widget->SetBaseType(14);
    LcRenderToFile *panel = nullptr;
    try {
        panel = new LcRenderToFile;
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

void LcRenderToFile::Init()
{
    LcResourceScope scope;
    // The qualified call goes past this class's own LFM_ModifyStyle.
    LcMsgMap::LFM_ModifyStyle(0, 0x80);
    m_typeCaption->setText(LfNotifyText(9441));
    m_customise->setText(LfNotifyText(9458));
    m_qualityCaption->setText(LfNotifyText(9452));
    m_frame->setTitle(LfNotifyText(9447));
    m_browse->setText(LfNotifyText(9456));
    m_render->setText(LfNotifyText(9457));
    m_movieOrRender->setText(LfNotifyText(9457));
    // Without the guard, setText would run OnFileNameChange as if the user had typed the name.
    m_updating = 1;
    m_fileName->setText(QString::fromStdString(Settings().fileName));
    m_updating = 0;
    FillFileTypes();
    // FillFileTypes leaves the guard at 0, so it has to be raised again before the other two lists
    // are filled.
    m_updating = 1;
    m_sizes->clear();
    for (int id : kSizeStrings)
        m_sizes->addItem(LfNotifyText(id));
    m_qualities->clear();
    for (int id : kQualityStrings)
        m_qualities->addItem(LfNotifyText(id));
    m_updating = 0;
    LtData current{};
    // Both branches end in a Refresh: LFM_SetSessionView does its own, and without a current view
    // a direct one brings the controls into line.
    if (LiEntityGetVariable(nullptr, kCurrentSessionView, &current) == 0 && current.value.ptr)
        LFM_SetSessionView(static_cast<_LtEntity *>(current.value.ptr), 1);
    else
        Refresh();
    for (unsigned id : kTipped)
        ToolTipAddTool(LfControl(this, id), LfGetWidgetHelpString(75, static_cast<int>(id)));
    // Asked for only when the printer is the chosen output: a host
    // without printers is told so once it matters, not at every opening.
    if (Settings().outputType == kRenderFilePrinter || Settings().sizeKind == 3)
        EnsurePrintContext();
}

// Lists just the types that have a driver, so a list position is not a type number: if type 1 has
// no driver, type 2 stands at position 1. Other methods must therefore convert with
// RenderFileTypePosition and RenderFileTypeFromPosition.
void LcRenderToFile::FillFileTypes()
{
    m_updating = 1;
    m_types->clear();
    if (RenderFileTypesFindDrivers(m_movieControls, 0) != 0) {
        for (unsigned t = 0; t < kRenderFileNone; ++t)
            if (RenderFileTypeDriver(t))
                m_types->addItem(LfNotifyText(RenderFileType(t).stringId));
        // A remembered type that has no place in the new list is replaced by the first one listed.
        if (Settings().outputType >= kRenderFileNone ||
            RenderFileTypePosition(Settings().outputType) == kRenderFileNone)
            Settings().outputType = RenderFileTypeFromPosition(0);
    } else {
        EnableControls(0);
    }
    m_updating = 0;
}

// The second button, m_movieOrRender, is not in this list because its role changes; Refresh sets
// its state separately.
void LcRenderToFile::EnableControls(int enable)
{
    for (QWidget *w :
         std::initializer_list<QWidget *>{m_typeCaption, m_types, m_qualityCaption, m_qualities, m_frame,
                                          m_sizes, m_customise, m_browse, m_fileName, m_render})
        w->setEnabled(enable != 0);
}

// Carries the settings to the controls. Everything is enabled first and then narrowed by output
// type and size kind, so a new rule that disables a control has to come after EnableControls(1).
void LcRenderToFile::Refresh()
{
    LcRenderToFileSettings &s = Settings();
    if (!m_sessionView) {
        EnableControls(0);
        return;
    }
    EnableControls(1);
    m_updating = 1;
    // The first entry shows the custom size in its text, for example "(640*480)" after the
    // caption, and so has to be rewritten whenever that size changes.
    m_sizes->setItemText(0, QStringLiteral("%1 (%2*%3)")
                                .arg(LfNotifyText(kSizeStrings[0]))
                                .arg(s.customWidth)
                                .arg(s.customHeight));
    const unsigned position = RenderFileTypePosition(s.outputType);
    // An index of -1 leaves the list without a selection when the type has no position.
    m_types->setCurrentIndex(position < kRenderFileNone ? static_cast<int>(position) : -1);
    m_types->setMaxVisibleItems(5);
    m_qualities->setCurrentIndex(static_cast<int>(s.quality));
    // The quality list is switched off for this type, but the stored quality stays for the next
    // type chosen.
    const bool epx = s.outputType == kRenderFileEpx;
    m_qualityCaption->setEnabled(!epx);
    m_qualities->setEnabled(!epx);
    m_qualities->setMaxVisibleItems(m_qualities->count());
    m_sizes->setCurrentIndex(static_cast<int>(s.sizeKind));
    m_sizes->setMaxVisibleItems(m_sizes->count());
    // An equal text is left alone, since setText would move the cursor to the end while the user
    // is typing.
    if (m_fileName->text().toStdString() != s.fileName)
        m_fileName->setText(QString::fromStdString(s.fileName));
    // Two arrangements share the buttons. With movie controls, m_render renders and
    // m_movieOrRender opens the movie settings; without them m_render is hidden and
    // m_movieOrRender does the rendering. The local pointer names whichever one renders.
    QPushButton *render = m_render;
    if (m_movieControls) {
        m_render->show();
        m_movieOrRender->show();
        m_render->setText(LfNotifyText(9457));
        m_movieOrRender->setText(LfNotifyText(9368));
        m_movieOrRender->setEnabled(s.outputType == kRenderFileObjectMovie);
    } else {
        m_movieOrRender->show();
        m_movieOrRender->setText(LfNotifyText(9457));
        m_render->hide();
        render = m_movieOrRender;
    }
    // The printer needs no file name; other outputs wait until one is given.
    render->setEnabled(s.outputType == kRenderFilePrinter || !s.fileName.empty());
    // Kinds 0 (custom) and 3 (printer) are the ones OnCustomise has a dialog for; the sizes of
    // kinds 1 and 2 are fixed in RenderSize.
    m_customise->setEnabled(s.sizeKind == 0 || s.sizeKind == 3);
    if (m_movieControls && s.outputType == kRenderFilePanorama) {
        m_customise->setEnabled(false);
        m_sizes->setEnabled(false);
    }
    const bool printer = s.outputType == kRenderFilePrinter;
    m_browse->setEnabled(!printer);
    m_fileName->setEnabled(!printer);
    m_updating = 0;
    // Comes last because the lines above have enabled controls again, and names m_movieOrRender
    // itself because EnableControls does not reach it.
    if (s.outputType >= kRenderFileNone) {
        EnableControls(0);
        m_movieOrRender->setEnabled(false);
    }
}

// Besides the type, this adapts the file name: going from a type with extension ".aa" to one with
// ".bb" turns "view.aa" into "view.bb". A new type without an extension leaves the name as it is.
void LcRenderToFile::OnFileTypeChange()
{
    if (m_updating)
        return;
    LcRenderToFileSettings &s = Settings();
    const unsigned type =
        RenderFileTypeFromPosition(static_cast<unsigned>(std::max(0, m_types->currentIndex())));
    const std::string to = RenderFileType(type).extension;
    if (!to.empty())
        s.fileName = ReplaceAll(s.fileName, RenderFileType(s.outputType).extension, to);
    // Stored after the replacement, which still needs the old type to look up the old extension.
    s.outputType = type;
    Refresh();
}

void LcRenderToFile::OnQualityChange()
{
    // An index of -1, which an emptied list reports, would become a huge number in the unsigned
    // setting.
    if (m_updating || m_qualities->currentIndex() < 0)
        return;
    Settings().quality = static_cast<unsigned>(m_qualities->currentIndex());
    Refresh();
}

void LcRenderToFile::OnSizeChange()
{
    if (m_updating || m_sizes->currentIndex() < 0)
        return;
    Settings().sizeKind = static_cast<unsigned>(m_sizes->currentIndex());
    Refresh();
}

// Only the rendering button depends on the name, so it is updated directly without a full Refresh.
// The choice between the two buttons has to match the one made there.
void LcRenderToFile::OnFileNameChange()
{
    if (m_updating)
        return;
    // The name is taken whole: a cut name would render to another file.
    LcRenderToFileSettings &s = Settings();
    s.fileName = m_fileName->text().toStdString();
    (m_movieControls ? m_render : m_movieOrRender)
        ->setEnabled(s.outputType == kRenderFilePrinter || !s.fileName.empty());
}

void LcRenderToFile::OnBrowse()
{
    LcRenderToFileSettings &s = Settings();
    // The filters are used by position like the type list: the entry at the current type's
    // position is preselected, and the position of the chosen one is converted back to a type.
    const QStringList filters = QtFilter(BuildRenderFileFilter()).split(QStringLiteral(";;"));
    const unsigned position = RenderFileTypePosition(s.outputType);
    QFileDialog dialog(this);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilters(filters);
    if (position < static_cast<unsigned>(filters.size()))
        dialog.selectNameFilter(filters[static_cast<int>(position)]);
    // The extension is stored with its dot and Qt wants the suffix without it, so ".abc" is passed
    // as "abc".
    dialog.setDefaultSuffix(QString::fromUtf8(RenderFileType(s.outputType).extension).mid(1));
    if (!s.fileName.empty())
        dialog.selectFile(QString::fromStdString(s.fileName));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    // A filter that is not found gives -1, a very large position after the cast; the tests against
    // kRenderFileNone below guard the table lookup and the stored type.
    const unsigned type =
        RenderFileTypeFromPosition(static_cast<unsigned>(filters.indexOf(dialog.selectedNameFilter())));
    std::string name = dialog.selectedFiles().first().toStdString();
    // The user may have changed the filter in the dialog, so the old type's extension gives way to
    // the new one's. This has to happen before outputType is overwritten.
    if (type < kRenderFileNone && RenderFileType(type).extension[0])
        name = ReplaceAll(name, RenderFileType(s.outputType).extension, RenderFileType(type).extension);
    s.fileName = name;
    if (type < kRenderFileNone)
        s.outputType = type;
    Refresh();
}

// Makes the print context on first need and loads the default printer if no device mode is set
// yet. Once one is there, later calls return 0 without touching it, so the user's printer choices
// survive; 0x40000002 means that no printer could be loaded.
unsigned LcRenderToFile::EnsurePrintContext()
{
    LcRenderToFileSettings &s = Settings();
    if (!s.printContext)
        s.printContext = std::make_unique<LcPrintContext>();
    if (!s.printContext->GetDeviceMode()) {
        if (!LcPrintContext::LoadDefaultPrinter(s.printContext.get(), this))
            return 0x40000002;
        // The page is measured right after loading, because GetPrinterImageSize computes from
        // these measures.
        LcPrintContext::MeasurePage(s.printContext.get());
    }
    return 0;
}

void LcRenderToFile::OnCustomise()
{
    LcRenderToFileSettings &s = Settings();
    auto *font = static_cast<const QFont *>(Font());
    if (s.sizeKind == 3) {
        if (EnsurePrintContext() != 0)
            return;
        // The dialog edits a copy that replaces the stored context on acceptance, so cancelling
        // leaves the printer settings unchanged.
        auto copy = std::make_unique<LcPrintContext>(s.printContext.get());
        LcCustomisePrinter dialog(this, font);
        if (dialog.Run(copy.get(), s.outputType != kRenderFilePrinter) == QDialog::Accepted)
            s.printContext = std::move(copy);
        return;
    }
    LcCustomiseSize dialog(this, font);
    // Locals hold the edited size until the dialog is accepted.
    int width = s.customWidth, height = s.customHeight;
    if (dialog.Run(&width, &height) == QDialog::Accepted) {
        s.customWidth = width;
        s.customHeight = height;
        Refresh();
    }
}

void LcRenderToFile::OnMovieSettings()
{
    // Without movie controls this button is the render button, as Refresh has labelled it.
    if (!m_movieControls) {
        OnRender();
        return;
    }
    LcCustomiseQTVR::RunOnKitControls(this, static_cast<const QFont *>(Font()));
}

// Gives the image's size and offset on the page. A size set in the print context wins; otherwise
// the image takes half the printable width and height and is centred. A page of 2100 by 2970 with
// physical offsets of 50 gives 1000 by 1435, placed at 500 and 717.
unsigned LcRenderToFile::GetPrinterImageSize(int *width, int *height, int *x, int *y) const
{
    const LcPrintContext *c = Settings().printContext.get();
    // Without a context there is nothing to measure, and the outputs stay unset.
    if (!c)
        return 0x40000002;
    if (c->GetImageWidth() > 0 && c->GetImageHeight() > 0) {
        *width = static_cast<int>(c->GetImageWidth());
        *height = static_cast<int>(c->GetImageHeight());
        *x = static_cast<int>(c->GetImageOffsetX());
        *y = static_cast<int>(c->GetImageOffsetY());
        return 0;
    }
    *width = static_cast<int>((c->GetPageWidth() - 2.0 * c->GetPhysicalOffsetX()) * 0.5);
    *height = static_cast<int>((c->GetPageHeight() - 2.0 * c->GetPhysicalOffsetY()) * 0.5);
    *x = *width / 2;
    *y = *height / 2;
    return 0;
}

// Turns the size kind into pixels. The offsets stay 0 except for the printer kind, which is
// handled under default and fails when there is no print context or the image would be empty; the
// callers then show the printer message.
bool LcRenderToFile::RenderSize(int *width, int *height, int *x, int *y)
{
    const LcRenderToFileSettings &s = Settings();
    *x = *y = 0;
    switch (s.sizeKind) {
    case 0:
        *width = s.customWidth;
        *height = s.customHeight;
        return true;
    case 1:
        *width = 768;
        *height = 576;
        return true;
    case 2:
        *width = 648;
        *height = 486;
        return true;
    default:
        return GetPrinterImageSize(width, height, x, y) == 0 && *width > 0 && *height > 0;
    }
}

// Quality 3 sets nothing, so the copy renders with the method it inherited from the session view.
void LcRenderToFile::SetMethodFromQuality(_LtEntity *copy) const
{
    const unsigned quality = Settings().quality;
    if (quality < 3)
        SetNat(copy, kViewMethod, kQualityMethods[quality], LtTypeEnum);
}

// Rendering changes the view's flags, method, size, driver and device, so all of this is done to a
// copy and the user's view keeps its values. Both outputs return here, and the copy is destroyed
// whatever the result was.
unsigned LcRenderToFile::OnRender()
{
    if (m_renderingDisabled) {
        LfPromptMessage(this, kNoPrinter);
        return 0x40000002;
    }
    if (!m_sessionView)
        return 0x40000002;
    _LtEntity *copy = LiEntityCopy(m_sessionView, nullptr);
    if (!copy)
        return 0x40000002;
    const LtData flags = RlDataNat32(kClearViewFlags, LtTypeBitfield);
    LiEntitySetVariable(copy, kViewFlags, &flags);
    // A render in progress is cancelled before the copy is handed on.
    if (LcApplication *app = LfApp())
        app->RenderCancel();
    const unsigned result =
        Settings().outputType == kRenderFilePrinter ? RenderToPrinter(copy) : RenderToImageFile(copy);
    LiEntityDestroy(copy);
    return result;
}

unsigned LcRenderToFile::RenderToImageFile(_LtEntity *copy)
{
    LcRenderToFileSettings &s = Settings();
    LcApplication *app = LfApp();
    const unsigned type = s.outputType;
    // The type also serves as a table index, so one without an entry is refused here.
    if (!app || type >= kRenderFileNone)
        return 0x40000002;
    const bool movie = type == kRenderFilePanorama || type == kRenderFileObjectMovie;
    // Every check comes before the file is touched.
    int width = 0, height = 0, x = 0, y = 0;
    if (!RenderSize(&width, &height, &x, &y)) {
        LfPromptMessage(this, kNoPrinter);
        return 0x40000002;
    }
    void *driver = RenderFileTypeDriver(type);
    if (!driver) {
        app->Notify(kNoticeNoDriver, const_cast<char *>("No driver found"), nullptr, nullptr);
        return 0x40000002;
    }
    // The quality's method goes in first; the two movie types then overwrite it with their own, so
    // quality has no effect on the method of a movie.
    SetMethodFromQuality(copy);
    if (type == kRenderFilePanorama)
        SetNat(copy, kViewMethod, kPanoramaMethod, LtTypeEnum);
    else if (type == kRenderFileObjectMovie)
        SetNat(copy, kViewMethod, kObjectMovieMethod, LtTypeEnum);
    // A driver value of 1 marks a type that can be rendered without a driver object. It is not a
    // usable pointer, so null is passed on in its place.
    const bool realDriver = driver != reinterpret_cast<void *>(uintptr_t{1});
    return LfRenderViewToFile(copy, realDriver ? driver : nullptr, movie, width, height, s.fileName, this);
}

// Prints the copy through the "lidrvwpp" driver onto a QPainter. The printer, size, driver and
// renderer are checked before the painter begins, since beginning it starts the print job. From
// then on the function runs through to the clean-up without an early return.
unsigned LcRenderToFile::RenderToPrinter(_LtEntity *copy)
{
    LcRenderToFileSettings &s = Settings();
    LcApplication *app = LfApp();
    if (!app || EnsurePrintContext() != 0)
        return 0x40000002;
    SetMethodFromQuality(copy);
    int width = 0, height = 0, x = 0, y = 0, divisor = 1;
    if (!RenderSize(&width, &height, &x, &y)) {
        LfPromptMessage(this, kNoPrinter);
        return 0x40000002;
    }
    if (s.sizeKind == 3) {
        // A divisor renders fewer pixels: with 2, an image of 1000 by 1435 is rendered as 500 by
        // 717, and the driver gets 2 as its scale. Values other than 2 and 4 count as 1, which
        // also rules out a division by zero.
        divisor = s.printContext->GetQualityDivisor();
        if (divisor != 2 && divisor != 4)
            divisor = 1;
        width /= divisor;
        height /= divisor;
    }
    void *driver = RenderFileDriverByName("lidrvwpp");
    if (!driver) {
        app->Notify(kNoticeNoDriver, const_cast<char *>("lidrvwpp"), nullptr, nullptr);
        return 0x40000002;
    }
    std::unique_ptr<QPrinter> printer = LcPrintContext::CreatePrinter(*s.printContext->GetDeviceMode());
    if (!printer)
        return 0x40000002;
    app->RenderCancel();
    // Cancelling need not leave the renderer free at once, so its state is tested before a job is
    // opened.
    if (app->IsRendererBusy()) {
        LfPromptMessage(this, kRendererBusy);
        return 0x40000002;
    }
    std::string title = LfNotifyText(8629).toStdString();
    LtData name{};
    // The session's name is added to the document title only if it really is a string and not
    // null.
    if (LiEntityGetVariable(nullptr, kSessionName, &name) == 0 && name.type == LtTypeString && name.value.str)
        title += std::string(" ") + name.value.str;
    printer->setDocName(QString::fromStdString(title));
    QPainter painter;
    // Fails when the printer cannot be opened; view and driver have not been given the painter
    // yet, so nothing has to be undone.
    if (!painter.begin(printer.get()))
        return 0x40000002;
    // The cast keeps the bits of a negative offset and the type tag marks them as signed again.
    const LtData xOffset = RlDataNat32(static_cast<LtNat32>(x), LtTypeInt32);
    const LtData yOffset = RlDataNat32(static_cast<LtNat32>(y), LtTypeInt32);
    const LtData units = RlDataNat32(kApplicationUnits, LtTypeEnum);
    const LtData scale = RlDataReal(divisor), context = RlDataPointer(&painter);
    // The statuses are joined with a bitwise or, so all the calls are made and a single failure
    // leaves bit 2 set in the sum.
    LtStatus status = SetPointer(copy, kViewDriver, driver) |
                      SetNat(copy, kViewWidth, static_cast<LtNat32>(width)) |
                      SetNat(copy, kViewHeight, static_cast<LtNat32>(height));
    status |= RenderFileDriverSetControl(driver, RL_WPP_CONTROL_PAGE_XOFFSET, &xOffset) |
              RenderFileDriverSetControl(driver, RL_WPP_CONTROL_PAGE_YOFFSET, &yOffset) |
              RenderFileDriverSetControl(driver, RL_WPP_CONTROL_LOGICAL_UNITS, &units) |
              RenderFileDriverSetControl(driver, RL_WPP_CONTROL_SCALE, &scale) |
              RenderFileDriverSetControl(driver, RL_WPP_CONTROL_CONTEXT, &context);
    // The view's output device is the painter on the printer, which the
    // view hands to the driver as its drawing context.
    status |= SetPointer(copy, kViewDevice, &painter);
    // Starts as a failure, so that skipping the block below is reported as one.
    unsigned rendered = 2;
    if (!(status & 2) && app->SetRenderSessionView(copy) == 0) {
        app->SetRenderProgressStyle(LtProgressPopup);
        rendered = app->RenderExecute(kRenderMode);
        // The painter is a local and OnRender destroys the copy after the return, so the renderer
        // must be done with both before going on.
        app->WaitForRenderer();
        app->SetRenderSessionView(nullptr);
    }
    const LtData none = RlDataPointer(nullptr);
    // Runs after failures too: neither the view nor the driver, which outlives this call, may keep
    // a pointer to the local painter.
    SetPointer(copy, kViewDevice, kNoDevice);
    RenderFileDriverSetControl(driver, RL_WPP_CONTROL_CONTEXT, &none);
    // Ends the job on the printer, and has to come before the painter and the printer go out of
    // scope.
    painter.end();
    return (status | rendered) & 2 ? 0x40000002 : 0;
}

unsigned LcRenderToFile::LFM_DeleteEntity(_LtEntity *entity, const char *name)
{
    // The pointer is dropped as soon as the view is reported deleted, because OnRender would
    // otherwise copy an entity that no longer exists. Refresh then disables the controls.
    if (entity && entity == m_sessionView) {
        m_sessionView = nullptr;
        Refresh();
    }
    return LcDialog::LFM_DeleteEntity(entity, name);
}

// Handles two style bits of its own before passing the change on: 0x10000 for the movie controls
// and 0x20000 for refusing to render. A bit in add switches its feature on; one named only in
// remove switches it off.
unsigned LcRenderToFile::LFM_ModifyStyle(unsigned long long remove, unsigned long long add)
{
    const unsigned long long named = remove | add;
    if (named & 0x10000) {
        m_movieControls = (add & 0x10000) ? 1 : 0;
        // The movie controls need the QTVR module, so any answer other than 0 turns them off even
        // when the style asks for them.
        if (LiModuleIsInitialised(RL_QTVR_MODULE, 1) != 0)
            m_movieControls = 0;
        // The driver search depends on m_movieControls, so the type list is rebuilt first and
        // Refresh then selects the current type in it.
        FillFileTypes();
        Refresh();
    }
    if (named & 0x20000)
        m_renderingDisabled = (add & 0x20000) ? 1 : 0;
    return LcDialog::LFM_ModifyStyle(remove, add);
}

// Refreshes even for the same view; a null view is stored as well and leaves the controls
// disabled.
unsigned LcRenderToFile::LFM_SetSessionView(_LtEntity *view, int)
{
    m_sessionView = view;
    Refresh();
    return 0;
}

unsigned LcRenderToFile::LFM_SetFont(void *font)
{
    LcDialog::LFM_SetFont(font);
    if (font)
        LfSetDialogFont(this, static_cast<const QFont *>(font), 1);
    return 0;
}

unsigned LcRenderToFile::LFM_ExchangeEntity(_LtEntity *oldEntity, _LtEntity *newEntity, unsigned flags)
{
    // A null entity is not taken as a new view here but goes to the base class, as does an entity
    // of another type.
    if (flags == kCurrentSessionView && newEntity) {
        if (LiEntityGetType(newEntity, nullptr) == kSessionViewType)
            return LFM_SetSessionView(newEntity, 1);
    }
    return LcDialog::LFM_ExchangeEntity(oldEntity, newEntity, flags);
}

unsigned LcRenderToFile::LFM_ParentNotify(unsigned kind)
{
    // Kind 0 lays the panel out again and kind 1 reloads the controls from the shared settings.
    if (kind == 0)
        return Layout(1);
    if (kind == 1)
        Refresh();
    return 0;
}

void LcRenderToFile::resizeEvent(QResizeEvent *event)
{
    LcDialog::resizeEvent(event);
    // While this is set, Layout does not set the geometry, which would cause another resize from
    // within this one.
    m_sizing = 1;
    Layout(1);
    m_sizing = 0;
}

// Places the panel itself; the controls inside follow through the Qt grids made in the
// constructor. Returns 0x40000000 without a parent.
unsigned LcRenderToFile::Layout(int flag)
{
    QWidget *parent = parentWidget();
    if (!parent)
        return 0x40000000;
    if (!flag)
        return 0;
    LcApplication *app = LfApp();
    const int m0 = app ? app->GetMetrics(0) : 0, m1 = app ? app->GetMetrics(1) : 0;
    // With metrics of 4 and 6, a parent of 400 by 300 gives a panel at (4, 6) of 392 by 288. A
    // parent smaller than the margins gives 0 instead of a negative size.
    if (!m_sizing && IsAutoResizable())
        setGeometry(m0, m1, std::max(0, parent->width() - 2 * m0), std::max(0, parent->height() - 2 * m1));
    return 0;
}
