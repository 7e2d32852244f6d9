#pragma once

#include <QJsonValue>
#include <QString>
#include <memory>

// One topic as the community server's topic lists give it, with its counts and its time
// already turned into the texts the row shows. Built once by the factory and never
// changed afterwards (a cached page shows its times as of the moment it was read).
class KTTopicListItem {
public:
    KTTopicListItem() = default;

    // Always builds a record; a missing key reads "(null)", a number its decimal text.
    static std::shared_ptr<KTTopicListItem> detailModelWithDict(const QJsonValue& dict);

    const QString& imgtopic() const { return m_imgtopic; }
    void setImgtopic(const QString& v) { m_imgtopic = v; }
    const QString& name() const { return m_name; }
    void setName(const QString& v) { m_name = v; }
    // "热贴 <n>" or, from 10000 on, "热贴 <n / 10000>万＋".
    const QString& postnum() const { return m_postnum; }
    void setPostnum(const QString& count);
    // "人气 <n>" or "人气 <n / 10000>万＋".
    const QString& looknum() const { return m_looknum; }
    void setLooknum(const QString& count);
    const QString& topic_id() const { return m_topic_id; }
    void setTopic_id(const QString& v) { m_topic_id = v; }
    // The relative time of the Unix time given, as the post times read.
    const QString& addtime() const { return m_addtime; }
    void setAddtime(const QString& unixTimeText);
    // "HOT" for "hot", "NEW" for "new", otherwise "".
    const QString& state() const { return m_state; }
    void setState(const QString& v);
    const QString& show_template() const { return m_show_template; }
    void setShow_template(const QString& v) { m_show_template = v; }

    static QString countText(const QString& label, const QString& count);

private:
    QString m_imgtopic;
    QString m_name;
    QString m_postnum;
    QString m_looknum;
    QString m_topic_id;
    QString m_addtime;
    QString m_state;
    QString m_show_template;
};

using KTTopicListItemPtr = std::shared_ptr<KTTopicListItem>;
