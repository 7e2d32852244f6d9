/*
 * Builds four photo buttons once and from then on only changes the images on them. The button list
 * fixes the slot numbers: index 0 is the large square on the left, 1 to 3 run down the right edge.
 * Images arrive by two routes: a first fill from a plain photo list, and later updates through
 * setSlot, which sorts an entry into remote address, empty slot or local file.
 */
#include "Profile/KTEditMyInfoTabelHeaderView.h"

#include "Profile/KTProfileResources.h"
#include "kit/core/Files.h"
#include "kit/image/WebCache.h"
#include "kit/ui/Button.h"
#include "kit/ui/Color.h"
#include "kit/ui/Image.h"
#include "kit/ui/ImageView.h"

#include <QFileInfo>
#include <QUrl>

namespace {

constexpr int kSlotCount = 4;

kit::Image addImage()
{
    return kit::Image::named(QStringLiteral("EditMyInfoHeaderIconAdd"));
}

void amendButtonImageModeWith(kit::Button* button)
{
    button->setContentEdgeInsets({});
    button->imageView()->setContentMode(kit::ContentMode::ScaleAspectFill);
    button->setContentHorizontalAlignment(kit::ContentHorizontalAlignment::Fill);
    button->setContentVerticalAlignment(kit::ContentVerticalAlignment::Fill);
}

bool isInside(const QString& canonicalPath, const QString& folder)
{
    // canonicalFilePath is empty for a folder that does not exist, and then nothing counts as
    // inside; otherwise the bare "/" would match each absolute path.
    const QString root = QFileInfo(folder).canonicalFilePath();
    // The path must already be canonical. The appended slash keeps a sibling such as /x/Documents2
    // from passing as part of /x/Documents.
    return !root.isEmpty() && canonicalPath.startsWith(root + QLatin1Char('/'));
}

}  // namespace

KTEditMyInfoTabelHeaderView::KTEditMyInfoTabelHeaderView(const QRectF& frame, QWidget* parent)
    : kit::View(frame, parent)
{
    KTProfileResources::load();
    initSubviews();
}

void KTEditMyInfoTabelHeaderView::initSubviews()
{
    const double w = frame().width();
    const double h = frame().height();
    m_backgroundView = new kit::View(QRectF(0, 0, w, h), this);
    m_backgroundView->setBackgroundColor(kit::Color::groupTableViewBackground());
    addSubview(m_backgroundView);
    // Three squares and four gaps of 10 fill the height: with h = 235, side is 65, the tops are at
    // 10, 85 and 160, and the last square ends at 225.
    const double side = (h - 40) / 3;
    const QRectF frames[kSlotCount] = {
        QRectF(10, 10, h - 20, h - 20),
        QRectF(w - 10 - side, 10, side, side),
        QRectF(w - 10 - side, 10 + side + 10, side, side),
        QRectF(w - 10 - side, 10 + 2 * (side + 10), side, side),
    };
    for (const QRectF& slot : frames) {
        auto* button = new kit::Button(slot);
        amendButtonImageModeWith(button);
        m_backgroundView->addSubview(button);
        button->setImage(addImage(), kit::ControlStateNormal);
        m_iconButtonArray.append(button);
    }
}

void KTEditMyInfoTabelHeaderView::voluationToIconButtonWith(const QStringList& icons)
{
    for (int i = 0; i < kSlotCount; ++i) {
        if (i < icons.size())
            kit::WebCache::setImageWithURL(m_iconButtonArray[i], QUrl(icons[i]), kit::ControlStateNormal,
                                           addImage());
        else
            m_iconButtonArray[i]->setImage(addImage(), kit::ControlStateNormal);
    }
}

void KTEditMyInfoTabelHeaderView::refreshAllImageViewsWithIconURLArrayWithIconURLArray(
    const QStringList& entries)
{
    for (int i = 0; i < kSlotCount && i < entries.size(); ++i)
        setSlot(i, entries[i]);
}

bool KTEditMyInfoTabelHeaderView::isOwnPictureFile(const QString& path)
{
    // Links and ".." are resolved first, so the real location is compared; a missing file gives an
    // empty string and is refused.
    const QString canonical = QFileInfo(path).canonicalFilePath();
    return !canonical.isEmpty() &&
           (isInside(canonical, kit::Files::documents()) || isInside(canonical, kit::Files::avatars()));
}

void KTEditMyInfoTabelHeaderView::setSlot(int slot, const QString& entry)
{
    // value() gives null for a slot number outside the list, where operator[] would go out of
    // range.
    kit::Button* button = m_iconButtonArray.value(slot);
    if (!button)
        return;
    if (entry.startsWith(QLatin1String("http://"))) {
        kit::WebCache::setImageWithURL(button, QUrl(entry), kit::ControlStateNormal,
                                       kit::Image::named(QStringLiteral("EditMyInfoHeaderMainIconAdd")));
        return;
    }
    // A stale load must not land on a slot that now shows something else.
    kit::WebCache::cancelCurrentImageLoad(button);
    if (entry == QLatin1String("kong") || !isOwnPictureFile(entry)) {
        button->setImage(addImage(), kit::ControlStateNormal);
        return;
    }
    // An unreadable file leaves the slot without an image.
    button->setImage(kit::Image::fromFile(entry), kit::ControlStateNormal);
}
