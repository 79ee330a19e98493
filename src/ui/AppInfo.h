#pragma once

// The program's name, version and the web addresses its About box offers: the one place that holds them.

namespace zarododi::ui {

inline constexpr const char* ApplicationTitle = "Zarododi";
inline constexpr const char* VersionText = "Version 1.4.1";
inline constexpr const char* WebSiteAddress = "https://zarododi.org/";
inline constexpr const char* SupportAddress = "https://zarododi.org/support";

} // namespace zarododi::ui
