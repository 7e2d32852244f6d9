/*
 * Builds the three views of a report row once, with frames taken from the screen width; the owner
 * then sets the title and toggles the check mark through the accessors.
 */
#include "MessageBoard/KTReportCell.h"

#include "Common/KTBoardResources.h"
#include "Common/KTStyle.h"
#include "MessageBoard/KTMessageReport.h"
#include "kit/ui/Color.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"

KTReportCell::KTReportCell(Style style, const QString& reuseIdentifier, QWidget* parent)
    : kit::TableViewCell(style, reuseIdentifier, parent)
{
    KTBoardResources::load();
    const double w = KTStyle::W();
    setBackgroundColor(kit::Color::whiteColor());
    setSelectionStyle(SelectionStyleBlue);

    // Two thirds of the width keeps the title clear of the check mark: at 360 it ends at 240 and
    // the mark starts at 315.
    m_reportTitle = new kit::Label(QRectF(0, 0, w * 2 / 3, kKTReportCellHeight), contentView());
    m_reportTitle->setTextAlignment(kit::TextAlignment::Left);
    m_reportTitle->setFont(KTStyle::secondaryFont());
    m_reportTitle->setTextColor(kit::Color::darkGray());
    contentView()->addSubview(m_reportTitle);

    m_selectedImage = new kit::ImageView(QRectF(w - 45, 0, 45, 45), contentView());
    m_selectedImage->setImage(kit::Image::named(QStringLiteral("ReportCellSelected")));
    m_selectedImage->setContentMode(kit::ContentMode::Center);
    // Hidden until the owner shows it; a reused row keeps its last state.
    m_selectedImage->setHidden(true);
    contentView()->addSubview(m_selectedImage);

    m_bottomLine = new kit::View(QRectF(0, 44, w, 1), contentView());
    m_bottomLine->setBackgroundColor(kit::Color::groupTableViewBackground());
    contentView()->addSubview(m_bottomLine);
}
