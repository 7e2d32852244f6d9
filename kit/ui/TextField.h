#pragma once

#include "kit/ui/AttributedText.h"
#include "kit/ui/Control.h"
#include "kit/ui/Keyboard.h"
#include "kit/ui/TextMetrics.h"
#include "kit/ui/WeakDelegate.h"

#include <QFont>
#include <QLineEdit>
#include <QPointer>

// A one-line text input, as the platform's text field. Every user edit (typing,
// deleting, pasting, an input-method commit, the clear button) is first put to the
// delegate's veto as a range in UTF-16 units and its replacement; a refusal leaves the
// text exactly as it was. Text set from code is not put to the veto.
namespace kit {

struct TextRange {
    int location = 0;
    int length = 0;
    bool operator==(const TextRange&) const = default;
};

// The edit that turned `before` into `after`, as one replaced range. `anchor` is where
// the edit happened (the selection start or the cursor), so that a repeated letter is
// placed where it was typed rather than at the end of the run.
struct TextEdit {
    TextRange range;
    QString replacement;
};
TextEdit textEditBetween(const QString& before, const QString& after, int anchor);
// The same, placing the edit from the selection or cursor it was made at.
TextEdit textEditAt(const QString& before, const QString& after, int selectionStart, int selectionLength,
                    int cursor, bool deletingBackward);

class TextField;

class TextFieldDelegate {
public:
    virtual ~TextFieldDelegate() = default;
    virtual bool textFieldShouldBeginEditing(TextField*) { return true; }
    virtual void textFieldDidBeginEditing(TextField*) {}
    virtual bool textFieldShouldEndEditing(TextField*) { return true; }
    virtual void textFieldDidEndEditing(TextField*) {}
    // The veto over every user edit.
    virtual bool shouldChangeCharactersInRange(TextField*, TextRange, const QString&) { return true; }
    virtual bool textFieldShouldClear(TextField*) { return true; }
    virtual bool textFieldShouldReturn(TextField*) { return true; }
};

class TextField : public Control, public TextInput {
    Q_OBJECT
public:
    enum ViewMode { ViewModeNever, ViewModeWhileEditing, ViewModeUnlessEditing, ViewModeAlways };
    enum BorderStyle { BorderStyleNone, BorderStyleLine, BorderStyleBezel, BorderStyleRoundedRect };
    enum KeyboardType {
        KeyboardTypeDefault,
        KeyboardTypeASCIICapable,
        KeyboardTypeNumbersAndPunctuation,
        KeyboardTypeURL,
        KeyboardTypeNumberPad,
        KeyboardTypePhonePad,
        KeyboardTypeEmailAddress,
        KeyboardTypeDecimalPad
    };
    enum ReturnKeyType {
        ReturnKeyDefault,
        ReturnKeyGo,
        ReturnKeyNext,
        ReturnKeySearch,
        ReturnKeySend,
        ReturnKeyDone
    };

    explicit TextField(QWidget* parent = nullptr);
    explicit TextField(const QRectF& frame, QWidget* parent = nullptr);
    ~TextField() override;

    TextFieldDelegate* delegate() const { return m_delegate.get(); }
    void setDelegate(TextFieldDelegate* delegate) { m_delegate.set(delegate); }

    QString text() const;
    void setText(const QString& text);
    // Parts of the text drawn in their own colour or font while the text itself stays what
    // it is. Setting a text or any edit afterwards drops the styles.
    AttributedText attributedText() const;
    void setAttributedText(const AttributedText& text);
    QString placeholder() const;
    void setPlaceholder(const QString& placeholder);
    QFont font() const;
    void setFont(const QFont& font);
    QColor textColor() const { return m_textColor; }
    void setTextColor(const QColor& color);
    QColor tintColor() const { return m_tintColor; }
    void setTintColor(const QColor& color) { m_tintColor = color; }
    TextAlignment textAlignment() const { return m_alignment; }
    void setTextAlignment(TextAlignment alignment);
    BorderStyle borderStyle() const { return m_borderStyle; }
    void setBorderStyle(BorderStyle style);

    ViewMode clearButtonMode() const { return m_clearMode; }
    void setClearButtonMode(ViewMode mode);
    // Input hints only: the desktop keyboard types what it types.
    KeyboardType keyboardType() const { return m_keyboardType; }
    void setKeyboardType(KeyboardType type);
    ReturnKeyType returnKeyType() const { return m_returnKeyType; }
    void setReturnKeyType(ReturnKeyType type) { m_returnKeyType = type; }
    // With no text, Return does nothing.
    bool enablesReturnKeyAutomatically() const { return m_returnAuto; }
    void setEnablesReturnKeyAutomatically(bool on) { m_returnAuto = on; }
    bool isSecureTextEntry() const { return m_secure; }
    void setSecureTextEntry(bool secure);

    QWidget* leftView() const { return m_leftView; }
    void setLeftView(QWidget* view);
    ViewMode leftViewMode() const { return m_leftMode; }
    void setLeftViewMode(ViewMode mode);
    QWidget* rightView() const { return m_rightView; }
    void setRightView(QWidget* view);
    ViewMode rightViewMode() const { return m_rightMode; }
    void setRightViewMode(ViewMode mode);

    // Shown above the simulated keyboard while this field is first responder.
    QWidget* inputAccessoryView() const override { return m_accessory; }
    void setInputAccessoryView(QWidget* view);

    bool isEditing() const { return isFirstResponder(); }
    QString returnKeyTitle() const override;

    // The inner Qt editor, for tests and key routing.
    QLineEdit* editor() const;
    QWidget* inputWidget() override { return this; }

    void layoutSubviews() override;

protected:
    void drawRect(QPainter& painter, const QRectF& rect) override;
    QWidget* editorWidget() const override;
    bool shouldBeginEditing() override;
    void didBeginEditing() override;
    bool shouldEndEditing() override;
    void didEndEditing() override;

private:
    void init();
    void editorTextEdited();
    void editorCursorMoved();
    bool returnPressed();
    void updateSideViews();
    void applyTextFormats();
    bool modeShows(ViewMode mode) const;

    struct Snapshot {
        QString text;
        int cursor = 0;
        int selectionStart = -1;
        int selectionLength = 0;
    };
    Snapshot snapshot() const;
    void restore(const Snapshot& s);

    WeakDelegate<TextFieldDelegate> m_delegate;
    TextInputEditor<QLineEdit>* m_editor = nullptr;
    Snapshot m_committed;
    bool m_restoring = false;
    int m_setGeneration = 0;  // counts texts set from code, to notice one set inside the veto
    AttributedText m_attributed;
    QColor m_textColor = Qt::black;
    QColor m_tintColor;
    TextAlignment m_alignment = TextAlignment::Left;
    BorderStyle m_borderStyle = BorderStyleNone;
    ViewMode m_clearMode = ViewModeNever;
    KeyboardType m_keyboardType = KeyboardTypeDefault;
    ReturnKeyType m_returnKeyType = ReturnKeyDefault;
    bool m_returnAuto = false;
    bool m_secure = false;
    QPointer<QWidget> m_leftView;
    QPointer<QWidget> m_rightView;
    ViewMode m_leftMode = ViewModeNever;
    ViewMode m_rightMode = ViewModeNever;
    QPointer<QWidget> m_accessory;
};

}  // namespace kit
