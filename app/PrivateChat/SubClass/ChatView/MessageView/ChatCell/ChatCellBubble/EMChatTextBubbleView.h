#pragma once

#include "PrivateChat/SubClass/ChatView/MessageView/ChatCell/ChatCellBubble/EMChatBaseBubbleView.h"
#include "kit/ui/Forward.h"
#include "kit/ui/LinkDetector.h"
#include "kit/ui/TextMetrics.h"

#include <limits>

// A text message, its web links blue and underlined; a tap on a link tells its URL.
class EMChatTextBubbleView : public EMChatBaseBubbleView {
    Q_OBJECT
public:
    // No character under the point.
    static constexpr qint64 kNotFound = std::numeric_limits<qint64>::max();

    explicit EMChatTextBubbleView(QWidget* parent = nullptr);

    static QFont textLabelFont();
    static double lineSpacing() { return 0; }
    static kit::LineBreakMode textLabelLineBreakModel() { return kit::LineBreakMode::CharWrapping; }

    kit::Label* textLabel() const { return m_textLabel; }
    const QList<kit::LinkMatch>& urlMatches() const { return m_urlMatches; }

    // The text's size wrapped at the widest a bubble gets; safe off the GUI thread.
    static QSizeF textSize(const QString& text);
    // The model's text size: its own measure when it has one.
    static QSizeF textSize(const MessageModel* model);

    void setModel(const MessageModelPtr& model) override;
    QSizeF sizeThatFits(const QSizeF& size) const override;
    static double heightForBubbleWithObject(const MessageModelPtr& model);
    void layoutSubviews() override;
    void bubbleViewPressed(kit::TapGestureRecognizer* recognizer) override;

    // The index into the text under a point of the bubble, or kNotFound.
    qint64 characterIndexAtPoint(const QPointF& point) const;
    // True when index lies inside the range, its first character excepted.
    static bool isIndex(qint64 index, const kit::LinkMatch& range);
    void highlightLinksWithIndex(qint64 index);

signals:
    void linkTapped(const QUrl& url, const MessageModelPtr& model);

private:
    kit::Label* m_textLabel;
    QList<kit::LinkMatch> m_urlMatches;
};
