// LcOmAnimationExportDialog: the animation export's settings dialog.
#include "export/LcOmAnimationExportDialog.h"

#include <QComboBox>
#include <QGridLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>

#include "app/LcOmMessageBox.h"
#include "error/LcUError.h"
#include "export/LcOmAnimationExportPlugin.h"
#include "export/LcOmExportDialogControls.h"
#include "imageformat/LcOpAnimationFormatPlugin.h"
#include "plugin/LcOpAnimSequenceFactoryPlugin.h"
#include "plugin/LcOpViewRendererFactoryPlugin.h"
#include "plugindb/LcOpDB.h"
#include "registry/LcUSysRegistry.h"
#include "state/LcOpState.h"
#include "string/LcUWideStringBuffer.h"
#include "viewer/LcOaViewer.h"

namespace
{

QString ToQString(const unsigned short *text)
{
    // fromUtf16 is given no length, so the text must end with a zero unit.
    return text ? QString::fromUtf16(reinterpret_cast<const char16_t *>(text)) : QString();
}

// Fills a list with the database's plug-ins of one kind, shown by label,
// selecting the one named (else the first); the plug-in rides as data.
template <typename Label>
void FillPlugins(QComboBox *list, LcOpPlugin::PluginType type, const char *named, Label label)
{
    // Starting from an empty list keeps the index counted in chosen equal to the row the item
    // gets.
    list->clear();
    int chosen = 0;
    for (int i = 0; i < LcOpDB::GetNumPlugins(); ++i) {
        LcOpPlugin *plugin = LcOpDB::GetPlugin(i);
        // Plug-ins of other kinds are left out, so a row number is not a database index; that is
        // why each row carries its plug-in.
        if (!plugin || plugin->GetType() != type)
            continue;
        // The count is read before the item is added, which makes it the index the item is about
        // to get: with two rows present, the named plug-in becomes row 2.
        if (named && plugin->GetName() && QString::fromUtf8(plugin->GetName()) == QString::fromUtf8(named))
            chosen = list->count();
        list->addItem(label(plugin), QVariant::fromValue(static_cast<void *>(plugin)));
    }
    // An empty list gets no selection, and Selected then answers null.
    list->setCurrentIndex(list->count() ? chosen : -1);
}

// The arrows beside the frame-rate edit: they step the edit's number and
// show none of their own, so the rate is shown once.
class RateArrows : public QSpinBox
{
public:
    explicit RateArrows(QWidget *parent) : QSpinBox(parent)
    {
        // Typing belongs to the rate edit; here only the arrows may change the number.
        lineEdit()->setReadOnly(true);
        // As wide as it is high: the arrows and no room for a number.
        setFixedWidth(sizeHint().height());
    }
    // The value is still kept and stepped; just its text is blank.
    QString textFromValue(int) const override { return QString(); }
};

// T must be the kind the list was filled with, as the cast does not test it. Null means that there
// is no such control or nothing is selected, and callers have to expect it.
template <typename T>
T *Selected(const QWidget *dialog, int id)
{
    auto *list = exportdialog::ControlOf<QComboBox>(dialog, id);
    return list && list->currentIndex() >= 0 ? static_cast<T *>(list->currentData().value<void *>())
                                             : nullptr;
}

} // namespace

using namespace exportdialog;

