/*
 * Lays out wrapped text, marks the links in it and turns a tap into the link under it. Measuring,
 * drawing and hit testing use the same font and line break mode, so the character found under a
 * tap matches the one shown. setModel finds the links once and keeps them; colouring and tap
 * handling both read that list.
 */
#include "PrivateChat/SubClass/ChatView/MessageView/ChatCell/ChatCellBubble/EMChatTextBubbleView.h"

#include "Common/KTStyle.h"
#include "kit/ui/GestureRecognizer.h"
#include "kit/ui/Label.h"

namespace {

constexpr double kMaxTextWidth = 200;

}  // namespace

EMChatTextBubbleView::EMChatTextBubbleView(QWidget* parent) : EMChatBaseBubbleView(parent)
{
    m_textLabel = clearLabel(this, textLabelFont());
    m_textLabel->setNumberOfLines(0);
    m_textLabel->setLineBreakMode(textLabelLineBreakModel());
    // Taps go through to the bubble, which finds the link under them.
    m_textLabel->setUserInteractionEnabled(false);
}

QFont EMChatTextBubbleView::textLabelFont()
{
    return KTStyle::chatTextFont();
}

QSizeF EMChatTextBubbleView::textSize(const QString& text)
{
    if (text.isEmpty())
        return QSizeF(0, 0);  // no line at all, as the platform measures it
    kit::TextLayoutOptions options;
    options.width = kMaxTextWidth;
    options.lineBreakMode = textLabelLineBreakModel();
    return kit::TextLayout(text, textLabelFont(), options).size();
}

QSizeF EMChatTextBubbleView::textSize(const MessageModel* model)
{
    if (!model)
        return textSize(QString());
    // A size the model carries is used as it is, so it has to come from the same font and the
    // 200-point width above.
    return model->textSize ? *model->textSize : textSize(model->content);
}

void EMChatTextBubbleView::setModel(const MessageModelPtr& model)
{
    EMChatBaseBubbleView::setModel(model);
    const QString content = model ? model->content : QString();
    // The matches are offsets into this very text, so the list and the label's text must be
    // replaced together.
    m_urlMatches = kit::detectLinks(content);
    m_textLabel->setAttributedText(content);
    highlightLinksWithIndex(kNotFound);
}

void EMChatTextBubbleView::highlightLinksWithIndex(qint64 index)
{
    Q_UNUSED(index);  // callers only ever ask for the plain colouring
    kit::AttributedText text(m_textLabel->text());
    for (const kit::LinkMatch& link : m_urlMatches) {
        text.addColor(link.start, link.length, KTStyle::chatLinkBlue());
        text.addUnderline(link.start, link.length);
    }
    m_textLabel->setAttributedText(text);
}

QSizeF EMChatTextBubbleView::sizeThatFits(const QSizeF&) const
{
    const QSizeF text = textSize(model().get());
    // Text 12 high would need 32 but gets the minimum of 40. heightForBubbleWithObject leaves this
    // minimum out; the row minimum in EMChatViewCell::tableView makes up for it.
    return {text.width() + 30, std::max(text.height() + 20, 40.0)};
}

double EMChatTextBubbleView::heightForBubbleWithObject(const MessageModelPtr& model)
{
    return textSize(model.get()).height() + 20;
}

void EMChatTextBubbleView::layoutSubviews()
{
    const QRectF b = bounds();
    m_textLabel->setFrame(QRectF(isSender() ? 10 : 20, 10, b.width() - 30, b.height() - 20));
}

qint64 EMChatTextBubbleView::characterIndexAtPoint(const QPointF& point) const
{
    const QRectF label = m_textLabel->frame();
    if (!bounds().contains(point) || !label.contains(point))
        return kNotFound;
    kit::TextLayoutOptions options;
    options.width = label.width();
    options.numberOfLines = m_textLabel->numberOfLines();
    options.lineBreakMode = textLabelLineBreakModel();
    const kit::TextLayout layout(m_textLabel->attributedText(), m_textLabel->font(), options);
    // The layout counts from its own origin, so the point is moved into label coordinates: a tap
    // at (35, 18) with the label at (20, 10) is looked up at (15, 8).
    const int at = layout.characterIndexAt(point - label.topLeft());
    return at < 0 ? kNotFound : at;
}

bool EMChatTextBubbleView::isIndex(qint64 index, const kit::LinkMatch& range)
{
    // With start 5 and length 4, indexes 6 to 8 match. The end is summed in 64 bits, and
    // kNotFound, the largest such value, can never be below it.
    return index > range.start && index < qint64(range.start) + range.length;
}

void EMChatTextBubbleView::bubbleViewPressed(kit::TapGestureRecognizer* recognizer)
{
    const qint64 index = recognizer ? characterIndexAtPoint(recognizer->locationInView(this)) : kNotFound;
    highlightLinksWithIndex(kNotFound);
    for (const kit::LinkMatch& link : m_urlMatches) {
        if (isIndex(index, link)) {
            // The first match ends the search, so a tap gives one signal at most. A tap on plain
            // text emits nothing, not even bubbleTapped, because the base handler is not called.
            emit linkTapped(link.url, model());
            return;
        }
    }
}
