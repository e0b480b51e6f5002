// Draws every picture of the program into ui/resources.
//
// Regenerate them all with one command, from the source tree:
//   cmake --build build --target draw_pictures && build/tools/pictures/draw_pictures ui/resources
//
// The prism and cylinder drawings are stretched by the window to their sub-page (776 x 498 at the
// first window size), so they are drawn in sub-page coordinates and scaled to the file's size: the
// edit boxes then sit on their dimension lines, and circles look round on screen.

#include <QtGui/QFont>
#include <QtGui/QFontMetricsF>
#include <QtGui/QGuiApplication>
#include <QtGui/QImage>
#include <QtGui/QImageWriter>
#include <QtGui/QLinearGradient>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtGui/QPainterPathStroker>
#include <QtGui/QRadialGradient>
#include <QtGui/QTransform>

#include <QtCore/QBuffer>
#include <QtCore/QDir>
#include <QtCore/QLineF>
#include <QtCore/QString>
#include <QtCore/QtMath>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

const QColor kInk(20, 20, 20);
const QColor kRed(214, 24, 24);

QImage canvas(int width, int height, const QColor &ground)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(ground);
    return image;
}

void antialias(QPainter &p)
{
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
}

QFont font(const QString &family, qreal pixelSize, bool bold = false, bool italic = false)
{
    QFont f(family);
    f.setPixelSize(qMax(1, qRound(pixelSize)));
    f.setBold(bold);
    f.setItalic(italic);
    f.setStyleStrategy(QFont::PreferAntialias);
    return f;
}

QPointF unit(QPointF v)
{
    const qreal len = std::hypot(v.x(), v.y());
    return len > 0 ? v / len : v;
}

// An open arrowhead: two strokes meeting at `tip`, the arrow travelling along `direction`.
void openArrowHead(QPainter &p, QPointF tip, QPointF direction, qreal length = 13,
                   qreal halfAngleDeg = 20)
{
    const QPointF back = -unit(direction);
    const qreal a = qDegreesToRadians(halfAngleDeg);
    auto rotate = [](QPointF v, qreal r) {
        return QPointF(v.x() * std::cos(r) - v.y() * std::sin(r),
                       v.x() * std::sin(r) + v.y() * std::cos(r));
    };
    p.drawLine(tip, tip + rotate(back, a) * length);
    p.drawLine(tip, tip + rotate(back, -a) * length);
}

void dimensionLine(QPainter &p, QPointF from, QPointF to)
{
    p.drawLine(from, to);
    openArrowHead(p, from, from - to);
    openArrowHead(p, to, to - from);
}

