// tkartwork: draws the pictures the programs show and writes them as PNG
// files, a step of the build:
//
//   tkartwork cursors FOLDER   the control's mouse cursors, 32 by 32, one per
//                              cursor resource: zucontrol_cursor_<n>.png with
//                              the hot spot in the text keys "HotSpotX" and
//                              "HotSpotY"
//   tkartwork toolbar FOLDER   the viewer's toolbar buttons, 24 by 24, one per
//                              command: amberly_toolbar_<id>.png
//
// Every figure is drawn here from lines, arcs and shapes on a 32-unit
// square, so the pictures are the project's own and can be changed in code.
// A cursor is black with a white rim, readable on any model; its hot spot
// lies on its ink (a dot marks it where the figure has nothing there). A
// toolbar button is the same figure in dark ink with a blue accent.
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace
{

// What a figure is made of, on a 32-unit square: lines of the ink's width,
// shapes filled with ink, and shapes filled with the accent (outlined in
// ink).
struct Figure
{
    QPainterPath lines;
    QPainterPath ink;
    QPainterPath accent;
    // Width of the lines, in units.
    double width = 2.0;
};

using Draw = std::function<void(Figure *)>;

constexpr double kPi = 3.14159265358979323846;

// An arrow head at tip pointing along angle (radians, y downwards), filled.
void ArrowHead(QPainterPath *path, QPointF tip, double angle, double length = 5.0, double half = 3.5)
{
    const QPointF back(tip.x() - length * std::cos(angle), tip.y() - length * std::sin(angle));
    const QPointF side(-std::sin(angle) * half, std::cos(angle) * half);
    QPolygonF head;
    head << tip << back + side << back - side << tip;
    path->addPolygon(head);
    path->closeSubpath();
}

// A straight arrow from a to b with its head at b.
void Arrow(Figure *f, QPointF a, QPointF b, double head = 5.0)
{
    const double angle = std::atan2(b.y() - a.y(), b.x() - a.x());
    const QPointF end(b.x() - (head - 1.0) * std::cos(angle), b.y() - (head - 1.0) * std::sin(angle));
    f->lines.moveTo(a);
    f->lines.lineTo(end);
    ArrowHead(&f->ink, b, angle, head, head * 0.7);
}

// An arc of the ellipse in rect from start to start + sweep degrees
// (counter-clockwise on screen), with an arrow head at its end.
void ArcArrow(Figure *f, const QRectF &rect, double start, double sweep, double head = 5.0)
{
    f->lines.arcMoveTo(rect, start);
    f->lines.arcTo(rect, start, sweep);
    const double end = (start + sweep) * kPi / 180.0;
    const QPointF c = rect.center();
    const double rx = rect.width() / 2, ry = rect.height() / 2;
    const QPointF tip(c.x() + rx * std::cos(end), c.y() - ry * std::sin(end));
    // The tangent of the arc at its end, in the direction of travel.
    const double sign = sweep >= 0 ? 1.0 : -1.0;
    const double angle = std::atan2(-ry * std::cos(end) * sign, -rx * std::sin(end) * sign);
    ArrowHead(&f->ink, tip, angle, head, head * 0.7);
}

void Dot(QPainterPath *path, QPointF at, double radius)
{
    path->addEllipse(at, radius, radius);
}

// Crosshair lines around at, open in the middle, with a dot in it.
void Crosshair(Figure *f, QPointF at, double reach = 7.0, double gap = 2.5)
{
    f->lines.moveTo(at.x() - reach, at.y());
    f->lines.lineTo(at.x() - gap, at.y());
    f->lines.moveTo(at.x() + gap, at.y());
    f->lines.lineTo(at.x() + reach, at.y());
    f->lines.moveTo(at.x(), at.y() - reach);
    f->lines.lineTo(at.x(), at.y() - gap);
    f->lines.moveTo(at.x(), at.y() + gap);
    f->lines.lineTo(at.x(), at.y() + reach);
    Dot(&f->ink, at, 1.2);
}

// A magnifying glass whose lens is centred at c.
void Magnifier(Figure *f, QPointF c, double radius)
{
    f->accent.addEllipse(c, radius, radius);
    const double d = radius * 0.7071;
    QPainterPath handle;
    handle.moveTo(c.x() + d + 1, c.y() + d + 1);
    handle.lineTo(c.x() + d + radius * 0.9, c.y() + d + radius * 0.9);
    QPainterPathStroker stroker;
    stroker.setWidth(3.5);
    stroker.setCapStyle(Qt::RoundCap);
    f->ink.addPath(stroker.createStroke(handle));
}

// One footprint: sole and heel as ellipses, centred at c, turned by angle
// degrees.
void Footprint(Figure *f, QPointF c, double angle)
{
    QTransform t;
    t.translate(c.x(), c.y());
    t.rotate(angle);
    QPainterPath print;
    print.addEllipse(QPointF(0, -3), 3.0, 4.5);
    print.addEllipse(QPointF(0, 4.5), 2.2, 2.5);
    f->accent.addPath(t.map(print));
}

// A cube seen from the front-right, in parallel projection, its front face
// from (x, y) of side s.
void Cube(Figure *f, double x, double y, double s, double depth)
{
    QPolygonF front;
    front << QPointF(x, y) << QPointF(x + s, y) << QPointF(x + s, y + s) << QPointF(x, y + s)
          << QPointF(x, y);
    f->accent.addPolygon(front);
    QPolygonF top;
    top << QPointF(x, y) << QPointF(x + depth, y - depth) << QPointF(x + s + depth, y - depth)
        << QPointF(x + s, y) << QPointF(x, y);
    f->accent.addPolygon(top);
    QPolygonF side;
    side << QPointF(x + s, y) << QPointF(x + s + depth, y - depth) << QPointF(x + s + depth, y + s - depth)
         << QPointF(x + s, y + s) << QPointF(x + s, y);
    f->accent.addPolygon(side);
}

// The figures. Cursors and buttons of the same navigation share one.

void Walk(Figure *f)
{
    Footprint(f, QPointF(10, 19), -12);
    Footprint(f, QPointF(22, 11), 12);
    Dot(&f->ink, QPointF(16, 16), 1.5);
}

void Fly(Figure *f)
{
    // A paper dart heading up and right, over the centre.
    QPolygonF dart;
    dart << QPointF(28, 4) << QPointF(4, 14) << QPointF(14, 18) << QPointF(18, 28) << QPointF(28, 4);
    f->accent.addPolygon(dart);
    f->lines.moveTo(28, 4);
    f->lines.lineTo(14, 18);
    Dot(&f->ink, QPointF(16, 16), 1.5);
}

void Orbit(Figure *f)
{
    // A path round the centre, with the eye on it.
    ArcArrow(f, QRectF(3, 9, 26, 14), 200, 300, 5.5);
    Dot(&f->ink, QPointF(16, 16), 2.5);
}

void Look(Figure *f)
{
    QPainterPath eye;
    eye.moveTo(2, 16);
    eye.quadTo(16, 3, 30, 16);
    eye.quadTo(16, 29, 2, 16);
    f->accent.addPath(eye);
    f->ink.addEllipse(QPointF(16, 16), 4.5, 4.5);
}

void Examine(Figure *f)
{
    // Two arrows turning the object round its centre.
    ArcArrow(f, QRectF(4, 4, 24, 24), 100, 140, 5.5);
    ArcArrow(f, QRectF(4, 4, 24, 24), 280, 140, 5.5);
    f->accent.addRect(QRectF(12, 12, 8, 8));
    Dot(&f->ink, QPointF(16, 16), 1.3);
}

void Pan(Figure *f)
{
    Arrow(f, QPointF(16, 16), QPointF(16, 2));
    Arrow(f, QPointF(16, 16), QPointF(16, 30));
    Arrow(f, QPointF(16, 16), QPointF(2, 16));
    Arrow(f, QPointF(16, 16), QPointF(30, 16));
    Dot(&f->ink, QPointF(16, 16), 2.5);
}

void Zoom(Figure *f)
{
    Magnifier(f, QPointF(13, 13), 9);
    // A plus in the lens, its middle on the lens's centre.
    f->lines.moveTo(9, 13);
    f->lines.lineTo(17, 13);
    f->lines.moveTo(13, 9);
    f->lines.lineTo(13, 17);
}

void ZoomBox(Figure *f)
{
    Crosshair(f, QPointF(8, 8), 6, 2);
    // The box being drawn, dashed, from the hot spot.
    for (double x = 12; x < 29; x += 4) {
        f->lines.moveTo(x, 8);
        f->lines.lineTo(std::min(x + 2, 29.0), 8);
    }
    for (double y = 12; y < 29; y += 4) {
        f->lines.moveTo(8, y);
        f->lines.lineTo(8, std::min(y + 2, 29.0));
    }
    Magnifier(f, QPointF(20, 20), 5);
}

void Turntable(Figure *f)
{
    // The table, its axis, and the turn round it.
    f->accent.addEllipse(QRectF(4, 20, 24, 8));
    f->lines.moveTo(16, 24);
    f->lines.lineTo(16, 4);
    ArcArrow(f, QRectF(6, 8, 20, 8), 200, 290, 5);
    Dot(&f->ink, QPointF(16, 16), 1.5);
}

void Focus(Figure *f)
{
    f->lines.addEllipse(QPointF(16, 16), 9, 9);
    Crosshair(f, QPointF(16, 16), 14, 5);
}

void Measure(Figure *f)
{
    Crosshair(f, QPointF(8, 8), 7, 2);
    // A ruler below and right of the point.
    QPolygonF ruler;
    ruler << QPointF(14, 26) << QPointF(26, 14) << QPointF(30, 18) << QPointF(18, 30) << QPointF(14, 26);
    f->accent.addPolygon(ruler);
    for (int i = 1; i < 4; ++i) {
        const double x = 14 + 3 * i, y = 26 - 3 * i;
        f->lines.moveTo(x, y);
        f->lines.lineTo(x + (i == 2 ? 2.5 : 1.5), y + (i == 2 ? 2.5 : 1.5));
    }
}

void MeasureEdge(Figure *f)
{
    Crosshair(f, QPointF(8, 8), 7, 2);
    // An edge with its two ends.
    f->lines.moveTo(14, 28);
    f->lines.lineTo(28, 14);
    f->accent.addEllipse(QPointF(14, 28), 2.5, 2.5);
    f->accent.addEllipse(QPointF(28, 14), 2.5, 2.5);
}

void MeasureVertex(Figure *f)
{
    Crosshair(f, QPointF(8, 8), 7, 2);
    // A corner and the vertex at its point.
    f->lines.moveTo(28, 18);
    f->lines.lineTo(18, 24);
    f->lines.lineTo(26, 30);
    f->accent.addRect(QRectF(15.5, 21.5, 5, 5));
}

void Hyperlink(Figure *f)
{
    // A hand pointing up, its fingers curled and its thumb out; the tip of
    // the finger is the hot spot.
    QPainterPath hand;
    hand.moveTo(10, 4.5);
    hand.arcTo(QRectF(10, 2, 5, 5), 180, -180);
    hand.lineTo(15, 13);
    hand.quadTo(17, 10.5, 19, 13);
    hand.quadTo(21, 10.5, 23, 13.5);
    hand.quadTo(25.5, 12, 26, 16);
    hand.lineTo(26, 24);
    hand.quadTo(26, 29, 21, 29);
    hand.lineTo(14, 29);
    hand.quadTo(10, 29, 9, 25);
    hand.lineTo(5.5, 19.5);
    hand.quadTo(5, 16.5, 8, 17);
    hand.lineTo(10, 19);
    hand.closeSubpath();
    f->accent.addPath(hand);
    f->width = 1.5;
    f->lines.moveTo(19, 13);
    f->lines.lineTo(19, 16);
    f->lines.moveTo(23, 13.5);
    f->lines.lineTo(23, 16.5);
}

void PanWorld(Figure *f)
{
    Arrow(f, QPointF(16, 8), QPointF(16, 1), 4.5);
    Arrow(f, QPointF(16, 24), QPointF(16, 31), 4.5);
    Arrow(f, QPointF(8, 16), QPointF(1, 16), 4.5);
    Arrow(f, QPointF(24, 16), QPointF(31, 16), 4.5);
    // The world: a globe with a meridian and the equator.
    f->accent.addEllipse(QPointF(16, 16), 7, 7);
    f->lines.addEllipse(QPointF(16, 16), 3, 7);
    f->lines.moveTo(9, 16);
    f->lines.lineTo(23, 16);
}

void Roll(Figure *f)
{
    // A turn about the line of sight: an arc over the top and a mark below.
    ArcArrow(f, QRectF(4, 4, 24, 24), 200, -220, 6);
    f->lines.moveTo(16, 16);
    f->lines.lineTo(16, 28);
    Dot(&f->ink, QPointF(16, 16), 2.5);
}

void NoDriver(Figure *f)
{
    f->width = 3.0;
    f->lines.addEllipse(QPointF(16, 16), 11, 11);
    f->lines.moveTo(8.2, 23.8);
    f->lines.lineTo(23.8, 8.2);
}

void Pencil(Figure *f)
{
    // Pointing down and left; the tip is the hot spot.
    QPolygonF body;
    body << QPointF(8, 20) << QPointF(24, 4) << QPointF(28, 8) << QPointF(12, 24) << QPointF(8, 20);
    f->accent.addPolygon(body);
    QPolygonF tip;
    tip << QPointF(8, 20) << QPointF(12, 24) << QPointF(2, 30) << QPointF(8, 20);
    f->ink.addPolygon(tip);
    f->lines.moveTo(21, 7);
    f->lines.lineTo(25, 11);
}

void Eraser(Figure *f)
{
    // A block on its edge, wiping at its lower left.
    QPolygonF block;
    block << QPointF(3, 22) << QPointF(19, 6) << QPointF(28, 15) << QPointF(12, 31) << QPointF(3, 22);
    f->accent.addPolygon(block);
    QPolygonF wipe;
    wipe << QPointF(3, 22) << QPointF(9, 16) << QPointF(18, 25) << QPointF(12, 31) << QPointF(3, 22);
    f->ink.addPolygon(wipe);
}

// Toolbar figures of commands that are no navigation.

void Open(Figure *f)
{
    QPainterPath folder;
    folder.moveTo(3, 8);
    folder.lineTo(12, 8);
    folder.lineTo(15, 11);
    folder.lineTo(28, 11);
    folder.lineTo(28, 27);
    folder.lineTo(3, 27);
    folder.closeSubpath();
    f->accent.addPath(folder);
    Arrow(f, QPointF(16, 24), QPointF(16, 14), 5);
}

void ViewAll(Figure *f)
{
    // The corners of the view, and the model inside.
    for (int cx : {0, 1})
        for (int cy : {0, 1}) {
            const double x = cx ? 29 : 3, y = cy ? 29 : 3, dx = cx ? -6 : 6, dy = cy ? -6 : 6;
            f->lines.moveTo(x + dx, y);
            f->lines.lineTo(x, y);
            f->lines.lineTo(x, y + dy);
        }
    Cube(f, 10, 13, 9, 4);
}

void Perspective(Figure *f)
{
    // A box whose far face is small: its edges run towards a vanishing
    // point up and to the right.
    const QPointF v(40, 4);
    const double far = 0.6;
    auto back = [&](QPointF p) { return p + far * (v - p); };
    const QPointF a(4, 12), b(20, 12), c(20, 28), d(4, 28);
    QPolygonF front, top, side;
    front << a << b << c << d << a;
    top << a << back(a) << back(b) << b << a;
    side << b << back(b) << back(c) << c << b;
    f->accent.addPolygon(front);
    f->accent.addPolygon(top);
    f->accent.addPolygon(side);
}

void Orthographic(Figure *f)
{
    // A cube in isometric view: every edge keeps its length.
    const QPointF top(16, 3), upperRight(27.3, 9.5), lowerRight(27.3, 22.5), bottom(16, 29),
        lowerLeft(4.7, 22.5), upperLeft(4.7, 9.5), centre(16, 16);
    QPolygonF a, b, c;
    a << top << upperRight << centre << upperLeft << top;
    b << upperLeft << centre << bottom << lowerLeft << upperLeft;
    c << centre << upperRight << lowerRight << bottom << centre;
    f->accent.addPolygon(a);
    f->accent.addPolygon(b);
    f->accent.addPolygon(c);
}

void Collision(Figure *f)
{
    // A wall and the burst where something meets it.
    f->accent.addRect(QRectF(20, 3, 8, 26));
    QPolygonF burst;
    for (int i = 0; i < 16; ++i) {
        const double a = i * kPi / 8, r = i % 2 ? 4.0 : 9.0;
        burst << QPointF(17 + r * std::cos(a), 16 + r * std::sin(a));
    }
    burst << burst.front();
    f->ink.addPolygon(burst);
    Arrow(f, QPointF(2, 16), QPointF(10, 16), 4);
}

void Gravity(Figure *f)
{
    // A weight falling onto the ground.
    Arrow(f, QPointF(16, 3), QPointF(16, 17), 6);
    f->accent.addRoundedRect(QRectF(8, 18, 16, 7), 2, 2);
    f->lines.moveTo(3, 28);
    f->lines.lineTo(29, 28);
}

void Person(Figure *f, double x, double y, double scale)
{
    QPainterPath person;
    person.addEllipse(QPointF(x, y), 3.5 * scale, 3.5 * scale);
    person.addRoundedRect(QRectF(x - 6 * scale, y + 4.5 * scale, 12 * scale, 10 * scale), 4 * scale,
                          4 * scale);
    f->accent.addPath(person.simplified());
}

void Crouch(Figure *f)
{
    // A low ceiling and someone ducking under it.
    f->ink.addRect(QRectF(2, 4, 28, 4));
    Arrow(f, QPointF(26, 11), QPointF(26, 21), 4.5);
    Person(f, 13, 16, 0.85);
    f->lines.moveTo(2, 29);
    f->lines.lineTo(30, 29);
}

void ThirdPerson(Figure *f)
{
    // The walker, and the eye behind it.
    Person(f, 19, 10, 1.3);
    QPainterPath eye;
    eye.moveTo(2, 25);
    eye.quadTo(8, 19, 14, 25);
    eye.quadTo(8, 31, 2, 25);
    f->lines.addPath(eye);
    Dot(&f->ink, QPointF(8, 25), 2);
}

void Hyperlinks(Figure *f)
{
    // Two links of a chain.
    QTransform t;
    t.translate(16, 16);
    t.rotate(-45);
    QPainterPath a, b;
    a.addRoundedRect(QRectF(-13, -4.5, 15, 9), 4.5, 4.5);
    b.addRoundedRect(QRectF(-2, -4.5, 15, 9), 4.5, 4.5);
    f->width = 3.0;
    f->lines.addPath(t.map(a));
    f->lines.addPath(t.map(b));
}

void Stop(Figure *f)
{
    f->accent.addRect(QRectF(7, 7, 18, 18));
}

void Pause(Figure *f)
{
    f->accent.addRect(QRectF(7, 6, 6, 20));
    f->accent.addRect(QRectF(19, 6, 6, 20));
}

void Play(Figure *f)
{
    QPolygonF play;
    play << QPointF(8, 5) << QPointF(27, 16) << QPointF(8, 27) << QPointF(8, 5);
    f->accent.addPolygon(play);
}

void SavedViews(Figure *f)
{
    // A camera.
    QPainterPath body;
    body.addRoundedRect(QRectF(3, 10, 26, 17), 3, 3);
    body.addRect(QRectF(10, 6, 10, 5));
    f->accent.addPath(body.simplified());
    f->lines.addEllipse(QPointF(16, 18.5), 5.5, 5.5);
    Dot(&f->ink, QPointF(16, 18.5), 2);
}

void About(Figure *f)
{
    f->accent.addEllipse(QPointF(16, 16), 13, 13);
    Dot(&f->ink, QPointF(16, 9.5), 2.2);
    f->ink.addRoundedRect(QRectF(14, 13.5, 4, 11), 1.5, 1.5);
}

// A cursor: its resource number, its figure and its hot spot (on the
// 32-pixel picture).
struct CursorArt
{
    unsigned resource;
    Draw draw;
    int hotX;
    int hotY;
};

const std::vector<CursorArt> &Cursors()
{
    static const std::vector<CursorArt> cursors = {
        {181, Walk, 16, 16},        {187, Fly, 16, 16},           {182, Orbit, 16, 16},
        {184, Look, 16, 16},        {185, Examine, 16, 16},       {186, Pan, 16, 16},
        {183, Zoom, 13, 13},        {193, Turntable, 16, 16},     {192, Focus, 16, 16},
        {194, ZoomBox, 8, 8},       {195, Measure, 8, 8},         {13137, Hyperlink, 12, 2},
        {13138, PanWorld, 16, 16},  {13140, Roll, 16, 16},        {13139, NoDriver, 16, 16},
        {13134, MeasureEdge, 8, 8}, {13133, MeasureVertex, 8, 8}, {13127, Pencil, 3, 29},
        {13073, Eraser, 7, 26},
    };
    return cursors;
}

struct ButtonArt
{
    int command;
    Draw draw;
};

const std::vector<ButtonArt> &Buttons()
{
    static const std::vector<ButtonArt> buttons = {
        {57601, Open},    {32782, Walk},        {32774, Look},         {32775, Zoom},      {32778, ZoomBox},
        {32779, Pan},     {32785, Orbit},       {32780, Examine},      {32783, Fly},       {32784, Turntable},
        {32790, ViewAll}, {32791, Perspective}, {32792, Orthographic}, {33002, Collision}, {33003, Gravity},
        {33004, Crouch},  {33005, ThirdPerson}, {33000, Hyperlinks},   {32999, Stop},      {33001, Pause},
        {32998, Play},    {32786, SavedViews},  {57664, About},
    };
    return buttons;
}

QPen Pen(const QColor &colour, double width)
{
    return QPen(colour, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// Paints figure f with the given ink and accent; with a rim colour, a rim of
// that colour goes round everything first.
void Paint(QPainter *p, const Figure &f, const QColor &ink, const QColor &accent, const QColor *rim)
{
    const double outline = 1.5;
    if (rim) {
        const double grow = 3.0;
        p->setBrush(Qt::NoBrush);
        p->setPen(Pen(*rim, f.width + grow));
        p->drawPath(f.lines);
        p->setBrush(*rim);
        p->setPen(Pen(*rim, grow));
        p->drawPath(f.ink);
        p->setPen(Pen(*rim, outline + grow));
        p->drawPath(f.accent);
    }
    p->setPen(Pen(ink, outline));
    p->setBrush(accent);
    p->drawPath(f.accent);
    p->setBrush(Qt::NoBrush);
    p->setPen(Pen(ink, f.width));
    p->drawPath(f.lines);
    p->setPen(Qt::NoPen);
    p->setBrush(ink);
    p->drawPath(f.ink);
}

QImage Render(const Draw &draw, int size, const QColor &ink, const QColor &accent, const QColor *rim)
{
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    Figure f;
    draw(&f);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / 32.0, size / 32.0);
    Paint(&p, f, ink, accent, rim);
    p.end();
    return image;
}

bool Save(QImage image, const std::string &path)
{
    if (!image.save(QString::fromStdString(path), "PNG")) {
        std::fprintf(stderr, "tkartwork: cannot write %s\n", path.c_str());
        return false;
    }
    return true;
}

int WriteCursors(const std::string &folder)
{
    const QColor rim(Qt::white);
    for (const CursorArt &c : Cursors()) {
        QImage image = Render(c.draw, 32, Qt::black, Qt::white, &rim);
        // The hot spot is a point the figure covers.
        if (qAlpha(image.pixel(c.hotX, c.hotY)) < 128) {
            std::fprintf(stderr, "tkartwork: the hot spot of cursor %u is off its picture\n", c.resource);
            return 1;
        }
        image.setText("HotSpotX", QString::number(c.hotX));
        image.setText("HotSpotY", QString::number(c.hotY));
        if (!Save(image, folder + "/zucontrol_cursor_" + std::to_string(c.resource) + ".png"))
            return 1;
    }
    return 0;
}

int WriteToolbar(const std::string &folder)
{
    for (const ButtonArt &b : Buttons()) {
        QImage image = Render(b.draw, 24, QColor(38, 50, 64), QColor(96, 156, 222), nullptr);
        if (!Save(image, folder + "/amberly_toolbar_" + std::to_string(b.command) + ".png"))
            return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 3 || (std::strcmp(argv[1], "cursors") != 0 && std::strcmp(argv[1], "toolbar") != 0)) {
        std::fprintf(stderr, "usage: tkartwork cursors|toolbar FOLDER\n");
        return 2;
    }
    return std::strcmp(argv[1], "cursors") == 0 ? WriteCursors(argv[2]) : WriteToolbar(argv[2]);
}
