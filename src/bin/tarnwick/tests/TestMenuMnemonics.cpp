// The program's menus as keys reach them: within one menu no two entries
// answer the same mnemonic letter, so Alt and a letter always runs its one
// entry instead of moving between entries that share it.
#include <gtest/gtest.h>

#include <QChar>
#include <QString>

#include <filesystem>
#include <map>
#include <string>

#include "text/LcOmDesktopResourceModule.h"

namespace
{

// The letter after a lone '&', lower-cased; a null character for none.
QChar Mnemonic(const QString &text)
{
    for (qsizetype i = 0; i + 1 < text.size(); ++i)
        if (text[i] == u'&') {
            if (text[i + 1] == u'&') {
                ++i;
                continue;
            }
            return text[i + 1].toLower();
        }
    return QChar();
}

void CheckMenu(const std::vector<LcOmDesktopResourceModule::MenuItem> &items, const std::string &where)
{
    std::map<QChar, QString> seen;
    for (const auto &item : items) {
        if (item.separator)
            continue;
        const QChar key = Mnemonic(item.text);
        if (!key.isNull()) {
            auto [at, fresh] = seen.emplace(key, item.text);
            EXPECT_TRUE(fresh) << where << ": \"" << item.text.toStdString() << "\" and \""
                               << at->second.toStdString() << "\" share '" << QString(key).toStdString()
                               << "'";
        }
        if (item.popup)
            CheckMenu(item.items, where + " > " + item.text.toStdString());
    }
}

} // namespace

TEST(MenuMnemonics, NoMenuGivesOneLetterToTwoEntries)
{
    const std::string folder = std::filesystem::path(TARNWICK_PROGRAM).parent_path().string();
    LcOmDesktopResourceModule module("tarnwick", folder.c_str());
    int menus = 0;
    for (const auto &entry : std::filesystem::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        const std::string prefix = "tarnwick_menu_";
        if (name.rfind(prefix, 0) != 0 || entry.path().extension() != ".txt")
            continue;
        const unsigned number = unsigned(std::stoul(name.substr(prefix.size())));
        LcOmDesktopResourceModule::Menu menu;
        ASSERT_EQ(module.LoadMenu(number, &menu), 1) << name;
        CheckMenu(menu.items, "menu " + std::to_string(number));
        ++menus;
    }
    EXPECT_GE(menus, 1);
}
