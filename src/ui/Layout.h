#pragma once

#include <QObject>

class QWidget;

namespace zarododi::ui {

// Design geometry at 96 dots per inch, scaled by the screen's pixels per inch.
class Scale
{
public:
    explicit Scale(const QWidget& widget);
    explicit Scale(double factor) : factor_(factor) {}
    // The product taken to the nearest integer, a half to the even neighbour.
    int operator()(int pixels) const;
    double factor() const { return factor_; }

private:
    double factor_;
};

// How a control follows its parent's width: Stretches keeps both edges' distances, Follows keeps the right one.
enum class Anchor { None, Stretches, Follows };

// Places a control at its design place (scaled) and lets it follow the parent's width from then on. The parent
// must have been placed first (or carry the property "zarododiDesignWidth", its scaled design width).
void Place(QWidget* control, const Scale& s, int left, int top, int width, int height, Anchor anchor = Anchor::None);

} // namespace zarododi::ui
