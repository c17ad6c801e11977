/*
 * Runs a find-and-replace over the names of a linked chain of entities, from a small window that
 * stays open between runs. The replace button passes both edit texts to RenameEntities, which
 * reads each name from the kit, lets ReplaceAll work on a copy and writes back a name that
 * changed. Both helpers are static and use no dialog state, so they also work without a window.
 * The chain is kept as a pointer only and must outlive the dialog.
 */
#include "Dialogs/LcMultipleEntityRenameDlg.h"

#include "Api/LcApplication.h"
#include "Utils/LcResourceScope.h"
#include "Utils/LfTexts.h"
#include "lisesman.h"
#include "lisystem.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace
{
constexpr LtNat32 kNameVariable = 0x8001;
constexpr unsigned kNameChanged = 2;

QString Text(int key)
{
    std::string text;
    LfGetNotifyResourceString(key, text);
    return QString::fromStdString(text);
}
} // namespace

LcMultipleEntityRenameDlg::LcMultipleEntityRenameDlg(_LtEntityRef *entities, QWidget *parent)
    : QDialog(parent), m_entities(entities)
{
    LcResourceScope scope;
    setWindowTitle(Text(9249));
    auto *findLabel = new QLabel(Text(9245), this);
    findLabel->setObjectName(QStringLiteral("50001"));
    auto *replaceLabel = new QLabel(Text(9246), this);
    replaceLabel->setObjectName(QStringLiteral("50002"));
    m_find = new QLineEdit(this);
    m_find->setObjectName(QStringLiteral("50004"));
    m_replace = new QLineEdit(this);
    m_replace->setObjectName(QStringLiteral("50005"));
    m_replaceButton = new QPushButton(Text(9247), this);
    m_replaceButton->setObjectName(QStringLiteral("50003"));
    // With auto-default left on, QDialog would press this button when Enter is typed in one of the
    // edits.
    m_replaceButton->setAutoDefault(false);
    m_close = new QPushButton(Text(9248), this);
    m_close->setObjectName(QStringLiteral("50000"));
    m_close->setAutoDefault(false);
    auto *grid = new QGridLayout(this);
    grid->addWidget(findLabel, 0, 0);
    grid->addWidget(m_find, 0, 1);
    grid->addWidget(replaceLabel, 1, 0);
    grid->addWidget(m_replace, 1, 1);
    grid->addWidget(m_replaceButton, 2, 0);
    grid->addWidget(m_close, 2, 1);
    connect(m_replaceButton, &QPushButton::clicked, this, [this] { OnReplace(); });
    connect(m_close, &QPushButton::clicked, this, [this] { reject(); });
}

void LcMultipleEntityRenameDlg::OnReplace()
{
    // The count is overwritten, not added up, and a second click searches the names as the first
    // one left them. Matching runs on UTF-8 bytes and respects case.
    m_changed = RenameEntities(m_entities, m_find->text().toStdString(), m_replace->text().toStdString());
}

bool LcMultipleEntityRenameDlg::ReplaceAll(std::string &name, const std::string &find,
                                           const std::string &replacement)
{
    // An empty text is found at every position and would never move from forward, so the loop
    // below would not end.
    if (find.empty())
        return false;
    std::string out;
    std::size_t from = 0;
    bool changed = false;
    // from marks the end of the last match in the untouched name. With name "aab", find "a" and
    // replacement "aa", the matches at 0 and 1 make out "aaaa", and the tail "b" added after the
    // loop gives "aaaab".
    for (std::size_t at = name.find(find); at != std::string::npos; at = name.find(find, from)) {
        out.append(name, from, at - from);
        out += replacement;
        from = at + find.size();
        changed = true;
    }
    if (!changed)
        return false;
    out.append(name, from, std::string::npos);
    name = std::move(out);
    return true;
}

int LcMultipleEntityRenameDlg::RenameEntities(_LtEntityRef *entities, const std::string &find,
                                              const std::string &replacement)
{
    LcResourceScope scope;
    int renamed = 0;
    for (_LtEntityRef *node = entities; node; node = node->next) {
        LtData read{};
        if (!node->entity || (LiEntityGetVariable(node->entity, kNameVariable, &read) & 2) ||
            read.type != LtTypeString || !read.value.str)
            continue;
        std::string name = read.value.str;
        if (!ReplaceAll(name, find, replacement))
            continue;
        LtData value{};
        value.type = LtTypeString;
        value.value.str = name.c_str();
        // A refused write is neither counted nor announced, so the application hears only of names
        // that really changed.
        if (LiEntitySetVariable(node->entity, kNameVariable, &value) & 2)
            continue;
        ++renamed;
        if (LcApplication *app = LfApp())
            app->EntityChanged(node->entity, kNameChanged);
    }
    return renamed;
}
