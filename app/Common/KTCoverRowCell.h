#pragma once

#include "kit/ui/Forward.h"
#include "kit/ui/TableViewCell.h"
#include "kit/ui/TextMetrics.h"

#include <QColor>
#include <QFont>
#include <QUrl>

// A row led by a square cover picture: the cover at the top left, the name on the upper
// half to its right, a line along the bottom. The topics lists and the topic chooser show
// topics this way; each adds its own labels beside and under the name.
class KTCoverRowCell : public kit::TableViewCell {
    Q_OBJECT
public:
    // The row height every list gives it: 70 × W / 320 + 1, the separator line its last point.
    static double rowHeight();
    // The cover's side: the row height less the two margins and the line.
    static double coverSide();
    // Where the text right of the cover starts, and its width up to the right margin.
    static double textX();
    static double textWidth();

    kit::ImageView* imgtopic() const { return m_imgtopic; }
    kit::Label* name() const { return m_name; }
    kit::View* bottomLine() const { return m_bottomLine; }

protected:
    // The name is as wide as the text less `nameReserve`, the room kept at its right.
    KTCoverRowCell(double nameReserve, Style style, const QString& reuseIdentifier, QWidget* parent);

    // The picture at `url`, asked for at twice the cover's side; the loading picture until
    // it comes.
    void setCover(const QUrl& url);
    // A clear label on the content view, its frame set by the caller.
    kit::Label* addLabel(const QFont& font, const QColor& colour, kit::TextAlignment alignment);

private:
    kit::ImageView* m_imgtopic = nullptr;
    kit::Label* m_name = nullptr;
    kit::View* m_bottomLine = nullptr;
};
