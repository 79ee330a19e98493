/*
 * Turns design coordinates into scaled widget geometry and keeps anchored controls aligned when
 * their parent's width changes. Place stores the scaled design width, the anchor and the right
 * distance as dynamic properties of the control, and an event filter on the parent reads them back
 * at each resize. Parents therefore have to be placed before their anchored children.
 */
#include "ui/Layout.h"

#include <QEvent>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace zarododi::ui {

namespace {

// Keeps a parent's anchored children at their distance to its right edge when its width changes.
class AnchorKeeper : public QObject
{
public:
    using QObject::QObject;

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Resize) {
            auto* parent = static_cast<QWidget*>(watched);
            for (QObject* child : parent->children()) {
                // Layouts and the filter itself are children too, and give null here.
                auto* widget = qobject_cast<QWidget*>(child);
                if (!widget || !widget->property("zarododiAnchor").isValid())
                    continue;
                const auto anchor = static_cast<Anchor>(widget->property("zarododiAnchor").toInt());
                const int right = widget->property("zarododiRight").toInt();
                if (anchor == Anchor::Stretches)
                    widget->resize(std::max(0, parent->width() - right - widget->x()), widget->height());
                else if (anchor == Anchor::Follows)
                    widget->move(parent->width() - right - widget->width(), widget->y());
            }
        }
        return false;
    }
};

} // namespace

Scale::Scale(const QWidget& widget) : factor_(widget.logicalDpiX() / 96.0) {}

// At 120 dots per inch the factor is 1.25: 6 gives 7.5 and becomes 8, while 10 gives 12.5 and
// becomes 12.
int Scale::operator()(int pixels) const
{
    return static_cast<int>(std::nearbyint(pixels * factor_));
}

void Place(QWidget* control, const Scale& s, int left, int top, int width, int height, Anchor anchor)
{
    control->setGeometry(s(left), s(top), s(width), s(height));
    // Stored even without an anchor, because this control may be the parent of anchored ones.
    control->setProperty("zarododiDesignWidth", s(width));
    if (anchor == Anchor::None)
        return;
    QWidget* parent = control->parentWidget();
    const int parentWidth = parent ? parent->property("zarododiDesignWidth").toInt() : 0;
    control->setProperty("zarododiAnchor", static_cast<int>(anchor));
    // In a parent 321 wide, left 16 and width 289 leave 16. If the parent grows to 400, Stretches
    // makes the control 368 wide and Follows moves it to 95.
    control->setProperty("zarododiRight", parentWidth - s(left) - s(width));
    // One filter handles all anchored children of a parent, so it is installed once; the parent
    // owns it.
    if (parent && !parent->property("zarododiAnchored").toBool()) {
        parent->setProperty("zarododiAnchored", true);
        parent->installEventFilter(new AnchorKeeper(parent));
    }
}

} // namespace zarododi::ui
