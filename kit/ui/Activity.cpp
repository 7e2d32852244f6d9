/*
 * Connects a service to its sheet and implements the copy service. Copying takes two steps:
 * prepareWithActivityItems gathers the text into m_text, then performActivity puts it on the
 * clipboard and reports completion to the sheet.
 */
#include "kit/ui/Activity.h"

#include "kit/ui/ActivitySheet.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QUrl>

namespace kit {

namespace {
// Only the exact URL and string types count; a number gives an empty text instead of being
// converted.
QString textOf(const QVariant& item)
{
    if (item.metaType() == QMetaType::fromType<QUrl>())
        return item.toUrl().toString();
    if (item.metaType() == QMetaType::fromType<QString>())
        return item.toString();
    return {};
}
}  // namespace

Activity::Activity(QObject* parent) : QObject(parent) {}

void Activity::activityDidFinish(bool completed)
{
    // The sheet may be gone by now; then nobody is told.
    if (m_sheet)
        m_sheet->activityFinished(this, completed);
}

bool CopyActivity::canPerformWithActivityItems(const QVariantList& items)
{
    for (const QVariant& item : items)
        if (!textOf(item).isEmpty())
            return true;
    return false;
}

void CopyActivity::prepareWithActivityItems(const QVariantList& items)
{
    QStringList parts;
    for (const QVariant& item : items)
        if (const QString t = textOf(item); !t.isEmpty())
            parts << t;
    // The items "a", 5 and "b" become two lines, a and b.
    m_text = parts.join(QLatin1Char('\n'));
}

void CopyActivity::performActivity()
{
    QGuiApplication::clipboard()->setText(m_text);
    activityDidFinish(true);
}

}  // namespace kit
