#pragma once

#include "kit/ui/TextField.h"

class QPlainTextEdit;

// A multi-line text input, as the platform's text view. Every user edit, Return
// ("\n") and pastes included, is put to the delegate's veto first, with the range in
// UTF-16 units; while the delegate decides, text() is still the text before the edit.
namespace kit {

class TextView;

class TextViewDelegate {
public:
    virtual ~TextViewDelegate() = default;
    virtual bool textViewShouldBeginEditing(TextView*) { return true; }
    virtual bool textViewShouldEndEditing(TextView*) { return true; }
    virtual void textViewDidBeginEditing(TextView*) {}
    virtual void textViewDidEndEditing(TextView*) {}
    virtual bool shouldChangeTextInRange(TextView*, TextRange, const QString&) { return true; }
    virtual void textViewDidChange(TextView*) {}
};

class TextView : public View, public TextInput {
    Q_OBJECT
public:
    enum ReturnKeyType { ReturnKeyDefault, ReturnKeySend = 7, ReturnKeyDone = 9 };

    explicit TextView(QWidget* parent = nullptr);
    explicit TextView(const QRectF& frame, QWidget* parent = nullptr);
    ~TextView() override;

    TextViewDelegate* delegate() const { return m_delegate.get(); }
    void setDelegate(TextViewDelegate* delegate) { m_delegate.set(delegate); }

    QString text() const;
    void setText(const QString& text);
    QFont font() const;
    void setFont(const QFont& font);
    QColor textColor() const { return m_textColor; }
    void setTextColor(const QColor& color);
    QColor tintColor() const { return m_tintColor; }
    void setTintColor(const QColor& color) { m_tintColor = color; }
    TextAlignment textAlignment() const { return m_alignment; }
    void setTextAlignment(TextAlignment alignment);
    // Drawn in its own colour, in the view's font and alignment, while the text is empty
    // (whether emptied by typing or from code); cut at the tail.
    QString placeholderText() const;
    void setPlaceholderText(const QString& text);
    QColor placeholderColor() const { return m_placeholderColor; }
    void setPlaceholderColor(const QColor& color);
    bool isShowingPlaceholder() const { return text().isEmpty() && !placeholderText().isEmpty(); }

    bool isEditable() const;
    void setEditable(bool editable);

    ReturnKeyType returnKeyType() const { return m_returnKeyType; }
    void setReturnKeyType(ReturnKeyType type) { m_returnKeyType = type; }
    bool enablesReturnKeyAutomatically() const { return m_returnAuto; }
    void setEnablesReturnKeyAutomatically(bool on) { m_returnAuto = on; }
    QString returnKeyTitle() const override;
    // Recorded only: the desktop does not autocorrect.
    bool autocorrectionEnabled() const { return m_autocorrection; }
    void setAutocorrectionEnabled(bool on) { m_autocorrection = on; }

    QWidget* inputAccessoryView() const override { return m_accessory; }
    void setInputAccessoryView(QWidget* view);

    // Scrolling of the text.
    EdgeInsets contentInset() const { return m_inset; }
    void setContentInset(const EdgeInsets& inset);
    QPointF contentOffset() const;
    void setContentOffset(const QPointF& offset, bool animated = false);
    QSizeF contentSize() const;
    // The height the text needs at the current width, with the text container's own
    // insets above and below, as the platform's text view reports it. The platform's are 8
    // points; our CJK face's lines are taller, so 6 keeps one line of 16-point text at the
    // platform's 36 points.
    static constexpr double kTextContainerInset = 6;
    QSizeF sizeThatFits(const QSizeF& size) const;
    EdgeInsets scrollIndicatorInsets() const { return m_indicatorInsets; }
    void setScrollIndicatorInsets(const EdgeInsets& insets) { m_indicatorInsets = insets; }
    bool isScrollEnabled() const { return m_scrollEnabled; }
    void setScrollEnabled(bool on);
    bool scrollsToTop() const { return m_scrollsToTop; }
    void setScrollsToTop(bool on) { m_scrollsToTop = on; }

    TextRange selectedRange() const;
    void setSelectedRange(const TextRange& range);

    QPlainTextEdit* editor() const;
    QWidget* inputWidget() override { return this; }

    void layoutSubviews() override;

protected:
    QWidget* editorWidget() const override;
    bool shouldBeginEditing() override;
    void didBeginEditing() override;
    bool shouldEndEditing() override;
    void didEndEditing() override;

private:
    void init();
    void editorTextChanged();
    void editorCursorMoved();

    struct Snapshot {
        QString text;
        int anchor = 0;
        int position = 0;
    };
    Snapshot snapshot() const;
    void restore(const Snapshot& s);

    WeakDelegate<TextViewDelegate> m_delegate;
    class TextViewEditor* m_editor = nullptr;
    Snapshot m_committed;
    bool m_restoring = false;
    bool m_vetoing = false;
    int m_setGeneration = 0;
    QColor m_textColor = Qt::black;
    QColor m_tintColor;
    QColor m_placeholderColor = Qt::lightGray;
    TextAlignment m_alignment = TextAlignment::Left;
    ReturnKeyType m_returnKeyType = ReturnKeyDefault;
    bool m_returnAuto = false;
    bool m_autocorrection = true;
    QPointer<QWidget> m_accessory;
    EdgeInsets m_inset;
    EdgeInsets m_indicatorInsets;
    bool m_scrollEnabled = true;
    bool m_scrollsToTop = true;
};

}  // namespace kit