// Lays out the controls and connects them, but leaves the plug-in lists empty; OnInitDialog fills
// them. The base class gets the ids of the four size and anti-aliasing controls.
LcOmAnimationExportDialog::LcOmAnimationExportDialog(LcOpState *state, LcOmAnimationExportPlugin *plugin,
                                                     QWidget *parent)
    : LcOmExportDialog(state, plugin->GetSettings().GetRegistrySection(),
                       {eSizeCombo, eAntiAliasCombo, eWidthEdit, eHeightEdit}, parent),
      m_plugin(plugin)
{
    setWindowTitle(QStringLiteral("Export Animation"));
    AddLabel(QStringLiteral("Animation:"), 0);
    Add(new QComboBox(this), eSourceCombo, 0, 1, 3);
    AddLabel(QStringLiteral("Renderer:"), 1);
    Add(new QComboBox(this), eRendererCombo, 1, 1, 3);
    AddFormatRow(2, eFormatCombo, eOptionsButton);
    AddLabel(QStringLiteral("Frames a second:"), 3);
    auto *fps = new QLineEdit(this);
    // The validator restrains typing, yet unfinished text can still stand in the edit, so OnOK
    // clamps the number once more.
    fps->setValidator(
        new QIntValidator(LcOmAnimExportSettings::kMinFps, LcOmAnimExportSettings::kMaxFps, fps));
    Add(fps, eFpsEdit, 3, 1, 2);
    auto *spin = new RateArrows(this);
    // Narrower than the edit's range: 500 can be typed, but the arrows do not reach it.
    spin->setRange(1, 200);
    spin->setButtonSymbols(QAbstractSpinBox::UpDownArrows);
    Add(spin, eFpsSpin, 3, 3);
    // Rows 0 to 3 are taken above, so the size rows begin at 4.
    QPushButton *ok = AddSizeRows(4, eIDOK, eIDCANCEL);

    // The spin arrows and the edit show one rate: the arrows step from the
    // number typed.
    connect(spin, &QSpinBox::valueChanged, this, [this](int value) { SetEditValue(this, eFpsEdit, value); });
    // textEdited comes from the user's typing and not from text set by code, so a rate written by
    // the arrows does not return here.
    connect(fps, &QLineEdit::textEdited, spin, [spin](const QString &text) {
        bool ok = false;
        const int value = text.toInt(&ok);
        // A number the arrows cannot hold leaves them at their last value. After 24 is typed, the
        // up arrow gives 25.
        if (ok && value >= spin->minimum() && value <= spin->maximum()) {
            // Without the blocker, valueChanged would write the edit's text again while the user
            // is still typing in it.
            const QSignalBlocker quiet(spin);
            spin->setValue(value);
        }
    });
    ConnectSharedControls(this, ok);
    // activated is emitted for the user's choice and not for setCurrentIndex, so OnInitDialog has
    // to call the handler itself.
    connect(ControlOf<QComboBox>(this, eRendererCombo), &QComboBox::activated, this,
            [this] { OnRendererSelect(); });

    const LcOmAnimExportSettings &settings = m_plugin->GetSettings();
    m_choice.Start(settings.GetWidth(), settings.GetHeight(), settings.GetAntiAliasIndex());
}

void LcOmAnimationExportDialog::OnInitDialog()
{
    m_initialised = true;
    const LcOmAnimExportSettings &settings = m_plugin->GetSettings();
    m_choice.FillLists();
    const int fps = settings.GetFramesPerSecond();
    // The arrows are set before the edit, because their valueChanged writes the clamped number
    // into it. With a stored rate of 500 the arrows take 200 and put 200 in the edit, and the next
    // line restores 500. In the other order the dialog would show 200 and OK would store it.
    ControlOf<QSpinBox>(this, eFpsSpin)->setValue(std::clamp(fps, 1, 200));
    SetEditValue(this, eFpsEdit, fps);

    auto displayName = [](LcOpPlugin *plugin) {
        LcUWideStringBuffer name;
        plugin->GetDisplayName(&name);
        return ToQString(name.GetString());
    };
    FillPlugins(ControlOf<QComboBox>(this, eSourceCombo), LcOpPlugin::ePLUGIN_ANIM_SEQ_FACTORY,
                settings.GetSourcePlugin(), displayName);
    FillPlugins(ControlOf<QComboBox>(this, eRendererCombo), LcOpPlugin::ePLUGIN_VIEW_RENDERER_FACTORY,
                settings.GetRendererPlugin(), displayName);
    FillPlugins(ControlOf<QComboBox>(this, eFormatCombo), LcOpPlugin::ePLUGIN_ANIM_FORMAT,
                settings.GetFormatPlugin(), [](LcOpPlugin *plugin) {
                    LcUWideStringBuffer name;
                    static_cast<LcOpAnimationFormatPlugin *>(plugin)->GetFormatName(&name);
                    const QString text = ToQString(name.GetString());
                    // A format that gives no name is listed by its internal name, so that its row
                    // is not blank.
                    return text.isEmpty() ? QString::fromUtf8(plugin->GetName()) : text;
                });
    // Run once by hand, so that the options button, the size limit and the anti-aliasing list
    // match the plug-ins just selected.
    OnFormatSelect();
    OnRendererSelect();
    OnSizeSelect();
    OnAASelect();
}

