#pragma once

// How many calls the program made to its offices that waited for the office's answer: the round trips over the
// offices' pipes, counted on every connection the engine makes. For the benchmark and diagnostics. Internal to the
// LibreOffice engine; the count is read with OfficeRoundTrips (OfficeRoundTrips.h).

#include <com/sun/star/connection/XConnection.hpp>

#include <cstdint>

namespace zarododi::lo {

// The connection, with each answer the office sends over it counted in OfficeRoundTrips.
css::uno::Reference<css::connection::XConnection>
CountingRoundTrips(const css::uno::Reference<css::connection::XConnection>& connection);

} // namespace zarododi::lo
