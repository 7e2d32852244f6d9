/*
 * Builds a list row whose content is one KTPostCard of the given shape, filled later.
 */
#include "Post/KTPostCell.h"

KTPostCell::KTPostCell(KTPostCard::Shape shape, Style style, const QString& reuseIdentifier, QWidget* parent)
    : kit::TableViewCell(style, reuseIdentifier, parent), m_card(new KTPostCard(shape, this))
{
    setSelectionStyle(SelectionStyleBlue);
    addSubview(m_card);
}