LcOpAnimSequenceFactoryPlugin *LcOmAnimationExportDialog::SelectedSource() const
{
    return Selected<LcOpAnimSequenceFactoryPlugin>(this, eSourceCombo);
}

LcOpViewRendererFactoryPlugin *LcOmAnimationExportDialog::SelectedRenderer() const
{
    return Selected<LcOpViewRendererFactoryPlugin>(this, eRendererCombo);
}

LcOpAnimationFormatPlugin *LcOmAnimationExportDialog::SelectedFormat() const
{
    return Selected<LcOpAnimationFormatPlugin>(this, eFormatCombo);
}

void LcOmAnimationExportDialog::OnFormatSelect()
{
    LcOpAnimationFormatPlugin *format = SelectedFormat();
    // With no format selected the button is disabled too.
    ControlOf<QPushButton>(this, eOptionsButton)->setEnabled(format && format->HasOptions());
}

void LcOmAnimationExportDialog::OnRendererSelect()
{
    LcOpViewRendererFactoryPlugin *renderer = SelectedRenderer();
    ControlOf<QComboBox>(this, eAntiAliasCombo)
        ->setEnabled(renderer && renderer->RendererSupportsAntiAliasing());
    LcOmImageSizeTool &size = m_choice.Tool();
    // The maxima count only when GetRendererMaxSize answers non-zero; otherwise, or with no
    // renderer, the tool gets -1 for both sides in place of the previous renderer's limit.
    int maxWidth = 0, maxHeight = 0;
    if (renderer && renderer->GetRendererMaxSize(&maxWidth, &maxHeight))
        size.SetMaxImageSize(maxWidth, maxHeight);
    else
        size.SetMaxImageSize(-1, -1);
    // The sides again, under the new limit.
    size.Invalidate();
    // Both sides are read before either is set, so whatever setting the width does to the height
    // cannot change the height that is put back.
    int width = size.GetWidth(), height = size.GetHeight();
    size.SetWidth(&width);
    size.SetHeight(&height);
    m_choice.ShowSize();
}

void LcOmAnimationExportDialog::OnOptions()
{
    // The format stays loaded while its dialog is up.
    if (LcOpAnimationFormatPlugin *format = SelectedFormat()) {
        format->Ref();
        format->OptionsDialog(m_state, this);
        format->Unref();
    }
}

int LcOmAnimationExportDialog::OnOK()
{
    // Both come before the settings are written, since the stored sides are read from the size
    // tool and not from the edits.
    OnWidthDone();
    OnHeightDone();
    // An entry of 0 is stored as 1 and one of 20000 as 10000.
    const int fps = std::clamp(EditValue(this, eFpsEdit), LcOmAnimExportSettings::kMinFps,
                               LcOmAnimExportSettings::kMaxFps);
    LcOpAnimSequenceFactoryPlugin *source = SelectedSource();
    // Tested before the first setter runs, so a refusal leaves the settings as they were.
    if (!source || !source->CanCreate(m_state)) {
        LcUWideStringBuffer reason;
        if (source)
            source->GetErrorReason(&reason);
        LcOmMessageBox::Show(ToQString(reason.GetString()), LcUError::eMB_OK | LcUError::eMB_ICONWARNING,
                             this);
        return 0;
    }
    // Nothing below can refuse, so the choices are stored together. The setters also write to the
    // options store when the settings are persistent.
    LcOmAnimExportSettings &settings = m_plugin->EditSettings();
    settings.SetSourcePlugin(source->GetName());
    // With no renderer selected the setting keeps its earlier name; the format below is treated
    // the same way.
    if (LcOpViewRendererFactoryPlugin *renderer = SelectedRenderer())
        settings.SetRendererPlugin(renderer->GetName());
    if (LcOpAnimationFormatPlugin *format = SelectedFormat())
        settings.SetFormatPlugin(format->GetName());
    settings.SetFramesPerSecond(fps);
    settings.SetWidth(m_choice.Tool().GetWidth());
    settings.SetHeight(m_choice.Tool().GetHeight());
    settings.SetAntiAliasIndex(m_choice.GetAntiAlias());
    accept();
    return 1;
}
