#pragma once

#include "kit/ui/Forward.h"
#include "kit/ui/View.h"
#include "kit/ui/WeakDelegate.h"

#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>

class KTEditMyInfoInterestsButton;
// Told the chosen interests after every change.
class KTMyInfoInterestsViewDelegate {
public:
    virtual ~KTMyInfoInterestsViewDelegate() = default;
    virtual void backCellMyInterestsArrayWith(const QStringList& myInterests) = 0;
};

// A user's interests as tags. Show mode (0, the personal page's footer) lists the chosen
// interests, or a hint when there are none; choose mode (1, the profile editor's footer)
// also offers a batch of 12 below a line: tapping an offered tag chooses or un-chooses
// it, tapping a chosen tag removes it, at most 12 are chosen.
class KTMyInfoInterestsView : public kit::View {
    Q_OBJECT
public:
    KTMyInfoInterestsView(const QRectF& frame, int style, QWidget* parent = nullptr);

    KTMyInfoInterestsViewDelegate* delegate() const { return m_delegate.get(); }
    void setDelegate(KTMyInfoInterestsViewDelegate* delegate) { m_delegate = delegate; }
    int interestViewStyle() const { return m_style; }

    const QStringList& myInterestsArray() const { return m_myInterests; }
    void setMyInterestsArray(const QStringList& myInterests);
    const QStringList& interestsArray() const { return m_interests; }
    // Only a batch of exactly 12 is applied; any other list leaves the offered tags as they are.
    void setInterestsArray(const QStringList& interests);
    QString noInterestLabelText() const { return m_noInterestText; }
    void setNoInterestLabelText(const QString& text) { m_noInterestText = text; }

    // The "换一批" tag (choose mode); the editor attaches its own action.
    KTEditMyInfoInterestsButton* changeInterestButton();
    kit::View* buttonBackgroundView() const { return m_buttonBackgroundView; }
    kit::Label* noInterestLabel();
    const QList<KTEditMyInfoInterestsButton*>& buttonModelArray() const { return m_chosenTags; }
    const QList<KTEditMyInfoInterestsButton*>& buttonInterestModelArray() const { return m_offeredTags; }
    kit::View* lineView() const { return m_lineView; }
    kit::View* changeInterestView() const { return m_changeInterestView; }
    bool isShow() const { return m_isShow; }
    bool isAllowTouch() const { return m_isAllowTouch; }

    // Height of the view for a number of chosen interests.
    static double heightForCount(qsizetype count, int style);
    static bool judgeInterest(const QString& interest, const QStringList& list);
    // The twelve offered before the server has given a batch.
    static const QStringList& builtInInterests();
    // The batch last given (as the editor keeps it), or the built-in twelve when none was kept.
    static QStringList offeredInterests(const QJsonValue& stored);
    // Exactly one chosen: shows "最少要选择1个兴趣" and answers true.
    bool showAtLeastAlertViewWithMyInterestArray(const QStringList& list);
    // Builds one chosen tag per chosen interest at its grid place.
    void initStyleDefaultSubviews();

    void onclickSelecteOrDiselect(KTEditMyInfoInterestsButton* tag);
    void deleteBlueStyleButton(KTEditMyInfoInterestsButton* tag);

private:
    void initStyleChangeInterestsSubviews();
    void changeInterestButtonNumbersWithNewArray();
    KTEditMyInfoInterestsButton* makeChosenTag(const QString& title);
    void animationButtonBackgroundView();
    void showNotice(const QString& text);
    static QRectF gridFrame(int index);

    kit::WeakDelegate<KTMyInfoInterestsViewDelegate> m_delegate;
    int m_style = 0;
    QStringList m_myInterests;
    QStringList m_interests;
    QString m_noInterestText;
    kit::View* m_interestBackgroundView = nullptr;
    kit::Label* m_interestLoveLabel = nullptr;
    kit::Label* m_interestLable = nullptr;
    kit::View* m_buttonBackgroundView = nullptr;
    kit::Label* m_noInterestLabel = nullptr;
    kit::View* m_lineView = nullptr;
    kit::View* m_changeInterestView = nullptr;
    KTEditMyInfoInterestsButton* m_changeInterestButton = nullptr;
    QList<KTEditMyInfoInterestsButton*> m_chosenTags;
    QList<KTEditMyInfoInterestsButton*> m_offeredTags;
    bool m_isShow = false;
    bool m_isAllowTouch = false;
};
