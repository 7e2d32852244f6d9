/*
 * Builds a topic page's post card, loading the topic resources as it does.
 */
#include "UserTopic/KTTopicDetailCell.h"

#include "UserTopic/KTTopicResources.h"

KTTopicDetailCell::KTTopicDetailCell(Style style, const QString& reuseIdentifier, QWidget* parent)
    : KTPostCellOf(style, reuseIdentifier, parent)
{
    KTTopicResources::load();
}