// A filled arrow with a white rim, readable on dark and light grounds.
void redArrow(QPainter &p, const QPainterPath &shaft, qreal width, qreal headLength)
{
    const QPointF tip = shaft.pointAtPercent(1.0);
    const QPointF dir = unit(tip - shaft.pointAtPercent(0.97));
    const QPointF normal(-dir.y(), dir.x());
    QPainterPath head;
    head.moveTo(tip);
    head.lineTo(tip - dir * headLength + normal * headLength * 0.5);
    head.lineTo(tip - dir * headLength * 0.8);
    head.lineTo(tip - dir * headLength - normal * headLength * 0.5);
    head.closeSubpath();
    QPainterPath trimmed;
    const int steps = 40;
    for (int i = 0; i <= steps; ++i) {
        const QPointF pt = shaft.pointAtPercent(0.97 * i / steps);
        if (i == 0)
            trimmed.moveTo(pt);
        else
            trimmed.lineTo(pt);
    }
    p.save();
    p.setBrush(Qt::NoBrush);
    p.setPen(
        QPen(QColor(255, 255, 255, 220), width + 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(trimmed);
    p.setBrush(Qt::white);
    p.drawPath(head);
    p.setPen(QPen(kRed, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(trimmed);
    p.setPen(QPen(kRed, 1.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(kRed);
    p.drawPath(head);
    p.restore();
}

void softShadow(QPainter &p, QPointF centre, qreal rx, qreal ry, int alpha = 70)
{
    QRadialGradient g(centre, 1.0);
    g.setColorAt(0.0, QColor(0, 0, 0, alpha));
    g.setColorAt(0.6, QColor(0, 0, 0, alpha / 3));
    g.setColorAt(1.0, QColor(0, 0, 0, 0));
    p.save();
    p.translate(centre);
    p.scale(rx, ry);
    p.translate(-centre);
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawEllipse(centre, 1.0, 1.0);
    p.restore();
}

QPainterPath polygonPath(std::initializer_list<QPointF> points)
{
    QPainterPath path;
    path.addPolygon(QPolygonF(QList<QPointF>(points)));
    path.closeSubpath();
    return path;
}

QPainterPath straight(QPointF a, QPointF b)
{
    QPainterPath path(a);
    path.lineTo(b);
    return path;
}

// ---------------------------------------------------------------------------------------------
// Prism: a dark-blue block in parallel projection, drawn in sub-page coordinates (776 x 498).
//   EditLongueur 184,128 121x27   EditHauteur 632,240 121x27   EditLargeur 136,400 121x27
//   labels of the volume from 544,384 to the lower right corner: kept white.

QImage drawPrism()
{
    QImage image = canvas(1253, 1051, Qt::white);
    QPainter p(&image);
    antialias(p);
    p.scale(1253.0 / 776.0, 1051.0 / 498.0);

    // Bottom corners: A left, B front, C right; the long side B-C rises to the right.
    const QPointF A(160, 356), B(335, 379);
    const QPointF L(290, -72.5); // long side
    const qreal H = 124;         // height on screen
    const QPointF C = B + L;
    const QPointF up(0, -H);
    const QPointF A2 = A + up, B2 = B + up, C2 = C + up, D2 = A2 + L;

    softShadow(p, (A + C) / 2 + QPointF(10, 8), 280, 60, 60);

    const QPainterPath top = polygonPath({A2, B2, C2, D2});
    const QPainterPath left = polygonPath({A, B, B2, A2});
    const QPainterPath front = polygonPath({B, C, C2, B2});

    QLinearGradient gTop(A2, C2);
    gTop.setColorAt(0, QColor(78, 112, 190));
    gTop.setColorAt(1, QColor(40, 68, 140));
    QLinearGradient gLeft(A2, B);
    gLeft.setColorAt(0, QColor(36, 62, 132));
    gLeft.setColorAt(1, QColor(22, 42, 98));
    QLinearGradient gFront(B2, C);
    gFront.setColorAt(0, QColor(22, 40, 96));
    gFront.setColorAt(1, QColor(12, 24, 62));

    p.setPen(QPen(QColor(10, 18, 48), 1.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(gLeft);
    p.drawPath(left);
    p.setBrush(gFront);
    p.drawPath(front);
    p.setBrush(gTop);
    p.drawPath(top);
    // A light catches the two edges nearest the viewer.
    p.setPen(QPen(QColor(150, 180, 240, 200), 1.4, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(A2 + QPointF(2, 0.5), B2 + QPointF(-1, -0.5));
    p.drawLine(B2 + QPointF(1, -0.5), C2 + QPointF(-2, 0.5));

    const QPen thin(kInk, 0.9);
    const QPen dim(kInk, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);

    // Length: parallel to the top-back edge A2-D2, above and left of it.
    QPointF nUpLeft = unit(QPointF(L.y(), -L.x()));
    if (nUpLeft.y() > 0)
        nUpLeft = -nUpLeft;
    p.setPen(thin);
    p.drawLine(A2 + nUpLeft * 4, A2 + nUpLeft * 38);
    p.drawLine(D2 + nUpLeft * 4, D2 + nUpLeft * 38);
    p.setPen(dim);
    dimensionLine(p, A2 + nUpLeft * 32, D2 + nUpLeft * 32);

    // Width: parallel to the front-left bottom edge A-B, below and left of it.
    const QPointF W = B - A;
    QPointF wn = unit(QPointF(-W.y(), W.x()));
    if (wn.y() < 0)
        wn = -wn;
    p.setPen(thin);
    p.drawLine(A + wn * 4, A + wn * 28);
    p.drawLine(B + wn * 4, B + wn * 28);
    p.setPen(dim);
    dimensionLine(p, A + wn * 22, B + wn * 22);

    // Height: a vertical line right of the right-hand vertical edge C-C2.
    const qreal x = 690;
    const QPointF ext = unit(W);
    const QPointF hTop = C2 + ext * ((x - C2.x()) / ext.x());
    const QPointF hBottom = C + ext * ((x - C.x()) / ext.x());
    p.setPen(thin);
    p.drawLine(C2 + ext * 5, hTop + ext * 8);
    p.drawLine(C + ext * 5, hBottom + ext * 8);
    p.setPen(dim);
    dimensionLine(p, hTop, hBottom);
    return image;
}

// ---------------------------------------------------------------------------------------------
// Cylinder, in sub-page coordinates (776 x 498).
//   EditDiametre 72,104 121x27 (spinner up to x 210)   EditHauteurCylindre 536,304 121x27

QImage drawCylinder()
{
    QImage image = canvas(1253, 1051, Qt::white);
    QPainter p(&image);
    antialias(p);
    p.scale(1253.0 / 776.0, 1051.0 / 498.0);

    const QPointF topC(390, 118), bottomC(390, 368);
    const qreal rx = 105, ry = 30;

    softShadow(p, bottomC + QPointF(22, 6), rx * 1.5, ry * 1.4, 70);

    QPainterPath side;
    side.moveTo(topC.x() - rx, topC.y());
    side.lineTo(bottomC.x() - rx, bottomC.y());
    side.arcTo(QRectF(bottomC.x() - rx, bottomC.y() - ry, 2 * rx, 2 * ry), 180, 180);
    side.lineTo(topC.x() + rx, topC.y());
    side.closeSubpath();

    QLinearGradient gSide(topC.x() - rx, 0, topC.x() + rx, 0);
    gSide.setColorAt(0.00, QColor(110, 8, 8));
    gSide.setColorAt(0.18, QColor(190, 24, 20));
    gSide.setColorAt(0.38, QColor(240, 80, 70));
    gSide.setColorAt(0.55, QColor(205, 32, 26));
    gSide.setColorAt(0.85, QColor(140, 12, 10));
    gSide.setColorAt(1.00, QColor(95, 5, 5));
    p.setPen(QPen(QColor(70, 0, 0), 1.2));
    p.setBrush(gSide);
    p.drawPath(side);

    QRadialGradient gTop(topC + QPointF(-35, -10), rx * 1.4);
    gTop.setColorAt(0, QColor(255, 120, 105));
    gTop.setColorAt(1, QColor(200, 36, 30));
    p.setBrush(gTop);
    p.drawEllipse(topC, rx, ry);
    p.setPen(QPen(QColor(255, 180, 170, 180), 1.2));
    p.setBrush(Qt::NoBrush);
    p.drawArc(QRectF(topC.x() - rx + 2, topC.y() - ry + 2, 2 * rx - 4, 2 * ry - 4), 190 * 16,
              160 * 16);

    const QPen thin(kInk, 0.9);
    const QPen dim(kInk, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);

    // Diameter: a thin line through the centre of the top disc, and a leader from the edit box
    // to the left rim.
    p.setPen(thin);
    p.drawLine(topC - QPointF(rx, 0), topC + QPointF(rx, 0));
    p.drawEllipse(topC, 1.5, 1.5);
    p.setPen(dim);
    const QPointF rim = topC - QPointF(rx, 0);
    p.drawLine(QPointF(214, topC.y()), rim);
    openArrowHead(p, rim, QPointF(1, 0));

    // Height: a vertical line right of the cylinder, with slanted extension lines from the
    // centres of the two discs.
    const qreal x = 525;
    const QPointF slant = unit(QPointF(x - topC.x(), 45));
    const QPointF hTop = topC + slant * ((x - topC.x()) / slant.x());
    const QPointF hBottom = bottomC + slant * ((x - bottomC.x()) / slant.x());
    p.setPen(thin);
    p.drawLine(topC, hTop + slant * 8);
    p.drawLine(bottomC, hBottom + slant * 8);
    p.drawEllipse(bottomC, 1.5, 1.5);
    p.setPen(dim);
    dimensionLine(p, hTop, hBottom);
    return image;
}

// ---------------------------------------------------------------------------------------------
// The yellow moulded part: a flat teardrop housing with a hanging eye and two round cavities.
// Drawn in a local 300 x 360 box; `tint` and `alpha` give the translucent cast version.

QPainterPath teardropOutline()
{
    const QPointF centre(150, 235), tip(150, 70);
    const qreal r = 105;
    const qreal d = QLineF(centre, tip).length();
    const qreal beta = qRadiansToDegrees(std::acos(r / d));
    QPainterPath body;
    const QRectF circle(centre.x() - r, centre.y() - r, 2 * r, 2 * r);
    body.moveTo(tip);
    body.arcTo(circle, 90 + beta, 360 - 2 * beta);
    body.closeSubpath();
    QPainterPath eye;
    eye.addEllipse(QPointF(150, 62), 30, 30);
    QPainterPath hole;
    hole.addEllipse(QPointF(150, 58), 13, 13);
    return body.united(eye).subtracted(hole);
}

void drawMouldedPart(QPainter &p, const QRectF &target, qreal angleDeg, QColor face, int alpha)
{
    p.save();
    p.translate(target.center());
    const qreal s = qMin(target.width() / 300.0, target.height() / 360.0);
    p.scale(s, s);
    p.rotate(angleDeg);
    p.translate(-150, -200);

    const QPainterPath outline = teardropOutline();
    const QColor side = face.darker(165);
    QColor sideA = side;
    sideA.setAlpha(alpha);
    // The plate's thickness: the outline stacked down and to the right (once only for the
    // translucent part, so that it stays clear).
    p.setPen(Qt::NoPen);
    const int thickness = 16;
    if (alpha == 255) {
        for (int i = thickness; i >= 1; --i) {
            p.setBrush(side.lighter(100 + 2 * (thickness - i)));
            p.drawPath(outline.translated(i * 0.45, i * 0.9));
        }
    } else {
        p.setBrush(sideA);
        p.drawPath(outline.translated(thickness * 0.45, thickness * 0.9));
    }
    p.setPen(QPen(sideA.darker(130), 1.2));
    p.setBrush(Qt::NoBrush);
    p.drawPath(outline.translated(thickness * 0.45, thickness * 0.9));

    QLinearGradient g(60, 60, 250, 340);
    QColor light = face.lighter(135), dark = face.darker(112);
    light.setAlpha(alpha);
    dark.setAlpha(alpha);
    g.setColorAt(0, light);
    g.setColorAt(1, dark);
    p.setBrush(g);
    p.setPen(QPen(face.darker(150), 1.6));
    p.drawPath(outline);

    // The raised lip along the edge of the housing.
    QPainterPath inner;
    inner.addEllipse(QPointF(150, 235), 88, 88);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(255, 255, 255, alpha == 255 ? 110 : 160), 3));
    p.drawArc(QRectF(62, 147, 176, 176), 100 * 16, 110 * 16);
    p.setPen(QPen(face.darker(130), 1.4));
    p.drawPath(inner);

    // Two round cavities: the upper-left inner wall lies in shadow.
    for (const auto &[c, r] : {std::pair{QPointF(112, 245), 36.0}, {QPointF(196, 222), 29.0}}) {
        QRadialGradient cg(c + QPointF(r * 0.35, r * 0.45), r * 1.25);
        QColor floor = face.darker(108), wall = face.darker(190);
        floor.setAlpha(alpha);
        wall.setAlpha(alpha);
        cg.setColorAt(0, floor);
        cg.setColorAt(0.65, face.darker(125));
        cg.setColorAt(1, wall);
        p.setBrush(cg);
        p.setPen(QPen(face.darker(170), 1.4));
        p.drawEllipse(c, r, r);
        p.setPen(QPen(QColor(255, 255, 255, 150), 2));
        p.setBrush(Qt::NoBrush);
        p.drawArc(QRectF(c.x() - r + 2, c.y() - r + 2, 2 * r - 4, 2 * r - 4), 250 * 16, 110 * 16);
    }

    // Shine on the eye and the body.
    p.setPen(Qt::NoPen);
    QRadialGradient shine(QPointF(95, 175), 45);
    shine.setColorAt(0, QColor(255, 255, 255, 150));
    shine.setColorAt(1, QColor(255, 255, 255, 0));
    p.setBrush(shine);
    p.drawEllipse(QPointF(95, 175), 45, 45);
    p.restore();
}

// ---------------------------------------------------------------------------------------------
// Known volume: the part on the left, a mass-properties window on the right.
//   EditVolumeConnu at picture 544,333 121x27; the "mm^3" label at 672,337 42x18.

void drawButton(QPainter &p, const QRectF &r, const QString &text)
{
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, QColor(252, 252, 252));
    g.setColorAt(1, QColor(220, 222, 226));
    p.setPen(QPen(QColor(140, 144, 150), 1));
    p.setBrush(g);
    p.drawRoundedRect(r, 3, 3);
    p.setPen(QColor(30, 30, 30));
    p.drawText(r, Qt::AlignCenter, text);
}

QImage drawKnownVolume()
{
    QImage image = canvas(752, 404, Qt::white);
    QPainter p(&image);
    antialias(p);

    drawMouldedPart(p, QRectF(18, 30, 300, 330), -18, QColor(245, 200, 20), 255);

    // The window of a generic 3-D design program.
    const QRectF win(352, 12, 388, 292);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 40));
    p.drawRoundedRect(win.translated(4, 5), 6, 6);
    p.setBrush(QColor(236, 238, 242));
    p.setPen(QPen(QColor(90, 100, 120), 1));
    p.drawRoundedRect(win, 6, 6);
    const QRectF bar(win.left(), win.top(), win.width(), 28);
    QPainterPath rounded, square;
    rounded.addRoundedRect(bar, 6, 6);
    square.addRect(bar.adjusted(0, 14, 0, 0));
    const QPainterPath barPath = rounded.united(square);
    QLinearGradient gb(bar.topLeft(), bar.bottomLeft());
    gb.setColorAt(0, QColor(70, 120, 200));
    gb.setColorAt(1, QColor(36, 80, 160));
    p.setPen(Qt::NoPen);
    p.setBrush(gb);
    p.drawPath(barPath);
    p.setPen(Qt::white);
    p.setFont(font("Liberation Sans", 14, true));
    p.drawText(bar.adjusted(10, 0, -80, 0), Qt::AlignVCenter | Qt::AlignLeft,
               "Propriétés de masse - boitier_crochet");
    // Title bar buttons.
    for (int i = 0; i < 3; ++i) {
        const QRectF b(bar.right() - 26 - i * 24, bar.top() + 5, 19, 18);
        p.setPen(QPen(QColor(220, 230, 250), 1));
        p.setBrush(i == 0 ? QColor(200, 60, 50) : QColor(80, 130, 210));
        p.drawRoundedRect(b, 3, 3);
        p.setPen(QPen(Qt::white, 1.6));
        if (i == 0) {
            p.drawLine(b.topLeft() + QPointF(6, 5), b.bottomRight() - QPointF(6, 5));
            p.drawLine(b.topRight() + QPointF(-6, 5), b.bottomLeft() + QPointF(6, -5));
        } else if (i == 1) {
            p.drawRect(b.adjusted(5, 5, -5, -5));
        } else {
            p.drawLine(b.bottomLeft() + QPointF(5, -5), b.bottomRight() + QPointF(-5, -5));
        }
    }

    // The report, on a white panel.
    const QRectF panel(win.left() + 10, bar.bottom() + 10, win.width() - 20, 206);
    p.setPen(QPen(QColor(150, 156, 166), 1));
    p.setBrush(Qt::white);
    p.drawRect(panel);
    const QFont body = font("DejaVu Sans", 12);
    p.setFont(body);
    p.setPen(QColor(25, 25, 25));
    const QStringList lines = {
        "Propriétés de masse de boitier_crochet",
        "Système de coordonnées : par défaut",
        "",
        "Densité = 0.00115 grammes par millimètre^3",
        "Masse = 17.75 grammes",
        "Volume = 15432.56 millimètres^3",
        "Aire de surface = 6284.19 millimètres^2",
        "Centre de gravité : (millimètres)",
        "      X = 0.00     Y = -12.47     Z = 3.25",
    };
    const qreal lineHeight = 21;
    qreal y = panel.top() + 8;
    QRectF volumeLine;
    for (const QString &line : lines) {
        const QRectF r(panel.left() + 10, y, panel.width() - 20, lineHeight);
        p.drawText(r, Qt::AlignVCenter | Qt::AlignLeft, line);
        if (line.startsWith("Volume"))
            volumeLine =
                QRectF(r.left(), r.top(), QFontMetricsF(body).horizontalAdvance(line), lineHeight);
        y += lineHeight;
    }
    p.setFont(font("DejaVu Sans", 11));
    drawButton(p, QRectF(win.left() + 12, win.bottom() - 38, 84, 26), "Imprimer...");
    drawButton(p, QRectF(win.left() + 104, win.bottom() - 38, 84, 26), "Copier");
    drawButton(p, QRectF(win.left() + 196, win.bottom() - 38, 84, 26), "Options...");
    drawButton(p, QRectF(win.right() - 96, win.bottom() - 38, 84, 26), "Fermer");

    // A hand-drawn red loop round the volume, and an arrow down to the edit box.
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(kRed, 2.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    const QRectF ring = volumeLine.adjusted(-8, -1, 10, 1);
    QPainterPath loop;
    loop.moveTo(ring.right() - 10, ring.top() - 1);
    loop.cubicTo(ring.right() + 12, ring.top() + 2, ring.right() + 10, ring.bottom() + 3,
                 ring.center().x() + 40, ring.bottom() + 2);
    loop.cubicTo(ring.left() + 30, ring.bottom() + 5, ring.left() - 8, ring.bottom(),
                 ring.left() - 4, ring.center().y());
    loop.cubicTo(ring.left(), ring.top() - 4, ring.center().x(), ring.top() - 6, ring.right() + 4,
                 ring.top() + 4);
    p.drawPath(loop);
    QPainterPath arrow;
    const QPointF start(ring.right() + 8, ring.center().y() + 2);
    arrow.moveTo(start);
    arrow.cubicTo(start + QPointF(60, 10), QPointF(735, 250), QPointF(640, 326));
    redArrow(p, arrow, 4.0, 18);
    return image;
}

// ---------------------------------------------------------------------------------------------
// Logo: a bold blue word mark between two pairs of slanted bars. Drawn at its shown size
// (249 x 169) and scaled to a larger canvas; see storedLogo for the file.

QImage drawLogo()
{
    QImage image = canvas(528, 404, Qt::white);
    QPainter p(&image);
    antialias(p);
    p.scale(528.0 / 249.0, 404.0 / 169.0);

    const QColor blue(18, 70, 170);
    const QFont mark = font("Liberation Sans", 46, true, true);
    QPainterPath word;
    word.addText(0, 0, mark, "Ovarel");
    const QRectF wb = word.boundingRect();
    const qreal barW = 8, barGap = 5, slant = 12, barH = 50, space = 9;
    const qreal total = wb.width() + 2 * (2 * barW + barGap + slant + space);
    const qreal left = (249 - total) / 2;
    const qreal baseTop = 46;
    auto bar = [&](qreal x) {
        p.drawPath(polygonPath({QPointF(x + slant, baseTop), QPointF(x + slant + barW, baseTop),
                                QPointF(x + barW, baseTop + barH), QPointF(x, baseTop + barH)}));
    };
    p.setPen(Qt::NoPen);
    p.setBrush(blue);
    bar(left);
    bar(left + barW + barGap);
    const qreal wordLeft = left + 2 * barW + barGap + slant + space;
    p.drawPath(word.translated(wordLeft - wb.left(), baseTop + barH / 2 - wb.center().y()));
    const qreal right = wordLeft + wb.width() + space;
    bar(right);
    bar(right + barW + barGap);

    p.setPen(QColor(60, 90, 150));
    p.setFont(font("Liberation Sans", 11, false, false));
    p.drawText(QRectF(0, baseTop + barH + 10, 249, 16), Qt::AlignHCenter | Qt::AlignTop,
               "résines  ·  élastomères  ·  coulée sous vide");
    p.setPen(QPen(blue, 1.4));
    p.drawLine(QPointF(left + 10, baseTop + barH + 6),
               QPointF(249 - left - 10, baseTop + barH + 6));
    return image;
}

// ---------------------------------------------------------------------------------------------
// The inside of a vacuum casting machine with its two clear cups, in a local 234 x 169 box.

void clearCup(QPainter &p, QPointF topCentre, qreal topWidth, qreal bottomWidth, qreal height,
              qreal fill)
{
    const qreal rimRy = topWidth * 0.12;
    const QPointF bottomCentre = topCentre + QPointF(0, height);
    QPainterPath body;
    body.moveTo(topCentre.x() - topWidth / 2, topCentre.y());
    body.lineTo(bottomCentre.x() - bottomWidth / 2, bottomCentre.y());
    body.arcTo(QRectF(bottomCentre.x() - bottomWidth / 2, bottomCentre.y() - rimRy * 0.8,
                      bottomWidth, rimRy * 1.6),
               180, 180);
    body.lineTo(topCentre.x() + topWidth / 2, topCentre.y());
    body.closeSubpath();

    // The resin inside: an amber liquid up to `fill` of the height.
    if (fill > 0) {
        const qreal ly = bottomCentre.y() - height * fill;
        const qreal lw = bottomWidth + (topWidth - bottomWidth) * fill;
        QPainterPath liquid;
        liquid.addRect(QRectF(topCentre.x() - topWidth / 2, ly, topWidth, height * fill + 10));
        liquid = liquid.intersected(body);
        QLinearGradient lg(topCentre.x() - topWidth / 2, 0, topCentre.x() + topWidth / 2, 0);
        lg.setColorAt(0, QColor(200, 130, 30, 200));
        lg.setColorAt(0.4, QColor(245, 190, 80, 200));
        lg.setColorAt(1, QColor(170, 100, 20, 210));
        p.setPen(Qt::NoPen);
        p.setBrush(lg);
        p.drawPath(liquid);
        p.setBrush(QColor(255, 215, 120, 220));
        p.drawEllipse(QPointF(topCentre.x(), ly), lw / 2, rimRy * (0.5 + 0.5 * fill));
    }

    QLinearGradient g(topCentre.x() - topWidth / 2, 0, topCentre.x() + topWidth / 2, 0);
    g.setColorAt(0.0, QColor(255, 255, 255, 120));
    g.setColorAt(0.2, QColor(255, 255, 255, 40));
    g.setColorAt(0.7, QColor(230, 240, 255, 30));
    g.setColorAt(1.0, QColor(255, 255, 255, 110));
    p.setBrush(g);
    p.setPen(QPen(QColor(240, 248, 255, 230), 1.1));
    p.drawPath(body);
    // Highlight stripe and the rim.
    p.setPen(QPen(QColor(255, 255, 255, 200), topWidth * 0.06, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(topCentre + QPointF(-topWidth * 0.3, rimRy * 1.5),
               bottomCentre + QPointF(-bottomWidth * 0.3, -rimRy * 1.5));
    p.setPen(QPen(QColor(250, 252, 255, 240), 1.3));
    p.setBrush(QColor(255, 255, 255, 35));
    p.drawEllipse(topCentre, topWidth / 2, rimRy);
}

void metal(QPainter &p, const QPainterPath &shape, QPointF from, QPointF to)
{
    QLinearGradient g(from, to);
    g.setColorAt(0, QColor(225, 228, 232));
    g.setColorAt(0.5, QColor(160, 165, 172));
    g.setColorAt(1, QColor(105, 110, 118));
    p.setBrush(g);
    p.setPen(QPen(QColor(60, 64, 70), 0.8));
    p.drawPath(shape);
}

struct CupPlaces
{
    QPointF upperTop;
    QPointF lowerTop;
};

CupPlaces drawCastingMachine(QPainter &p)
{
    // Chamber: back wall, side wall on the right, floor.
    QLinearGradient wall(0, 0, 0, 169);
    wall.setColorAt(0, QColor(120, 128, 136));
    wall.setColorAt(1, QColor(78, 84, 92));
    p.fillRect(QRectF(0, 0, 234, 169), wall);
    QLinearGradient sideWall(200, 0, 234, 0);
    sideWall.setColorAt(0, QColor(95, 102, 110));
    sideWall.setColorAt(1, QColor(60, 65, 72));
    p.setPen(Qt::NoPen);
    p.setBrush(sideWall);
    p.drawPath(
        polygonPath({QPointF(212, 12), QPointF(234, 0), QPointF(234, 169), QPointF(212, 150)}));
    QLinearGradient floor(0, 145, 0, 169);
    floor.setColorAt(0, QColor(70, 74, 80));
    floor.setColorAt(1, QColor(45, 48, 52));
    p.setBrush(floor);
    p.drawPath(
        polygonPath({QPointF(0, 150), QPointF(212, 150), QPointF(234, 169), QPointF(0, 169)}));
    // Ceiling strip and a few wall seams.
    p.setBrush(QColor(58, 62, 68));
    p.drawPath(polygonPath({QPointF(0, 0), QPointF(234, 0), QPointF(212, 12), QPointF(0, 12)}));
    p.setPen(QPen(QColor(140, 148, 156, 120), 0.8));
    p.drawLine(QPointF(0, 100), QPointF(212, 100));
    p.drawLine(QPointF(212, 12), QPointF(212, 150));
    // Window light reflected on the back wall.
    QRadialGradient glow(QPointF(40, 30), 80);
    glow.setColorAt(0, QColor(255, 255, 255, 50));
    glow.setColorAt(1, QColor(255, 255, 255, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(glow);
    p.drawRect(QRectF(0, 12, 212, 138));

    // The lower cup stands on a turntable plate.
    const QPointF lowerTop(168, 98);
    QPainterPath plate;
    plate.addEllipse(QPointF(168, 158), 40, 6);
    metal(p, plate, QPointF(128, 152), QPointF(208, 164));

    // Upper cup holder: a pivot on the back wall, an arm and a clamp ring.
    const QPointF upperTop(85, 28);
    QPainterPath arm =
        polygonPath({QPointF(106, 60), QPointF(134, 52), QPointF(136, 60), QPointF(108, 68)});
    metal(p, arm, QPointF(0, 52), QPointF(0, 68));
    QPainterPath pivot;
    pivot.addEllipse(QPointF(136, 56), 9, 9);
    metal(p, pivot, QPointF(128, 48), QPointF(144, 64));
    p.setBrush(QColor(50, 54, 60));
    p.drawEllipse(QPointF(136, 56), 3, 3);

    clearCup(p, upperTop, 50, 38, 54, 0.45);
    clearCup(p, lowerTop, 62, 48, 60, 0.3);

    // Clamp ring round the upper cup, in front of it.
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(190, 194, 200), 3));
    p.drawArc(QRectF(85 - 24, 60 - 5, 48, 10), 180 * 16, 180 * 16);
    p.setPen(QPen(QColor(90, 94, 100), 1));
    p.drawArc(QRectF(85 - 24, 60 - 3.5, 48, 10), 180 * 16, 180 * 16);

    // Stirrer: motor housing in the ceiling, a shaft down into the lower cup, a paddle.
    QPainterPath motor;
    motor.addRoundedRect(QRectF(152, 0, 40, 16), 3, 3);
    metal(p, motor, QPointF(152, 0), QPointF(192, 16));
    QPainterPath shaft;
    shaft.addRect(QRectF(170.5, 16, 3, 130));
    metal(p, shaft, QPointF(170, 0), QPointF(174, 0));
    QPainterPath paddle =
        polygonPath({QPointF(160, 142), QPointF(184, 142), QPointF(182, 148), QPointF(162, 148)});
    metal(p, paddle, QPointF(0, 142), QPointF(0, 148));
    return {upperTop, lowerTop};
}

QImage drawCups()
{
    QImage image = canvas(234, 169, Qt::white);
    QPainter p(&image);
    antialias(p);
    drawCastingMachine(p);
    // The labels of the two quantities stand left of the picture, at these heights.
    redArrow(p, straight(QPointF(0, 49), QPointF(58, 49)), 3.0, 11);
    redArrow(p, straight(QPointF(0, 129), QPointF(137, 129)), 3.0, 11);
    return image;
}

// ---------------------------------------------------------------------------------------------
// Splash: welcome sentence, the casting machine with two question marks, the part, a hand.

void drawHandWithPart(QPainter &p, const QRectF &target)
{
    p.save();
    p.translate(target.topLeft());
    p.scale(target.width() / 160.0, target.height() / 170.0);

    const QColor skin(240, 196, 150), skinDark(205, 150, 105), line(150, 100, 65);
    auto skinBrush = [&](QPointF a, QPointF b) {
        QLinearGradient g(a, b);
        g.setColorAt(0, skin.lighter(108));
        g.setColorAt(1, skinDark);
        return g;
    };
    auto capsule = [&](QPointF a, QPointF b, qreal r) {
        QPainterPathStroker stroker;
        stroker.setWidth(2 * r);
        stroker.setCapStyle(Qt::RoundCap);
        return stroker.createStroke(straight(a, b)).simplified();
    };

    // Sleeve and palm, coming in from the lower right.
    p.setPen(QPen(QColor(30, 50, 90), 1.2));
    p.setBrush(QColor(60, 95, 150));
    p.drawPath(polygonPath({QPointF(128, 150), QPointF(150, 124), QPointF(175, 150),
                            QPointF(160, 180), QPointF(135, 180)}));
    p.setPen(QPen(line, 1.2));
    QPainterPath palm;
    palm.addEllipse(QPointF(122, 118), 27, 30);
    p.setBrush(skinBrush(QPointF(100, 90), QPointF(145, 150)));
    p.drawPath(palm);

    // Four fingers wrap behind the part; the clear resin lets them show through.
    for (int i = 0; i < 4; ++i) {
        const QPointF base(128, 96 + i * 9);
        const QPointF tipEnd(48 + i * 4, 66 + i * 12);
        p.setBrush(skinBrush(QPointF(0, base.y() - 6), QPointF(0, base.y() + 8)));
        p.drawPath(capsule(base, tipEnd, 5.8));
    }
    p.setBrush(skinBrush(QPointF(100, 90), QPointF(145, 150)));
    p.setPen(Qt::NoPen);
    p.drawEllipse(QPointF(124, 118), 25.5, 28.5);

    // The cast part: translucent, with its light passing through.
    drawMouldedPart(p, QRectF(5, 0, 115, 130), 20, QColor(150, 205, 235), 95);

    // The thumb, in front of the part.
    p.setPen(QPen(line, 1.2));
    p.setBrush(skinBrush(QPointF(60, 100), QPointF(80, 140)));
    p.drawPath(capsule(QPointF(116, 136), QPointF(60, 112), 8.5));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(250, 215, 200));
    p.drawEllipse(QPointF(60, 108.5), 4.2, 2.6);
    p.restore();
}

QFont fittedTitleFont(const QStringList &lines, qreal maxWidth, int largest)
{
    for (int size = largest; size > 10; --size) {
        const QFont f = font("URW Bookman", size, true);
        const QFontMetricsF fm(f);
        bool fits = true;
        for (const QString &l : lines)
            fits = fits && fm.horizontalAdvance(l) <= maxWidth;
        if (fits)
            return f;
    }
    return font("URW Bookman", 10, true);
}

void outlinedText(QPainter &p, const QRectF &r, const QString &text, const QFont &f,
                  const QColor &fill, const QColor &rim, qreal rimWidth)
{
    QPainterPath path;
    path.addText(0, 0, f, text);
    const QRectF b = path.boundingRect();
    path.translate(r.center() - b.center());
    p.setPen(QPen(rim, rimWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(path);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawPath(path);
}

QImage drawSplash()
{
    QImage image = canvas(750, 550, QColor(222, 222, 224));
    QPainter p(&image);
    antialias(p);

    const QStringList top = {"Bienvenue ! Ovarel vous aide à doser",
                             "les parts A et B de vos résines"};
    const QString bottom = "pour la coulée sous vide.";
    const QFont title = fittedTitleFont(top, 720, 40);
    const QColor blue(20, 90, 255);
    const QColor shade(0, 20, 90, 60);
    auto line = [&](const QString &text, qreal baseline) {
        const QFontMetricsF fm(title);
        const qreal x = (750 - fm.horizontalAdvance(text)) / 2;
        p.setFont(title);
        p.setPen(shade);
        p.drawText(QPointF(x + 2, baseline + 2), text);
        p.setPen(blue);
        p.drawText(QPointF(x, baseline), text);
    };
    line(top[0], 50);
    line(top[1], 96);
    line(bottom, 522);

    // The casting machine, about 400 x 300, framed like a photograph.
    const QRectF photo(175, 124, 400, 289);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 60));
    p.drawRect(photo.translated(5, 6));
    p.save();
    p.translate(photo.topLeft());
    p.scale(photo.width() / 234.0, photo.height() / 169.0);
    const CupPlaces cups = drawCastingMachine(p);
    p.restore();
    p.setPen(QPen(Qt::white, 5));
    p.setBrush(Qt::NoBrush);
    p.drawRect(photo);

    auto toPhoto = [&](QPointF local) {
        return photo.topLeft() +
               QPointF(local.x() * photo.width() / 234.0, local.y() * photo.height() / 169.0);
    };
    const QPointF upper = toPhoto(cups.upperTop);
    const QPointF lower = toPhoto(cups.lowerTop);
    outlinedText(p, QRectF(upper.x() - 40, upper.y() + 8, 80, 80), "?",
                 font("URW Bookman", 78, true), QColor(20, 170, 40), Qt::white, 5);
    outlinedText(p, QRectF(lower.x() - 55, lower.y() + 2, 110, 120), "?",
                 font("URW Bookman", 118, true), QColor(225, 20, 20), Qt::white, 6);

    drawMouldedPart(p, QRectF(8, 116, 150, 175), -18, QColor(245, 200, 20), 255);
    drawHandWithPart(p, QRectF(590, 340, 155, 170));
    return image;
}

// ---------------------------------------------------------------------------------------------
// Icons and glyphs.

QVector<QRgb> vgaPalette()
{
    return {qRgb(0, 0, 0),       qRgb(128, 0, 0),   qRgb(0, 128, 0),   qRgb(128, 128, 0),
            qRgb(0, 0, 128),     qRgb(128, 0, 128), qRgb(0, 128, 128), qRgb(192, 192, 192),
            qRgb(128, 128, 128), qRgb(255, 0, 0),   qRgb(0, 255, 0),   qRgb(255, 255, 0),
            qRgb(0, 0, 255),     qRgb(255, 0, 255), qRgb(0, 255, 255), qRgb(255, 255, 255)};
}

// A small window with a gauge and a beaker: the emblem of a program that computes quantities.
QImage drawProgramIcon()
{
    QImage image = canvas(32, 32, QColor(0, 255, 255));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(Qt::black);
    p.setBrush(QColor(255, 255, 255));
    p.drawRect(3, 5, 25, 22);
    p.fillRect(4, 6, 24, 4, QColor(0, 0, 128));
    p.fillRect(24, 7, 3, 2, QColor(192, 192, 192));
    // Two bars, A and B.
    p.fillRect(6, 13, 9, 4, QColor(255, 0, 0));
    p.fillRect(6, 19, 14, 4, QColor(0, 0, 255));
    p.setPen(QColor(128, 128, 128));
    p.drawLine(6, 24, 25, 24);
    // A beaker on the right.
    p.setPen(Qt::black);
    p.drawLine(20, 12, 20, 17);
    p.drawLine(25, 12, 25, 17);
    p.fillRect(21, 15, 4, 3, QColor(255, 255, 0));
    p.end();
    return image.convertToFormat(QImage::Format_Indexed8, vgaPalette(),
                                 Qt::ThresholdDither | Qt::AvoidDither);
}

// Pixel glyphs, 9 x 11, '#' set.
const char *const kGlyphA[] = {
    "...###...", "..##.##..", ".##...##.", ".##...##.", "##.....##", "##.....##",
    "#########", "##.....##", "##.....##", "##.....##", "##.....##",
};
const char *const kGlyphB[] = {
    "#######..", "##....##.", "##.....##", "##....##.", "#######..", "##....##.",
    "##.....##", "##.....##", "##.....##", "##....##.", "#######..",
};

void stamp(QImage &image, const char *const glyph[11], int left, int top, QRgb colour)
{
    for (int y = 0; y < 11; ++y)
        for (int x = 0; x < 9; ++x)
            if (glyph[y][x] == '#')
                image.setPixel(left + x, top + y, colour);
}

// The application icon: a red and white square split by a black staircase from the lower-left
// corner to the upper-right one, a white A on the red half and a red B on the white half.
QImage drawApplicationIcon()
{
    QImage image(32, 32, QImage::Format_RGB32);
    const QRgb red = qRgb(255, 0, 0), white = qRgb(255, 255, 255), black = qRgb(0, 0, 0);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            // Steps two pixels wide and high: pixel (x, y) lies on the stair when its 2 x 2 cell
            // touches the anti-diagonal.
            const int cell = x / 2 + y / 2;
            image.setPixel(x, y, cell < 15 ? red : cell > 15 ? white : black);
        }
    for (int i = 0; i < 32; ++i) {
        image.setPixel(i, 0, black);
        image.setPixel(i, 31, black);
        image.setPixel(0, i, black);
        image.setPixel(31, i, black);
    }
    stamp(image, kGlyphA, 4, 4, white);
    stamp(image, kGlyphB, 19, 17, red);
    return image.convertToFormat(QImage::Format_Indexed8, vgaPalette(),
                                 Qt::ThresholdDither | Qt::AvoidDither);
}

// The application icon for the desktop's menus, drawn afresh at `size` pixels (16 to 256):
// the same red and white square split by a black staircase of 16 steps, each step a whole
// number of pixels, with the A and the B drawn as outlines at that size.
const char *const kTinyA[] = {".#.", "#.#", "###", "#.#", "#.#"};
const char *const kTinyB[] = {"##.", "#.#", "##.", "#.#", "##."};

QImage drawDesktopIcon(int size)
{
    QImage image(size, size, QImage::Format_RGB32);
    const QRgb red = qRgb(255, 0, 0), white = qRgb(255, 255, 255), black = qRgb(0, 0, 0);
    const int step = std::max(1, size / 16);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const int cell = x / step + y / step;
            image.setPixel(x, y, cell < 15 ? red : cell > 15 ? white : black);
        }
    const int frame = std::max(1, size / 32);
    for (int i = 0; i < size; ++i)
        for (int t = 0; t < frame; ++t) {
            image.setPixel(i, t, black);
            image.setPixel(i, size - 1 - t, black);
            image.setPixel(t, i, black);
            image.setPixel(size - 1 - t, i, black);
        }
    if (size < 32) {
        // Too small for outlines: letters of 3 x 5 pixels, clear of the staircase.
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 3; ++x) {
                if (kTinyA[y][x] == '#')
                    image.setPixel(size * 3 / 16 + x, size / 8 + y, white);
                if (kTinyB[y][x] == '#')
                    image.setPixel(size * 5 / 8 + x, size * 9 / 16 + y, red);
            }
        return image;
    }
    QPainter p(&image);
    antialias(p);
    p.setPen(Qt::NoPen);
    // Each letter's outline is scaled to a third of the side and centred where the 32-pixel
    // icon has it, well inside its half.
    const auto letter = [&](const QString &text, QPointF centre, const QColor &colour) {
        QPainterPath path;
        path.addText(0, 0, font("Liberation Sans", 100, true), text);
        const QRectF box = path.boundingRect();
        const qreal scale = size * 0.32 / box.height();
        QTransform t;
        t.translate(centre.x(), centre.y());
        t.scale(scale, scale);
        t.translate(-box.center().x(), -box.center().y());
        p.setBrush(colour);
        p.drawPath(t.map(path));
    };
    letter("A", QPointF(size * 0.27, size * 0.30), Qt::white);
    letter("B", QPointF(size * 0.73, size * 0.70), QColor(red));
    p.end();
    return image;
}

QImage drawGlyphAbout()
{
    QImage image(16, 16, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    antialias(p);
    QPainterPath q;
    q.addText(0, 0, font("DejaVu Sans", 16, true), "?");
    const QRectF b = q.boundingRect();
    q.translate(QPointF(8, 8) - b.center());
    p.setPen(QPen(QColor(255, 255, 255, 180), 1.5));
    p.setBrush(Qt::NoBrush);
    p.drawPath(q);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(20, 60, 170));
    p.drawPath(q);
    return image;
}

QImage drawGlyphQuit()
{
    QImage image(16, 16, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    antialias(p);
    // The door frame with the dark doorway, then the leaf swung open towards the viewer.
    p.setPen(QPen(QColor(90, 60, 30), 1));
    p.setBrush(QColor(40, 40, 50));
    p.drawRect(QRectF(5.5, 1.5, 8, 13));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 230, 140, 120));
    p.drawRect(QRectF(6, 12, 7.5, 2.5));
    QLinearGradient g(1, 0, 7, 0);
    g.setColorAt(0, QColor(200, 130, 60));
    g.setColorAt(1, QColor(150, 90, 40));
    p.setBrush(g);
    p.setPen(QPen(QColor(90, 55, 20), 1));
    p.drawPath(polygonPath(
        {QPointF(5.5, 1.5), QPointF(1.5, 3.5), QPointF(1.5, 15.5), QPointF(5.5, 14.5)}));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(250, 220, 90));
    p.drawEllipse(QPointF(3, 9), 0.9, 0.9);
    return image;
}

// A printer seen from the front: the paper going in at the back, the body, and
// the printed sheet coming out at the bottom.
QImage drawGlyphPrint()
{
    QImage image(16, 16, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    antialias(p);
    p.setPen(QPen(QColor(110, 110, 110), 1));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(4.5, 0.5, 7, 5));
    QLinearGradient body(0, 5, 0, 12);
    body.setColorAt(0, QColor(200, 204, 210));
    body.setColorAt(1, QColor(120, 126, 134));
    p.setPen(QPen(QColor(60, 64, 70), 1));
    p.setBrush(body);
    p.drawRoundedRect(QRectF(0.5, 5.5, 15, 7), 1.5, 1.5);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(40, 200, 60));
    p.drawRect(QRectF(12, 7, 2, 1.5));
    p.setPen(QPen(QColor(110, 110, 110), 1));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(3.5, 10.5, 9, 5));
    p.setPen(QPen(QColor(20, 60, 170), 1));
    p.drawLine(QPointF(5, 12.5), QPointF(11, 12.5));
    p.drawLine(QPointF(5, 14.5), QPointF(9, 14.5));
    return image;
}

