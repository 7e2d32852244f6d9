#pragma once

#include "PrivateChat/SubClass/KTOfficialMessageModel.h"

#include "kit/ui/Forward.h"
#include "kit/ui/TableViewCell.h"

// One notice of the official messages: the date above a white rounded card holding the
// title, the picture, the text and, when the notice links somewhere, "立即查看".
class KTOfficialMessageCell : public kit::TableViewCell {
    Q_OBJECT
public:
    static constexpr double kDateAndLookAtOnceHeight = 45;
    static constexpr double kTitleHeight = 50;
    static constexpr double kImageAndContentSpaceHeight = 15;
    static constexpr double kLeftAndRightSpace = 15;
    static constexpr double kCellBGLeftAndRightSpace = 10;
    static constexpr double kArrowImageWidth = 15;

    // The card's parts for a notice on the main screen: picture and text heights, the gap
    // under the picture, and the card's height.
    struct Card {
        double pictureHeight = 0;
        double pictureGap = 0;
        double textHeight = 0;
        double height = 0;
    };
    static Card cardFor(const KTOfficialMessageModel& message);
    // A row: the date strip and the card.
    static double rowHeight(const KTOfficialMessageModel& message);

    explicit KTOfficialMessageCell(Style style = StyleDefault, const QString& reuseIdentifier = {},
                                   QWidget* parent = nullptr);

    KTOfficialMessageModelPtr messageModel() const { return m_messageModel; }
    void setMessageModel(const KTOfficialMessageModelPtr& message);

    kit::Label* dateTime = nullptr;
    kit::View* contentBG = nullptr;
    kit::Label* title = nullptr;
    kit::ImageView* image = nullptr;
    kit::Label* content = nullptr;
    kit::View* middleLine = nullptr;
    kit::Label* lookAtOnce = nullptr;
    kit::ImageView* arrowImage = nullptr;

private:
    void initSubViews();

    KTOfficialMessageModelPtr m_messageModel;
};
