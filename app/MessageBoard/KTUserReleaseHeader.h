#pragma once

#include "kit/ui/Forward.h"
#include "kit/ui/View.h"
#include "kit/ui/WeakDelegate.h"

#include <QString>

class KTUserReleaseHeader;

// The owner of a posts page's header: event 0 is a tap on the avatar, the nickname or the
// badge; event 1 a tap on the new-comment count.
class KTUserReleaseHeaderDelegate {
public:
    virtual ~KTUserReleaseHeaderDelegate() = default;
    virtual void KTUserReleaseHeader_withEvent(KTUserReleaseHeader* header, unsigned event) = 0;
};

// The banner over a user's posts: the avatar in a circle in the middle of a picture as wide
// as the screen, the nickname with the age-and-sex badge under it, the signature under
// that, and on the own page a strip with the count of new comments.
class KTUserReleaseHeader : public kit::View {
    Q_OBJECT
public:
    // Whatever frame it is given, the header spans the screen, 3/5 of its width high.
    explicit KTUserReleaseHeader(QWidget* parent = nullptr);
    explicit KTUserReleaseHeader(const QRectF& frame, QWidget* parent = nullptr);

    // The banner's height, 3W/5.
    static double bannerHeight();

    KTUserReleaseHeaderDelegate* delegate() const { return m_delegate.get(); }
    void setDelegate(KTUserReleaseHeaderDelegate* delegate) { m_delegate = delegate; }

    const QString& avatarUrl() const { return m_avatarUrl; }
    void setAvatarUrl(const QString& url);
    const QString& nickName() const { return m_nickName; }
    void setNickName(const QString& name);
    const QString& age() const { return m_age; }
    void setAge(const QString& age);
    // "1" man, "2" woman, anything else not given.
    const QString& sex() const { return m_sex; }
    void setSex(const QString& sex);
    const QString& sign() const { return m_sign; }
    void setSign(const QString& sign);
    // New comments, as decimal text: above 0 shows the strip and makes the header taller.
    const QString& messageCount() const { return m_messageCount; }
    void setMessageCount(const QString& count);

    kit::ImageView* headerBG() const { return m_headerBG; }
    kit::Button* headerButton() const { return m_headerButton; }
    kit::Button* nickNameButton() const { return m_nickNameButton; }
    kit::Button* ageAndSexButton() const { return m_ageAndSexButton; }
    kit::ImageView* signImage() const { return m_signImage; }
    kit::Label* signContent() const { return m_signContent; }
    kit::View* showMessage() const { return m_showMessage; }
    kit::Button* messageCountButton() const { return m_messageCountButton; }

private:
    void initSubViews();
    void send(unsigned event);

    kit::WeakDelegate<KTUserReleaseHeaderDelegate> m_delegate;
    QString m_avatarUrl;
    QString m_nickName;
    QString m_age;
    QString m_sex;
    QString m_sign;
    QString m_messageCount;
    kit::ImageView* m_headerBG = nullptr;
    kit::Button* m_headerButton = nullptr;
    kit::Button* m_nickNameButton = nullptr;
    kit::Button* m_ageAndSexButton = nullptr;
    kit::ImageView* m_signImage = nullptr;
    kit::Label* m_signContent = nullptr;
    kit::View* m_showMessage = nullptr;
    kit::Button* m_messageCountButton = nullptr;
};
