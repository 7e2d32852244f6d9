#pragma once

#include "kit/ui/Forward.h"
#include "kit/ui/TableViewCell.h"

#include <QPointer>

// One question of the help: the question row, and under it while open the answer and,
// when the item has one, the line that opens its picture help.
class KTHelpCell : public kit::TableViewCell {
    Q_OBJECT
public:
    static inline const QString kWebLinkText = QStringLiteral("点击此处，查看图文帮助");

    KTHelpCell(Style style, const QString& reuseIdentifier, double foldCellHeight);

    QString url() const { return m_url; }
    void setUrl(const QString& url) { m_url = url; }
    QString contentText() const { return m_contentText; }
    void setContentText(const QString& text);

    kit::Button* button();
    kit::Button* webButton();
    kit::View* helpCellBackgroundView();
    kit::View* textViewBackGroundView();
    kit::Label* contentLabel();
    double kCellHeight() const { return m_cellHeight; }

    void layoutCellFrameInShowOrHiddenWith(bool open);
    void setTextViewAndWebButtonFrameWithTextViewHeight(double h);
    // The answer's height h: its text at the answer font within W − 20, plus 15.
    static double calculateContentLabelHeightWithText(const QString& text);

private:
    void initSubviews();

    QString m_url;
    QString m_contentText;
    double m_cellHeight = 50;
    QPointer<kit::Button> m_button;
    QPointer<kit::Button> m_webButton;
    QPointer<kit::View> m_helpCellBackgroundView;
    QPointer<kit::View> m_textViewBackGroundView;
    QPointer<kit::Label> m_contentLabel;
};
