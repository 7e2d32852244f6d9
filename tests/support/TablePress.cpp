/*
 * Simulates a long press by moving a virtual clock between mouse press and release.
 */
#include "support/TablePress.h"

#include "kit/core/Clock.h"
#include "kit/ui/TableView.h"

#include <QTest>

namespace kt::test {

void pressAndHold(kit::TableView* table, const QPointF& inContent, kit::VirtualClock& clock, double seconds)
{
    // Content to view coordinates: y 500 scrolled by 300 is at 200.
    const QPoint at = (inContent - table->contentOffset()).toPoint();
    QWidget* target = table->childAt(at) ? table->childAt(at) : table;
    const QPoint local = target->mapFrom(table, at);
    QTest::mousePress(target, Qt::LeftButton, {}, local);
    clock.advance(seconds);
    QTest::mouseRelease(target, Qt::LeftButton, {}, local);
}

}  // namespace kt::test
