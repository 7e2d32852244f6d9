#pragma once

#include "Common/KTViewController.h"
#include "kit/ui/Button.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <optional>

// A topic's introduction: the blurred banner with the cover, name, counts and text; a
// strip with the first participants' avatars that opens the participants list; and the
// follow toggle. Its back item pops it, then hands the follow state to the opener.
class KTTopicIntroduce : public KTViewController {
    Q_OBJECT
public:
    explicit KTTopicIntroduce(QObject* parent = nullptr);
    ~KTTopicIntroduce() override;

    // Fills the screen and asks for the participants; nothing (no info yet) fills it
    // with placeholders and asks for none.
    void setTopicInfo(const std::optional<QJsonObject>& info);
    const std::optional<QJsonObject>& topicInfo() const { return m_topicInfo; }
    void setDismissBlock(std::function<void(bool isAttention)> block) { m_dismissBlock = std::move(block); }
    QString topicID() const { return m_topicID; }
    void setTopicID(const QString& id) { m_topicID = id; }
    bool isAttention() const { return m_isAttention; }
    void setIsAttention(bool value) { m_isAttention = value; }

    void viewDidLoad() override;
    void onClickLeftButtonItem();
    void onClickJoinTopic(kit::Button* sender);
    void onClickAttentionTopic(kit::Button* sender);
    void attentionTopicWithOperate(const QString& operate);
    void getTopicJoinListWithID(const QString& topicID);
    void settingJoinHereInfo(const QJsonArray& joins);
    // How many avatars the strip holds on this screen.
    static int joinStripCapacity();

    kit::View* topicInfoBG();
    kit::ImageView* topicSubjectImage();
    kit::ImageView* topicImage();
    kit::Label* topicName();
    kit::Label* postCount();
    kit::Label* likeCount();
    kit::Label* topicSubName();
    kit::View* topicJoinBG();
    kit::Label* JoinHere();
    kit::ImageView* joinArrow();
    kit::Button* joinTopicButton();
    kit::Button* attentionButton();
    // The avatars the strip shows now.
    QList<kit::ImageView*> joinAvatars() const;

private:
    void setNavigationBar();
    void initSubViews();
    void showBanner(const QString& address);

    std::optional<QJsonObject> m_topicInfo;
    std::function<void(bool)> m_dismissBlock;
    QString m_topicID;
    bool m_isAttention = false;
    QPointer<kit::View> m_topicInfoBG;
    QPointer<kit::ImageView> m_topicSubjectImage;
    QPointer<kit::ImageView> m_topicImage;
    QPointer<kit::Label> m_topicName;
    QPointer<kit::Label> m_postCount;
    QPointer<kit::Label> m_likeCount;
    QPointer<kit::Label> m_topicSubName;
    QPointer<kit::View> m_topicJoinBG;
    QPointer<kit::Label> m_JoinHere;
    QPointer<kit::ImageView> m_joinArrow;
    QPointer<kit::Button> m_joinTopicButton;
    QPointer<kit::Button> m_attentionButton;
};
