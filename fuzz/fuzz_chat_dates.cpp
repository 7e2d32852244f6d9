// The chat's time texts from a message's stamp (seconds or milliseconds, as a peer or the
// store gives it): any stamp gives a short text, never a crash or an overflow.
#include "FuzzSupport.h"

#include "PrivateChat/Common/NSDate+Category.h"

#include <cstring>

namespace {

void checkStamp(double stamp)
{
    const QDateTime date = NSDateCategory::dateWithTimeIntervalInMilliSecondSince1970(stamp);
    for (const QString& text :
         {NSDateCategory::formattedTime(date), NSDateCategory::formattedDateDescription(date),
          NSDateCategory::timeIntervalDescription(date), NSDateCategory::minuteDescription(date)})
        KT_FUZZ_CHECK(text.size() <= 32);
}

}  // namespace

KT_FUZZ_FIXED_CLOCK()

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray input = kt::fuzz::bytes(data, size);
    // A stamp as text (a message extension, a stored record) and as raw numbers.
    checkStamp(kit::doubleValue(QString::fromUtf8(input)));
    if (size >= sizeof(double)) {
        double stamp;
        std::memcpy(&stamp, data, sizeof stamp);
        checkStamp(stamp);
        qint64 whole;
        std::memcpy(&whole, data, sizeof whole);
        KT_FUZZ_CHECK(NSDateCategory::formattedTimeFromTimeInterval(whole).size() <= 32);
    }
    return 0;
}
