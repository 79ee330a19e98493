// Apart from SharedOffice.cpp, which the GUI tests share without the office's own headers.
#include "integration/SharedOffice.h"

#include "engines/libreoffice/LibreOfficeSession.h"

namespace zarododi::test {

lo::OfficeInstance& InstanceOf(OfficeSession& session)
{
    return dynamic_cast<lo::LibreOfficeSession&>(session).instance();
}

} // namespace zarododi::test
