#pragma once

#include "kit/ui/Forward.h"

#include <QObject>

class KTMessageTableItem;

// The bar under a post: a hairline over three equal buttons, comment, like and
// favourite, with their counts and short dividers between them. The like and favourite
// icons are filled when the user gave them. Built into the view the card names.
class KTPostBar : public QObject {
    Q_OBJECT
public:
    explicit KTPostBar(kit::View* parent);

    // Under the hairline at `y`, across `width`; the buttons are 40 × s high.
    void layout(double y, double width);
    void showCounts(const KTMessageTableItem& item);
    // A promotion row shows none of it.
    void setHidden(bool hidden);

    kit::View* line() const { return m_line; }
    kit::Button* comment() const { return m_comment; }
    kit::View* divider1() const { return m_divider1; }
    kit::Button* like() const { return m_like; }
    kit::View* divider2() const { return m_divider2; }
    kit::Button* collect() const { return m_collect; }

signals:
    void commentTapped();
    void likeTapped();
    void collectTapped();

private:
    kit::View* m_line = nullptr;
    kit::Button* m_comment = nullptr;
    kit::View* m_divider1 = nullptr;
    kit::Button* m_like = nullptr;
    kit::View* m_divider2 = nullptr;
    kit::Button* m_collect = nullptr;
};
