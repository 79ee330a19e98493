#pragma once

#include <QWidget>

namespace zarododi::app {

// The splash shown while the forms are created: "Loading ..." in a small centred window.
class TLoadingFrm : public QWidget
{
    Q_OBJECT
public:
    TLoadingFrm();
};

} // namespace zarododi::app
