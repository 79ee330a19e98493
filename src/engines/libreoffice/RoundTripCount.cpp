#include "engines/libreoffice/RoundTripCount.h"
#include "engines/libreoffice/OfficeRoundTrips.h"

#include <cppuhelper/implbase1.hxx>

#include <atomic>
#include <utility>

namespace zarododi::lo {

namespace {

std::atomic<std::uint64_t> roundTrips{0};

// Passes everything through. The office's side of the protocol (URP) sends each message as a block of its own: a
// header of 8 bytes (the block's size and its count of messages, big-endian) read first, then the block. A message
// whose first byte has the long-header bit (0x80) without the request bit (0x40) is the answer to a call.
class CountingConnection : public cppu::WeakImplHelper1<css::connection::XConnection>
{
public:
    explicit CountingConnection(css::uno::Reference<css::connection::XConnection> connection)
        : connection_(std::move(connection))
    {
    }

    sal_Int32 SAL_CALL read(css::uno::Sequence<sal_Int8>& bytes, sal_Int32 count) override
    {
        const sal_Int32 read = connection_->read(bytes, count);
        if (expectingHeader_) {
            expectingHeader_ = read != 8; // a header cut short ends the connection in any case
        } else {
            expectingHeader_ = true;
            if (read > 0 && (static_cast<sal_uInt8>(bytes[0]) & 0xC0) == 0x80)
                roundTrips.fetch_add(1, std::memory_order_relaxed);
        }
        return read;
    }
    void SAL_CALL write(const css::uno::Sequence<sal_Int8>& bytes) override { connection_->write(bytes); }
    void SAL_CALL flush() override { connection_->flush(); }
    void SAL_CALL close() override { connection_->close(); }
    rtl::OUString SAL_CALL getDescription() override { return connection_->getDescription(); }

private:
    css::uno::Reference<css::connection::XConnection> connection_;
    bool expectingHeader_ = true; // read by the bridge's one reading thread only
};

} // namespace

std::uint64_t OfficeRoundTrips()
{
    return roundTrips.load(std::memory_order_relaxed);
}

css::uno::Reference<css::connection::XConnection>
CountingRoundTrips(const css::uno::Reference<css::connection::XConnection>& connection)
{
    return new CountingConnection(connection);
}

} // namespace zarododi::lo
