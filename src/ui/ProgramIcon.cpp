#include "ui/ProgramIcon.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace zarododi::ui {

namespace {

// A green sheet with a white grid and an orange "run" arrow, drawn on a 64-unit square.
QPixmap paintIcon(int size)
{
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / 64.0, size / 64.0);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x1e, 0x7a, 0x46));
    p.drawRoundedRect(QRectF(4, 4, 56, 56), 8, 8);
    p.setBrush(Qt::white);
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col)
            p.drawRect(QRectF(11 + col * 14, 11 + row * 11, 12, 9));
    QPainterPath arrow;
    arrow.moveTo(30, 44);
    arrow.lineTo(56, 52);
    arrow.lineTo(30, 60);
    arrow.closeSubpath();
    p.setBrush(QColor(0xf0, 0x8c, 0x1e));
    p.drawPath(arrow);
    return pixmap;
}

} // namespace

QIcon ProgramIcon()
{
    QIcon icon;
    for (int size : {16, 32, 48, 64, 128})
        icon.addPixmap(paintIcon(size));
    return icon;
}

} // namespace zarododi::ui
