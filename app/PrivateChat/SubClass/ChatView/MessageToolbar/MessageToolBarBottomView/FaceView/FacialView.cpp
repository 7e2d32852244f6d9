/*
 * Lays out a fixed grid of emoji buttons with delete and send keys, and turns their taps into
 * delegate calls. The emoji list is taken at construction, and a button's tag is its index in that
 * list, which is how one handler serves both the emoji and the delete key.
 */
#include "PrivateChat/SubClass/ChatView/MessageToolbar/MessageToolBarBottomView/FaceView/FacialView.h"
#include "PrivateChat/SubClass/ChatView/KTChatViewResources.h"

#include "Common/KTStyle.h"
#include "External/Emoji/Emoji.h"
#include "kit/core/Localization.h"
#include "kit/ui/Button.h"
#include "kit/ui/Label.h"

namespace {

constexpr int kRows = 5;
constexpr int kColumns = 8;

}  // namespace

FacialView::FacialView(const QRectF& frame, QWidget* parent)
    : kit::View(frame, parent), m_faces(Emoji::allEmoji())
{
}

// Positions come from the bounds at the time of the call and are not recomputed here on a resize.
// Each call adds a new set of buttons without removing earlier ones, so it is meant to run once
// per view.
void FacialView::loadFacialView(int page, const QSizeF& size)
{
    Q_UNUSED(page);
    Q_UNUSED(size);
    KTChatViewResources::load();
    const double w = bounds().width() / kColumns;
    const double h = bounds().height() / kRows;

    // Delete and send are made before the emoji loop because the loop returns from the whole
    // method when the list runs out.
    auto* deleteButton = kit::Button::buttonWithType(kit::Button::Custom, this);
    deleteButton->setBackgroundColor(Qt::transparent);
    deleteButton->setFrame(QRectF(6 * w - 10, 4 * h, w, h));
    deleteButton->setImage(kit::Image::named(QStringLiteral("faceDelete")));
    deleteButton->setTag(kDeleteTag);
    deleteButton->addTarget(this, &FacialView::selected, kit::ControlEventTouchUpInside);

    auto* sendButton = kit::Button::buttonWithType(kit::Button::Custom, this);
    // Starts where the delete key ends, at 7w - 10, and is 10 wider than a cell, so it ends at 8w,
    // the right edge.
    sendButton->setFrame(QRectF(7 * w - 10, 4 * h + 5, w + 10, h - 10));
    sendButton->setTitle(kit::localized(QStringLiteral("发送")));
    sendButton->setBackgroundColor(KTStyle::green());
    sendButton->addTarget(this, &FacialView::sendAction, kit::ControlEventTouchUpInside);

    for (int row = 0; row < kRows; ++row) {
        for (int column = 0; column < kColumns; ++column) {
            const int index = row * kColumns + column;
            if (index >= m_faces.size())
                return;
            auto* key = kit::Button::buttonWithType(kit::Button::Custom, this);
            key->setBackgroundColor(Qt::transparent);
            key->setFrame(QRectF(column * w, row * h, w, h));
            key->titleLabel()->setFont(KTStyle::chatEmojiFont());
            key->setTitle(m_faces[index]);
            key->setTag(index);
            key->addTarget(this, &FacialView::selected, kit::ControlEventTouchUpInside);
        }
    }
}

void FacialView::selected(kit::Button* sender)
{
    FacialViewDelegate* d = delegate();
    if (!sender || !d)
        return;
    // The delete tag lies far above the grid's highest index, 39, so it cannot be mistaken for an
    // emoji.
    if (sender->tag() == kDeleteTag)
        d->deleteSelected(QString());
    else if (sender->tag() >= 0 && sender->tag() < m_faces.size())
        d->selectedFacialView(m_faces[sender->tag()]);
}

void FacialView::sendAction(kit::Button*)
{
    if (FacialViewDelegate* d = delegate())
        d->sendFace();
}
