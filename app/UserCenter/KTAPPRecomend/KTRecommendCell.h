#pragma once

#include "kit/ui/Button.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/TableViewCell.h"

#include <QPointer>

// A recommended app's row: icon, name over a one-line introduction, and an "进入" button
// that only shows the way: a tap anywhere on the row opens the app's page.
class KTRecommendCell : public kit::TableViewCell {
    Q_OBJECT
public:
    explicit KTRecommendCell(Style style = StyleDefault, const QString& reuseIdentifier = {});

    // The row's height at the screen's width (60 points on a 320-point screen).
    static double rowHeight();

    kit::ImageView* iconImageView() const { return m_iconImageView; }
    kit::Label* nameLabel() const { return m_nameLabel; }
    kit::Label* introduceLabel() const { return m_introduceLabel; }
    kit::Button* jumpBtton() const { return m_jumpBtton; }

    void setAvaterURL(const QString& avaterURL, const QString& appName, const QString& appIntroduce);

private:
    QPointer<kit::ImageView> m_iconImageView;
    QPointer<kit::Label> m_nameLabel;
    QPointer<kit::Label> m_introduceLabel;
    QPointer<kit::Button> m_jumpBtton;
};