// A page with a folded corner and a red band: a document saved as PDF.
QImage drawGlyphPdf()
{
    QImage image(16, 16, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    antialias(p);
    p.setPen(QPen(QColor(90, 90, 90), 1));
    p.setBrush(Qt::white);
    p.drawPath(polygonPath({QPointF(2.5, 0.5), QPointF(10.5, 0.5), QPointF(13.5, 3.5),
                            QPointF(13.5, 15.5), QPointF(2.5, 15.5)}));
    p.drawPath(polygonPath({QPointF(10.5, 0.5), QPointF(10.5, 3.5), QPointF(13.5, 3.5)}));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(200, 20, 20));
    p.drawRect(QRectF(1, 7, 14, 6));
    // "PDF" in 3 x 4 pixel letters.
    const char *const letters[] = {"##.##.###", "#.##.##..", "##.#.###.", "#..#.##..", "#..##.#.."};
    p.setRenderHint(QPainter::Antialiasing, false);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 9; ++x)
            if (letters[y][x] == '#')
                p.fillRect(2 + x + (x / 3), 8 + y, 1, 1, Qt::white);
    return image;
}

// The logo as the result page has always shown it: the drawing through a JPEG of quality
// `quality`, stretched to the label (249 x 169) by Qt's smooth scaling as QLabel does. Stored
// at that size in PNG, the label draws those pixels as they are and no larger picture is
// decoded to be shrunk.
QImage storedLogo(int quality)
{
    QBuffer jpeg;
    jpeg.open(QIODevice::ReadWrite);
    drawLogo().convertToFormat(QImage::Format_RGB32).save(&jpeg, "JPEG", quality);
    QImage decoded;
    decoded.loadFromData(jpeg.data(), "JPEG");
    return decoded.scaled(249, 169, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

bool save(const QImage &image, const QDir &dir, const QString &name, int quality = -1)
{
    const QString path = dir.filePath(name);
    if (!image.save(path, nullptr, quality)) {
        std::fprintf(stderr, "draw_pictures: cannot write %s\n", qPrintable(path));
        return false;
    }
    std::printf("%s %dx%d\n", qPrintable(path), image.width(), image.height());
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);

    const QDir out(argc > 1 ? QString::fromLocal8Bit(argv[1])
                            : QStringLiteral(OVAREL_RESOURCES_DIR));
    if (!out.exists()) {
        std::fprintf(stderr, "draw_pictures: no folder %s\n", qPrintable(out.path()));
        return EXIT_FAILURE;
    }

    const int jpeg = 90;
    bool ok = true;
    ok &= save(drawPrism().convertToFormat(QImage::Format_RGB32), out, "prisme.jpg", jpeg);
    ok &= save(drawCylinder().convertToFormat(QImage::Format_RGB32), out, "cylindre.jpg", jpeg);
    ok &= save(drawKnownVolume().convertToFormat(QImage::Format_RGB32), out, "volume_connu.jpg",
               jpeg);
    ok &= save(storedLogo(jpeg), out, "logo.png");
    ok &= save(drawCups().convertToFormat(QImage::Format_RGB32), out, "bols.jpg", jpeg);
    ok &= save(drawSplash().convertToFormat(QImage::Format_RGB32), out, "splash.jpg", jpeg);
    ok &= save(drawProgramIcon(), out, "program_icon.png");
    const QImage icon = drawApplicationIcon();
    ok &= save(icon, out, "ovarel.png");
    ok &= save(icon, out, "ovarel.ico");
    ok &= save(drawGlyphAbout(), out, "glyph_about.png");
    ok &= save(drawGlyphQuit(), out, "glyph_quit.png");
    out.mkpath("icons");
    for (const int size : {16, 32, 48, 64, 128, 256})
        ok &= save(drawDesktopIcon(size), out, QStringLiteral("icons/ovarel_%1.png").arg(size));
    ok &= save(drawGlyphPrint(), out, "glyph_print.png");
    ok &= save(drawGlyphPdf(), out, "glyph_pdf.png");
    return ok ? EXIT_SUCCESS : EXIT_FAILURE;
}
