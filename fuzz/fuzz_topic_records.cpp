// The topics' records: one topic of the topic lists and one participant of a topic, read
// from any JSON value (a whole list answer gives each of its elements). Every field stays
// a bounded text, the counts read "热贴 …" and "人气 …", the time a short relative text and
// the state one of the three marks.
#include "FuzzSupport.h"

#include "UserTopic/KTTopicListItem.h"
#include "UserTopic/KTUserJoinListItem.h"

#include <QJsonArray>
#include <QJsonObject>

namespace {

void checkCount(const QString& text, const QString& label)
{
    KT_FUZZ_CHECK(text.startsWith(label + QLatin1Char(' ')));
    KT_FUZZ_CHECK(kt::fuzz::isBoundedDescription(text));
}

}  // namespace

KT_FUZZ_FIXED_CLOCK()

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QJsonValue value = kit::parseJson(kt::fuzz::bytes(data, size));
    QJsonArray elements = value[QStringLiteral("objlist")].toArray();
    if (elements.isEmpty())
        elements = value[QStringLiteral("objlist")][QStringLiteral("lists")].toArray();
    elements.append(value);
    for (const QJsonValue& element : elements) {
        const auto topic = KTTopicListItem::detailModelWithDict(element);
        KT_FUZZ_CHECK(topic != nullptr);
        for (const QString* text :
             {&topic->imgtopic(), &topic->name(), &topic->topic_id(), &topic->show_template()})
            KT_FUZZ_CHECK(kt::fuzz::isBoundedDescription(*text));
        checkCount(topic->postnum(), QStringLiteral("热贴"));
        checkCount(topic->looknum(), QStringLiteral("人气"));
        KT_FUZZ_CHECK(!topic->addtime().isEmpty() && topic->addtime().size() <= 16);
        KT_FUZZ_CHECK(topic->state() == u"HOT" || topic->state() == u"NEW" || topic->state() == u"");

        const auto join = KTUserJoinListItem::detailModelWithDict(element);
        KT_FUZZ_CHECK(join != nullptr);
        for (const QString* text : {&join->headerUrl, &join->nameText, &join->attention, &join->age,
                                    &join->sex, &join->userID, &join->attentionStatus})
            KT_FUZZ_CHECK(kt::fuzz::isBoundedDescription(*text));
        KT_FUZZ_CHECK(join->attention == join->attentionStatus);
    }
    return 0;
}
