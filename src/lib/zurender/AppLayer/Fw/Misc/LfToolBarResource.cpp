#include "Misc/LfToolBarResource.h"

#include <QPainter>
#include <QPixmap>
#include <map>

namespace
{
// Commands of the standard bars. The first of each kind of bar opens the
// window's entity commands (new, cut, copy, paste, delete); the view bars
// hold the preview modes that the button styles make check boxes.
const std::map<unsigned, std::vector<unsigned>> &Resources()
{
    static const std::map<unsigned, std::vector<unsigned>> bars = {
        {511, {1049, 1050, 0, 1006, 1007, 1008, 0, 1012}},
        {512, {1037, 1070, 1096, 0, 1038, 1039}},
        {513, {1024, 1025, 1033, 0, 1019, 1020}},
        {544, {1119, 1120, 1121, 1122, 1123}},
        {548, {1079, 0, 1000, 1001}},
        {551, {1089, 1090, 0, 1091, 1092, 1093, 1094, 1095, 0, 1097}},
        {552, {1127, 1128, 0, 1129, 1130, 1131}},
        {553, {1132, 1133, 1134, 1135, 0, 1136}},
        {554, {1137, 1138, 1139, 1140, 0, 1141}},
        {558, {1142, 1143, 0, 1144}},
        {559, {1145, 1146, 0, 1147, 0, 1148, 1149}},
        {562, {1118, 1150, 1151, 1152, 1155, 1156, 1126}},
        {570, {1115, 1116, 1117}},
        {573, {1157, 1158, 1159, 1160, 0, 1161, 1162, 1163}},
    };
    return bars;
}
} // namespace

const std::vector<unsigned> *LfToolBarButtons(unsigned id)
{
    const auto found = Resources().find(id);
    return found == Resources().end() ? nullptr : &found->second;
}

QIcon LfToolBarIcon(unsigned command)
{
    QPixmap picture(16, 16);
    // A colour of the command's own, and a frame, so neighbouring buttons
    // differ in a picture.
    const int hue = static_cast<int>((command * 47u) % 360u);
    picture.fill(QColor::fromHsv(hue, 200, 220));
    QPainter painter(&picture);
    painter.setPen(Qt::black);
    painter.drawRect(2, 2, 11, 11);
    return QIcon(picture);
}
