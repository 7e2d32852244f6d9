#pragma once

#include "kit/ui/Button.h"
#include "kit/ui/Label.h"
#include "kit/ui/TableViewCell.h"

#include <QPointer>

// A draft's row: its time with a "重发" button, the first photo beside the text (three
// lines at most) and, under them, why it was not sent.
class KTDraftCell : public kit::TableViewCell {
    Q_OBJECT
public:
    explicit KTDraftCell(Style style = StyleDefault, const QString& reuseIdentifier = {});

    kit::Label* timeLabel() const { return m_timeLabel; }
    kit::Button* resendButton() const { return m_resendButton; }
    kit::Button* picterButton() const { return m_picterButton; }
    kit::Label* contentLabel() const { return m_contentLabel; }
    kit::Label* statuesLabel() const { return m_statuesLabel; }

    // Lays the row out and fills it; `imagePath` empty shows no photo.
    void setPicterButtonHeith(double side, double textHeight, const QString& timeText, const QString& text,
                              const QString& statusText, const QString& imagePath);

private:
    void initSubviews();

    QPointer<kit::Label> m_timeLabel;
    QPointer<kit::Button> m_resendButton;
    QPointer<kit::Button> m_picterButton;
    QPointer<kit::Label> m_contentLabel;
    QPointer<kit::Label> m_statuesLabel;
};
