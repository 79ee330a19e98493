#pragma once

// The round trips a UNO client makes to an office: the answers that come back over its connection, counted. For
// the warm client's figures; the program counts its own (OfficeRoundTrips).

#include <com/sun/star/connection/XConnection.hpp>

#include <cstdint>

namespace warmclient {

// The connection, with each answer the office sends over it counted in RoundTrips.
com::sun::star::uno::Reference<com::sun::star::connection::XConnection>
CountingAnswers(const com::sun::star::uno::Reference<com::sun::star::connection::XConnection>& connection);

std::uint64_t RoundTrips();

} // namespace warmclient
