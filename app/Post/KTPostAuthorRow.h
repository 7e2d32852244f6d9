#pragma once

#include "Post/KTPostLayout.h"
#include "kit/ui/Forward.h"

#include <QObject>

class KTMessageTableItem;

// The author row of a Board or Topic card, built into the card's white view: the avatar,
// the nickname, the sex and age badge (none for the official account on the board), "置顶"
// for a post kept on top, and the follow button, shown only while the user does not
// follow the author yet. On the board the topic line stands under the nickname, or the
// nickname sits centred on the avatar when there is none. Taps on the avatar, nickname or
// badge ask for the author; the follow button asks to follow.
class KTPostAuthorRow : public QObject {
    Q_OBJECT
public:
    KTPostAuthorRow(KTPostShape shape, kit::View* parent);

    // `topicLine` is the card's topic button on the board, placed here; nullptr elsewhere.
    void layout(const KTMessageTableItem& item, double nickNameWidth, kit::Button* topicLine);
    // A promotion row shows none of it.
    void setHidden(bool hidden);

    kit::Button* headImage() const { return m_headImage; }
    kit::Button* userName() const { return m_userName; }
    kit::Button* sexAndAge() const { return m_sexAndAge; }
    kit::Label* officiaLabel() const { return m_officiaLabel; }
    kit::Button* attention() const { return m_attention; }

signals:
    void authorTapped();
    void followTapped();

private:
    void showBadge(const KTMessageTableItem& item);
    void showFollow(const QString& status);
    void layoutTopicLine(const KTMessageTableItem& item, kit::Button* topicLine, double badgeY);

    KTPostShape m_shape;
    kit::Button* m_headImage = nullptr;
    kit::Button* m_userName = nullptr;
    kit::Button* m_sexAndAge = nullptr;
    kit::Label* m_officiaLabel = nullptr;
    kit::Button* m_attention = nullptr;
};
