// The standard menus of the application object: built from catalogue texts
// for the numbers 0 to 11 (but 7), asked of the registered menu functions
// for the others.
#include "Api/LcApplication.h"
#include "Utils/LcResourceScope.h"
#include "Utils/LfTexts.h"

#include <QMenu>

namespace
{
// An entry: a text key and its command; key 0 is a separator, a negative
// key opens a sub-menu titled by -key that holds the entries up to the
// next {-1, 0}.
struct Entry
{
    int key;
    int command;
};
constexpr Entry kSeparator{0, 0};
constexpr Entry kEndSub{-1, 0};

struct MenuTable
{
    int title;
    std::vector<Entry> entries;
};

const MenuTable *Table(int which)
{
    static const MenuTable tables[12] = {
        {8231,
         {{-8221, 0},   {8200, 1049}, {8315, 1153}, {8201, 1050}, {8317, 1164}, {8202, 1051}, {8203, 1062},
          {8204, 1063}, {8205, 1064}, {8206, 1065}, {8207, 1066}, {8208, 1067}, {8211, 1052}, {8212, 1053},
          {8213, 1054}, {8214, 1055}, {8215, 1056}, {8216, 1057}, {8217, 1058}, {8218, 1059}, {8219, 1060},
          {8220, 1061}, {8234, 1098}, {8248, 1100}, {8249, 1113}, {8316, 1154}, {8318, 1165}, kEndSub,
          {8222, 1035}, {8223, 1036}, {8233, 1072}, kSeparator,   {8224, 1006}, {8225, 1007}, {8226, 1008},
          kSeparator,   {8227, 1012}, kSeparator,   {8228, 1029}, kSeparator,   {8229, 1046}, {8232, 1071},
          {8230, 1045}}},
        {8235,
         {{8236, 1037},
          {8237, 1070},
          {8246, 1096},
          {8299, 1103},
          {8238, 1038},
          {8239, 1039},
          {8240, 1040},
          {8241, 1041},
          {8242, 1044},
          kSeparator,
          {8244, 1043},
          {8243, 1042},
          {8245, 1080},
          {8247, 1099}}},
        {8250, {{8251, 57600}, {8252, 57603}}},
        {8255, {{8256, 1006}, {8257, 1007}, {8258, 1008}, kSeparator, {8259, 1012}}},
        {8260, {{8261, 1024}, {8262, 1025}, {8263, 1033}}},
        {8265, {{8266, 1019}, {8267, 1020}, {8268, 1021}, {8269, 1022}, {8270, 1023}}},
        {8275, {{8279, 1079}, {8276, 1000}, {8277, 1001}, kSeparator, {8278, 1002}}},
        {0, {}},
        {8235,
         {{8290, 1089},
          kSeparator,
          {8291, 1090},
          kSeparator,
          {8292, 1091},
          {8293, 1092},
          {8294, 1093},
          {8295, 1094},
          kSeparator,
          {8296, 1095}}},
        {8298, {{8298, 1097}}},
        {8301, {{8302, 1119}, {8303, 1120}, {8304, 1121}, {8305, 1122}, {8306, 1123}, {8307, 1124}}},
        {8301, {{8309, 1127}, {8310, 1128}, {8311, 1129}, {8312, 1130}, {8313, 1131}, {8314, 1132}}},
    };
    return which >= 0 && which < 12 && which != 7 ? &tables[which] : nullptr;
}

QString Text(int key, bool *found)
{
    std::string text;
    *found = LfGetNotifyResourceString(key, text) == 0;
    return QString::fromStdString(text);
}
} // namespace

void *LcApplication::CreateMenu(int which)
{
    LcResourceScope scope;
    if (!m_initialised)
        return nullptr;
    if (const MenuTable *table = Table(which)) {
        bool found = false;
        auto *bar = new QMenu;
        QMenu *popup = bar->addMenu(Text(table->title, &found));
        QMenu *target = popup;
        for (const Entry &e : table->entries) {
            if (e.key == 0) {
                target->addSeparator();
            } else if (e.key == -1) {
                target = popup;
            } else if (e.key < 0) {
                target = popup->addMenu(Text(-e.key, &found));
            } else if (const QString text = Text(e.key, &found); found) {
                // An entry whose text cannot be found is left out.
                target->addAction(text)->setData(e.command);
            }
        }
        return bar;
    }
    if (m_menuFuncs)
        for (auto *node = m_menuFuncs->Head(); node; node = m_menuFuncs->Next(node))
            if (void *menu = node->record(which))
                return menu;
    // Menus of other numbers come from the resource library, which holds
    // none of its own yet.
    return nullptr;
}
