#pragma once

#include "kit/ui/Forward.h"
#include "kit/ui/View.h"

// The sex row of the first profile form: its title and the buttons "男" and "女". The row
// only draws the choice: a tap tells which one was asked for ("1" man, "2" woman), and the
// form, which keeps the value, has it drawn with setChoice ("0": neither is chosen).
class KTSexChoice : public kit::View {
    Q_OBJECT
public:
    static constexpr int kManTag = 8001;
    static constexpr int kWomanTag = 8002;

    KTSexChoice(const QRectF& frame, kit::Label* title, const QString& sex);

    kit::Button* button(int tag) const;
    void setChoice(const QString& sex);

signals:
    void asked(const QString& sex);

private:
    void tapped(kit::Button* button);
};
