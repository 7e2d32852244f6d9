#pragma once

#include "MessageBoard/KTStandInScreen.h"

#include <QString>
#include <functional>

// The post composer (stand-in until the composer is built): it keeps what the opener
// sets and, after a publish, runs the opener's block once the "发送成功" notice has
// gone, then pops itself. Its back item only pops.
class KTReleaseMessage : public KTStandInScreen {
    Q_OBJECT
public:
    explicit KTReleaseMessage(QObject* parent = nullptr) : KTStandInScreen(parent) {}
    QString className() const override { return QStringLiteral("KTReleaseMessage"); }

    int releaseFrom() const { return m_releaseFrom; }
    void setReleaseFrom(int from) { m_releaseFrom = from; }
    QString topicId() const { return m_topicId; }
    void setTopicId(const QString& id) { m_topicId = id; }
    QString topicName() const { return m_topicName; }
    void setTopicName(const QString& name) { m_topicName = name; }
    QString showTemplateURL() const { return m_showTemplateURL; }
    void setShowTemplateURL(const QString& url) { m_showTemplateURL = url; }
    std::function<void()> dismissBlock() const { return m_dismissBlock; }
    void setDismissBlock(std::function<void()> block) { m_dismissBlock = std::move(block); }

    // A post went out: "发送成功", and when that notice has gone the block, then the pop.
    void didPublish();

private:
    int m_releaseFrom = 0;
    QString m_topicId, m_topicName, m_showTemplateURL;
    std::function<void()> m_dismissBlock;
};
