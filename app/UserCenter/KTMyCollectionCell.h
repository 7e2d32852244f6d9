#pragma once

#include "kit/ui/Button.h"
#include "kit/ui/Label.h"
#include "kit/ui/TableViewCell.h"

#include <QPointer>

// A favourite post's row: avatar, nickname and date on top; under them the first
// picture, the text (three lines at most) and, for a short text, the mark of a link.
class KTMyCollectionCell : public kit::TableViewCell {
    Q_OBJECT
public:
    explicit KTMyCollectionCell(Style style = StyleDefault, const QString& reuseIdentifier = {});

    kit::Button* iconButton() const { return m_iconButton; }
    kit::Label* timeLabel() const { return m_timeLabel; }
    kit::Label* nickLabel() const { return m_nickLabel; }
    kit::Button* picterButton() const { return m_picterButton; }
    kit::Label* contentLabel() const { return m_contentLabel; }
    kit::Button* urlButton() const { return m_urlButton; }

    void setPicterButtonHeith(double side, double textHeight, const QString& iconPath,
                              const QString& nickName, const QString& timeText, const QString& text,
                              const QString& imagePath, const QString& url);

private:
    QPointer<kit::Button> m_iconButton;
    QPointer<kit::Label> m_timeLabel;
    QPointer<kit::Label> m_nickLabel;
    QPointer<kit::Button> m_picterButton;
    QPointer<kit::Label> m_contentLabel;
    QPointer<kit::Button> m_urlButton;
};
