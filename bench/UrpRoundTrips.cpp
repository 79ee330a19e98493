#include "UrpRoundTrips.h"

#include <cppuhelper/implbase1.hxx>

#include <atomic>
#include <utility>

namespace warmclient {

using com::sun::star::uno::Reference;
using com::sun::star::uno::Sequence;
namespace connection = com::sun::star::connection;

namespace {

std::atomic<std::uint64_t> answers{0};

// The office sends each URP message as a block of its own: an 8-byte header, then the message, whose first byte
// has the long-header bit (0x80) without the request bit (0x40) when it answers a call.
class CountingConnection : public cppu::WeakImplHelper1<connection::XConnection>
{
public:
    explicit CountingConnection(Reference<connection::XConnection> inner) : inner_(std::move(inner)) {}

    sal_Int32 SAL_CALL read(Sequence<sal_Int8>& bytes, sal_Int32 count) override
    {
        const sal_Int32 read = inner_->read(bytes, count);
        if (header_) {
            header_ = read != 8;
        } else {
            header_ = true;
            if (read > 0 && (static_cast<sal_uInt8>(bytes[0]) & 0xC0) == 0x80)
                answers.fetch_add(1, std::memory_order_relaxed);
        }
        return read;
    }
    void SAL_CALL write(const Sequence<sal_Int8>& bytes) override { inner_->write(bytes); }
    void SAL_CALL flush() override { inner_->flush(); }
    void SAL_CALL close() override { inner_->close(); }
    rtl::OUString SAL_CALL getDescription() override { return inner_->getDescription(); }

private:
    Reference<connection::XConnection> inner_;
    bool header_ = true;
};

} // namespace

Reference<connection::XConnection> CountingAnswers(const Reference<connection::XConnection>& connection)
{
    return new CountingConnection(connection);
}

std::uint64_t RoundTrips()
{
    return answers.load(std::memory_order_relaxed);
}

} // namespace warmclient
