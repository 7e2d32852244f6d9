#pragma once

#include "kit/ui/Forward.h"
#include "kit/ui/TableViewCell.h"

// A reason row of the report screen: the title, a check mark at the right while the
// reason is the chosen one, and a line at the bottom.
class KTReportCell : public kit::TableViewCell {
    Q_OBJECT
public:
    explicit KTReportCell(Style style = StyleDefault, const QString& reuseIdentifier = {},
                          QWidget* parent = nullptr);

    kit::Label* reportTitle() const { return m_reportTitle; }
    kit::ImageView* selectedImage() const { return m_selectedImage; }
    kit::View* bottomLine() const { return m_bottomLine; }

private:
    kit::Label* m_reportTitle;
    kit::ImageView* m_selectedImage;
    kit::View* m_bottomLine;
};
