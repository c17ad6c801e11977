// Resolving a missing external reference.
#include "dialog/LcOmWin32XRefDlg.h"

#include <QFileDialog>

#include "fileurl/LcUFileURL.h"
#include "plugin/LcOpFilePlugin.h"
#include "plugindb/LcOpDB.h"
#include "string/LcUWideStringBuffer.h"

namespace
{

// Null becomes an empty string, so a dialog opened without a reference starts with an empty
// location.
QString FromWide(const unsigned short *text)
{
    return text ? QString::fromUtf16(reinterpret_cast<const char16_t *>(text)) : QString();
}

// The result points into the storage of text and is valid only while that string lives unchanged.
// Use it within the same call expression or keep the string in a variable.
const unsigned short *Wide(const QString &text)
{
    return reinterpret_cast<const unsigned short *>(text.utf16());
}

} // namespace

// m_reference keeps the name as it was passed in. Browsing picks its filters from it, so whatever
// the user types into the location does not alter the file types on offer.
LcOmWin32XRefDlg::LcOmWin32XRefDlg(const unsigned short *reference, QWidget *owner)
    : LcOmWin32LocaleDlg(eTEMPLATE, owner), m_reference(FromWide(reference))
{
    setWindowTitle(QStringLiteral("Missing reference"));
    SetTitleKey("IDD_WIN32_XREF_DLG");
    auto *label = MakeControl<QLabel>(eIDC_STATIC);
    label->setText(QStringLiteral("A referenced file cannot be found. Enter its location:"));
    SetTextKey(label, "IDC_WIN32_XREFDLG_STATIC1");
    m_location = MakeControl<QLineEdit>(eIDC_LOCATION);
    m_location->setText(m_reference);
    static const struct
    {
        int m_id;
        const char *m_key;
        const char *m_text;
    } kButtons[] = {{eIDC_BROWSE, "IDC_WIN32_XREFDLG_BROWSE", "Browse..."},
                    {eIDC_IGNORE, "IDC_WIN32_XREFDLG_IGNORE", "Ignore"},
                    {eIDC_IGNORE_ALL, "IDC_WIN32_XREFDLG_IGNORE_ALL", "Ignore all"},
                    {eIDC_HELP, "IDC_WIN32_HELP", "Help"}};
    QGridLayout *grid = GetGrid();
    grid->addWidget(label, 0, 0, 1, 4);
    grid->addWidget(m_location, 1, 0, 1, 4);
    for (int i = 0; i < 4; ++i) {
        auto *button = MakeControl<QPushButton>(kButtons[i].m_id);
        button->setText(QString::fromUtf8(kButtons[i].m_text));
        // Push buttons in a QDialog are auto-default unless told otherwise, and Enter could then
        // press one of these instead of OK.
        button->setAutoDefault(false);
        SetTextKey(button, kButtons[i].m_key);
        grid->addWidget(button, 2, i);
        switch (kButtons[i].m_id) {
        case eIDC_BROWSE:
            connect(button, &QPushButton::clicked, this, [this] { OnBrowse(); });
            break;
        case eIDC_IGNORE:
            // The dialog ends with 10 + 2 = 12 here and 10 + 3 = 13 for "Ignore all". Run compares
            // against the same sums, so the offset must change in both places.
            connect(button, &QPushButton::clicked, this, [this] { done(10 + eIGNORE); });
            break;
        case eIDC_IGNORE_ALL:
            connect(button, &QPushButton::clicked, this, [this] { done(10 + eIGNORE_ALL); });
            break;
        default:
            // Help has nothing to show.
            break;
        }
    }
    // The location was set before textChanged is connected, so nothing has checked it yet. OK
    // stays disabled until Run or an edit calls UpdateOK.
    GetOKButton()->setEnabled(false);
    connect(m_location, &QLineEdit::textChanged, this, [this] { UpdateOK(); });
}

// The empty text is ruled out first, so CheckURLCanOpen is not asked about it. The check runs
// again on every change of the text.
void LcOmWin32XRefDlg::UpdateOK()
{
    QString text = m_location->text();
    GetOKButton()->setEnabled(!text.isEmpty() && LcUFileURL::CheckURLCanOpen(Wide(text), nullptr) != 0);
}

// The button's state decides even when this is reached by some way other than a click on it.
void LcOmWin32XRefDlg::OnOK()
{
    if (!GetOKButton()->isEnabled())
        return;
    done(eIDOK);
}

// Returns two pairs: the first matching plug-in's format, or else the name's own extension, and
// then "*.*". Without an initialised plug-in database the count is 0 and the extension is used:
// "model.v2.obj" gives "*.obj", and "model" gives "*".
std::vector<std::pair<QString, QString>> LcOmWin32XRefDlg::BrowseFilters(const QString &reference)
{
    std::vector<std::pair<QString, QString>> filters;
    const int count = LcOpDB::IsInitialised() ? LcOpDB::GetNumPlugins() : 0;
    for (int i = 0; i < count; ++i) {
        LcOpPlugin *plugin = LcOpDB::GetPlugin(i);
        // The static_cast below is not checked at run time, so anything but a file plug-in has to
        // be skipped first.
        if (!plugin || !plugin->IsFilePlugin())
            continue;
        auto *file = static_cast<LcOpFilePlugin *>(plugin);
        if (!file->MatchesFilter(Wide(reference)))
            continue;
        LcUWideStringBuffer description, filter;
        file->GetFormatDescription(&description);
        file->GetFormatFilter(&filter);
        filters.emplace_back(FromWide(description.GetString()), FromWide(filter.GetString()));
        break;
    }
    if (filters.empty()) {
        // The extension from the last point of the name, or none.
        int dot = reference.lastIndexOf(QLatin1Char('.'));
        QString own = QStringLiteral("*") + (dot >= 0 ? reference.mid(dot) : QString());
        filters.emplace_back(own, own);
    }
    filters.emplace_back(QStringLiteral("*.*"), QStringLiteral("*.*"));
    return filters;
}

QStringList LcOmWin32XRefDlg::QtNameFilters(const std::vector<std::pair<QString, QString>> &filters)
{
    QStringList names;
    for (const auto &[description, filter] : filters) {
        QStringList patterns = filter.split(QLatin1Char(';'), Qt::SkipEmptyParts);
        for (QString &pattern : patterns) {
            pattern = pattern.trimmed();
            // Names here need not have a point: every file is "*".
            if (pattern == QStringLiteral("*.*"))
                pattern = QStringLiteral("*");
        }
        names << description + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QStringLiteral(")");
    }
    return names;
}

void LcOmWin32XRefDlg::OnBrowse()
{
    QString initial = m_location->text().left(kMaxInitialName);
    QFileDialog dialog(this);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setOption(QFileDialog::ReadOnly, true);
    dialog.setNameFilters(QtNameFilters(BrowseFilters(m_reference)));
    if (!initial.isEmpty())
        dialog.selectFile(initial);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    m_location->setText(dialog.selectedFiles().first());
    // Choosing the path that is already in the field changes no text and emits no textChanged, so
    // the check is repeated here by hand.
    UpdateOK();
}

// location may be null and is written only for eRESOLVED. Any result code other than OK and the
// two ignore codes counts as cancelled.
LcOmWin32XRefDlg::Result LcOmWin32XRefDlg::Run(QString *location)
{
    UpdateOK();
    int result = DoModal();
    if (result == eIDOK) {
        if (location)
            *location = m_location->text();
        return eRESOLVED;
    }
    if (result == 10 + eIGNORE)
        return eIGNORE;
    if (result == 10 + eIGNORE_ALL)
        return eIGNORE_ALL;
    return eCANCELLED;
}
