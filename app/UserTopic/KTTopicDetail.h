#pragma once

#include "Common/KTStandInScreen.h"

#include <QString>
#include <functional>

// A topic's page (stand-in until the topics are built): it keeps the topic id, and
// its back item calls the opener's block with whether the topic was followed or its
// introduction opened here (never, on this page), then pops.
class KTTopicDetail : public KTStandInScreen {
    Q_OBJECT
public:
    explicit KTTopicDetail(QObject* parent = nullptr) : KTStandInScreen(parent) {}
    QString className() const override { return QStringLiteral("KTTopicDetail"); }

    QString topicId() const { return m_topicId; }
    void setTopicId(const QString& id) { m_topicId = id; }
    void setDismissBlock(std::function<void(bool changed)> block) { setBackBlock(std::move(block)); }

private:
    QString m_topicId;
};
