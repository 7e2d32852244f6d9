/*
 * Keeps the raw order entries of an answer beside the display records made from them. Taking an
 * answer fills both lists and removing an order shortens both, so one section index fits either.
 * Status and id are read from the raw entries, the texts on screen from the records.
 */
#include "Shop/KTMyIndentList.h"

#include "Shop/KTIndentTexts.h"
#include "kit/core/Value.h"

#include <algorithm>

void KTMyIndentList::take(const QJsonObject& answer)
{
    const QJsonArray list = answer.value("orderList").toArray();
    // Neither side is trusted alone: a count of 5 with 3 entries gives 3, a count of 2 with 3
    // entries gives 2, and a negative count gives 0.
    const qint64 n =
        std::clamp<qint64>(kit::integerValue(kit::describe(answer.value("count"))), 0, list.size());
    m_dataArray = QJsonArray();
    m_records.clear();
    for (qint64 i = 0; i < n; ++i) {
        m_dataArray.append(list.at(i));
        m_records.append(recordOf(list.at(i)));
    }
}

qint64 KTMyIndentList::status(int section) const
{
    // A section out of range gives -1 here and an empty id in orderId, whereas record() needs a
    // valid section.
    return contains(section)
               ? kit::integerValue(kit::describe(kit::valueAt(m_dataArray.at(section), {"ord_status"})))
               : -1;
}

QString KTMyIndentList::orderId(int section) const
{
    return contains(section) ? kit::textOrEmpty(kit::valueAt(m_dataArray.at(section), {"ord_id"}))
                             : QString();
}

bool KTMyIndentList::removeOrder(const QString& orderId)
{
    for (int i = 0; i < count(); ++i) {
        // The parameter hides the method of the same name, hence this->. Only the first match
        // goes, and the loop ends there because the later indexes have shifted.
        if (this->orderId(i) == orderId) {
            m_dataArray.removeAt(i);
            m_records.removeAt(i);
            return true;
        }
    }
    return false;
}

KTMyIndentModel KTMyIndentList::recordOf(const QJsonValue& entry)
{
    auto text = [&entry](const char* key) {
        return kit::describe(kit::valueAt(entry, {QString::fromLatin1(key)}));
    };
    KTMyIndentModel record;
    record.orderID = text("ord_id");
    record.orderName = text("ord_name");
    record.orderAddtime = KTIndentTexts::tradeTime(text("ord_addtime"));
    record.orderCash = text("ord_cash");
    record.orderStatus = text("ord_status");
    record.orderBegin = text("ord_begin");
    record.orderExpires = text("ord_expires");
    record.orderChannel = text("ord_channel");
    record.orderChannelName = text("ord_channel_name");
    record.orderOnline = KTIndentTexts::durationText(text("ord_online"));
    record.orderTarget = text("ord_target");
    record.orderPaymode = text("ord_paymode");
    return record;
}
