#pragma once

#include <QIcon>

namespace zarododi::ui {

// The program's icon, painted the way share/zarododi.svg draws it (Qt here reads no SVG).
QIcon ProgramIcon();

} // namespace zarododi::ui
