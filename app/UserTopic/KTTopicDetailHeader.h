#pragma once

#include "kit/ui/Forward.h"
#include "kit/ui/View.h"
#include "kit/ui/WeakDelegate.h"

#include <QJsonObject>
#include <QPointer>

class KTTopicDetailHeader;

// Told what was tapped in a topic page's header. The method carries its second keyword
// in its name so that it does not hide the class name in the page.
class KTTopicDetailHeaderDelegate {
public:
    virtual ~KTTopicDetailHeaderDelegate() = default;
    // 0: the follow button (already hidden); 1: the description row (the introduction).
    virtual void KTTopicDetailHeader_withEvent(KTTopicDetailHeader* header, unsigned event) = 0;
};

// The top of a topic's page: the banner with the topic's name over a shadow strip, a
// "关注话题" button while the topic is not followed, and the short description row that
// opens the introduction. It only follows; unfollowing is the introduction's.
class KTTopicDetailHeader : public kit::View {
    Q_OBJECT
public:
    // The frame is always (0, 0, W, 170·s + 40); `frame` is not read.
    explicit KTTopicDetailHeader(const QRectF& frame = QRectF(), QWidget* parent = nullptr);
    ~KTTopicDetailHeader() override;

    static double headerHeight();

    // The topic info dictionary last shown.
    const QJsonObject& topicInfo() const { return m_topicInfo; }
    void setTopicInfo(const QJsonObject& info);
    KTTopicDetailHeaderDelegate* delegate() const { return m_delegate.get(); }
    void setDelegate(KTTopicDetailHeaderDelegate* delegate) { m_delegate = delegate; }

    void onClickAttentionTopic(kit::Button* sender);
    void onClickTopicInfo(kit::Button* sender);

    kit::ImageView* topicBGImage() const { return m_topicBGImage; }
    kit::Label* topicName() const { return m_topicName; }
    kit::Button* attentionTopic() const { return m_attentionTopic; }
    kit::Label* topicSubName() const { return m_topicSubName; }
    kit::Button* topicDetail() const { return m_topicDetail; }

private:
    void initSubViews();

    QJsonObject m_topicInfo;
    kit::WeakDelegate<KTTopicDetailHeaderDelegate> m_delegate;
    kit::ImageView* m_topicBGImage = nullptr;
    kit::Label* m_topicName = nullptr;
    kit::Button* m_attentionTopic = nullptr;
    kit::Label* m_topicSubName = nullptr;
    kit::Button* m_topicDetail = nullptr;
};
